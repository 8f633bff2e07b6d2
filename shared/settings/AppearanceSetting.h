#pragma once
// The appearance the user picked in the app (automatic, light or dark), shared with the monitor through
// its settings domain and announced with a cross-process notice.

#include "shared/core/JsonDecode.h"
#include "shared/settings/PropertyValue.h"
#include "shared/settings/SettingsStore.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string_view>

namespace sorvik {

// `automatic` is stored as "auto".
enum class AppearanceSetting { automatic, light, dark };

namespace appearancesetting {

inline constexpr std::string_view key = "DiskSorvikAppearance";
inline constexpr std::string_view changed = "com.qetra.DiskSorvik.AppearanceChanged";
inline constexpr std::array<AppearanceSetting, 3> allCases { AppearanceSetting::automatic, AppearanceSetting::light,
                                                             AppearanceSetting::dark };
inline constexpr std::array<json::EnumName<AppearanceSetting>, 3> kNames { { { "auto", AppearanceSetting::automatic },
                                                                             { "light", AppearanceSetting::light },
                                                                             { "dark", AppearanceSetting::dark } } };

inline std::string_view rawValue(AppearanceSetting a)
{
    return json::enumRaw(a, kNames);
}
inline std::optional<AppearanceSetting> fromRaw(std::string_view text)
{
    return json::enumFromRaw(text, kNames);
}

// Automatic without a store, without a value or for any text but "light" and "dark".
AppearanceSetting read(const SettingsStore *store);
// Straight from the domain's file, so a change the other process just wrote is seen; a value that is
// not text reads as automatic.
AppearanceSetting readFresh(std::string_view domain, const std::filesystem::path &directory);
// Nothing happens without a store.
// Nothing happens without a store; false when the store could not keep it.
bool write(AppearanceSetting appearance, SettingsStore *store);

PropertyDictionary userInfo(AppearanceSetting appearance);
// Nothing for an absent or malformed payload, or a text that names no appearance.
std::optional<AppearanceSetting> fromUserInfo(const PropertyDictionary *info);

} // namespace appearancesetting
} // namespace sorvik
