#pragma once
// The app's own link scheme, disksorvik://<destination>?<options>: how the monitor and the widget ask
// the app to show a page or start work, the builders they use and the parsers the app's handler uses.

#include "shared/core/JsonDecode.h"

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

enum class DeepLink { overview, clean, settings, trash, optimize, scan, search, activity, confirm };

namespace deeplink {

inline constexpr std::string_view scheme = "disksorvik";
inline constexpr std::array<DeepLink, 9> allCases { DeepLink::overview, DeepLink::clean,    DeepLink::settings,
                                                    DeepLink::trash,    DeepLink::optimize, DeepLink::scan,
                                                    DeepLink::search,   DeepLink::activity, DeepLink::confirm };
inline constexpr std::array<json::EnumName<DeepLink>, 9> kNames { { { "overview", DeepLink::overview },
                                                                    { "clean", DeepLink::clean },
                                                                    { "settings", DeepLink::settings },
                                                                    { "trash", DeepLink::trash },
                                                                    { "optimize", DeepLink::optimize },
                                                                    { "scan", DeepLink::scan },
                                                                    { "search", DeepLink::search },
                                                                    { "activity", DeepLink::activity },
                                                                    { "confirm", DeepLink::confirm } } };

inline std::string_view rawValue(DeepLink link)
{
    return json::enumRaw(link, kNames);
}
inline std::optional<DeepLink> fromRaw(std::string_view text)
{
    return json::enumFromRaw(text, kNames);
}

// "disksorvik://<text>"
std::string url(DeepLink link);
// disksorvik://scan?background=1&refresh=1
std::string backgroundScanURL();
// The categories sorted and joined by "," under "skip"; the plain clean link for none.
std::string cleanURL(const std::set<std::string> &skipped);

// The destination: the scheme in any case, a host that lowercased names a destination. Path,
// query, user, port and fragment play no part. Nothing for a malformed link.
std::optional<DeepLink> fromURL(std::string_view url);
// The first "q" of a search link; an item without "=" has no value, "q=" gives the empty text.
std::optional<std::string> searchText(std::string_view url);
// The first "path" of a scan link when it begins with "/" and holds no control character.
std::optional<std::string> scanPath(std::string_view url);
// Any "background" item with the value "1", whatever the destination.
bool staysInBackground(std::string_view url);
// Any "refresh" item with the value "1".
bool isRefresh(std::string_view url);
// The first "skip" of a clean link split at ",", empty pieces dropped, nothing trimmed.
std::set<std::string> skippedCategories(std::string_view url);

// What the app's router may act on once the link's options are checked: only the monitor's own
// refresh request (scan, background=1, refresh=1, no path) may stay in the background, and a scan
// path must name an existing folder, else the link is refused.
struct Request
{
    std::optional<DeepLink> destination; // absent: ignore the link
    bool staysInBackground = false;
    bool isRefresh = false;
    std::optional<std::string> scanPath;
    std::optional<std::string> searchText;
    std::set<std::string> skippedCategories;
};
using FolderCheck = std::function<bool(const std::string &path)>;
bool isExistingFolder(const std::string &path);
Request route(std::string_view url, const FolderCheck &isFolder = isExistingFolder);

} // namespace deeplink
} // namespace sorvik
