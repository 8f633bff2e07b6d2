/*
 * Maps the panel's tabs to titles, number keys and the text kept in the settings store. The key
 * lookups go by position, so the enum, allCases and kKeys must keep the same order.
 */
#include "shared/settings/MenuBarTab.h"

namespace sorvik::menubartab {

std::string_view title(MenuBarTab tab)
{
    switch (tab) {
    case MenuBarTab::overview:
        return "Overview";
    case MenuBarTab::activity:
        return "Activity";
    case MenuBarTab::history:
        return "History";
    case MenuBarTab::clean:
        return "Clean";
    }
    return {};
}

std::string_view shortcutCharacter(MenuBarTab tab)
{
    static constexpr std::array<std::string_view, 4> kKeys { "1", "2", "3", "4" };
    return kKeys[static_cast<std::size_t>(tab)];
}

std::optional<MenuBarTab> shortcut(std::optional<std::string_view> characters)
{
    if (!characters || characters->size() != 1)
        return std::nullopt;
    const char key = characters->front();
    if (key < '1' || key > '4')
        return std::nullopt;
    // The range check above keeps the index between 0 and 3; '3' gives 2, which is history.
    return allCases[static_cast<std::size_t>(key - '1')];
}

MenuBarTab read(const SettingsStore &store)
{
    const auto text = store.string(defaultsKey);
    // An absent text and an unknown one both give the overview tab.
    return text ? fromRaw(*text).value_or(MenuBarTab::overview) : MenuBarTab::overview;
}

void write(MenuBarTab tab, SettingsStore &store)
{
    store.set(defaultsKey, std::string(rawValue(tab)));
}

} // namespace sorvik::menubartab
