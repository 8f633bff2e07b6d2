#pragma once
// Whether the monitor's status item is shown and what it shows: kept in the monitor's settings
// domain, written by both the app and the monitor, and announced to the other with a notice.

#include "shared/settings/MenuBarContent.h"
#include "shared/settings/PropertyValue.h"
#include "shared/settings/SettingsStore.h"

#include <optional>
#include <string_view>

namespace sorvik {

struct MenuBarSettings
{
    static constexpr std::string_view domain = "com.qetra.DiskSorvik.Monitor";
    static constexpr std::string_view hiddenKey = "DiskSorvikMenuBarHidden";
    static constexpr std::string_view contentKey = "DiskSorvikMenuBarContent";
    static constexpr std::string_view changed = "com.qetra.DiskSorvik.MenuBarChanged";

    bool isShown = true; // stored negated, as the hidden flag
    MenuBarContent content = MenuBarContent::percent;

    // Shown with the percentage when nothing (or an unknown content text) is stored.
    static MenuBarSettings read(const SettingsStore &store);
    // The hidden flag first, then the content.
    // False when the store could not keep them.
    bool write(SettingsStore &store) const;

    PropertyDictionary userInfo() const;
    // Nothing when the payload is absent, the hidden flag is missing or not a flag, or the content is
    // missing or not text; an unknown content text reads as the percentage.
    static std::optional<MenuBarSettings> fromUserInfo(const PropertyDictionary *info);

    bool operator==(const MenuBarSettings &) const = default;
};

} // namespace sorvik
