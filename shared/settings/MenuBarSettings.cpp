/*
 * Converts the status item's settings to and from two shapes: the keys of a settings store and the
 * payload of a notice. Both use the same keys and the same negated flag. A store with missing keys
 * yields defaults, while a payload missing either key is refused whole.
 */
#include "shared/settings/MenuBarSettings.h"

namespace sorvik {

MenuBarSettings MenuBarSettings::read(const SettingsStore &store)
{
    MenuBarSettings settings;
    // A missing key reads as false, so the negation makes an untouched store mean shown.
    settings.isShown = !store.boolean(hiddenKey);
    if (auto text = store.string(contentKey))
        settings.content = menubarcontent::fromRaw(*text).value_or(MenuBarContent::percent);
    return settings;
}

bool MenuBarSettings::write(SettingsStore &store) const
{
    return store.set(hiddenKey, !isShown) && store.set(contentKey, std::string(menubarcontent::rawValue(content)));
}

PropertyDictionary MenuBarSettings::userInfo() const
{
    return { { std::string(hiddenKey), !isShown },
             { std::string(contentKey), std::string(menubarcontent::rawValue(content)) } };
}

std::optional<MenuBarSettings> MenuBarSettings::fromUserInfo(const PropertyDictionary *info)
{
    if (!info)
        return std::nullopt;
    auto hidden = info->find(hiddenKey);
    auto content = info->find(contentKey);
    if (hidden == info->end() || content == info->end())
        return std::nullopt;
    // get_if matches the exact type: a whole number 1 is refused here, though boolean() would read
    // it as true.
    const auto *flag = std::get_if<bool>(&hidden->second);
    const auto *text = std::get_if<std::string>(&content->second);
    if (!flag || !text)
        return std::nullopt;
    return MenuBarSettings { !*flag, menubarcontent::fromRaw(*text).value_or(MenuBarContent::percent) };
}

} // namespace sorvik
