#pragma once
// The tab the monitor's panel opens on; only the monitor reads and writes it.

#include "shared/core/JsonDecode.h"
#include "shared/settings/SettingsStore.h"

#include <array>
#include <optional>
#include <string_view>

namespace sorvik {

enum class MenuBarTab { overview, activity, history, clean };

namespace menubartab {

inline constexpr std::string_view defaultsKey = "DiskSorvikMenuBarTab";
inline constexpr std::array<MenuBarTab, 4> allCases { MenuBarTab::overview, MenuBarTab::activity, MenuBarTab::history,
                                                      MenuBarTab::clean };
inline constexpr std::array<json::EnumName<MenuBarTab>, 4> kNames { { { "overview", MenuBarTab::overview },
                                                                      { "activity", MenuBarTab::activity },
                                                                      { "history", MenuBarTab::history },
                                                                      { "clean", MenuBarTab::clean } } };

inline std::string_view rawValue(MenuBarTab t)
{
    return json::enumRaw(t, kNames);
}
inline std::optional<MenuBarTab> fromRaw(std::string_view text)
{
    return json::enumFromRaw(text, kNames);
}

std::string_view title(MenuBarTab tab);
// "1" to "4", the keys that switch tabs with Ctrl held.
std::string_view shortcutCharacter(MenuBarTab tab);
// The tab of a key press: exactly one character, a digit from 1 to 4.
std::optional<MenuBarTab> shortcut(std::optional<std::string_view> characters);

MenuBarTab read(const SettingsStore &store);
void write(MenuBarTab tab, SettingsStore &store);

} // namespace menubartab
} // namespace sorvik
