/*
 * Turns the stored appearance text into an AppearanceSetting and back, for two carriers: a
 * settings store and the payload of a notice. Reading from a store always yields a setting, while
 * reading a payload can yield nothing, so a receiver can tell a bad notice from a choice of
 * automatic.
 */
#include "shared/settings/AppearanceSetting.h"

#include "shared/settings/FileSettingsStore.h"

namespace sorvik::appearancesetting {
namespace {

// An absent value equals neither literal, so it ends as automatic, just as "auto" and unknown text
// do.
AppearanceSetting fromStoredText(const std::optional<std::string> &text)
{
    if (text == "light")
        return AppearanceSetting::light;
    if (text == "dark")
        return AppearanceSetting::dark;
    return AppearanceSetting::automatic;
}

} // namespace

AppearanceSetting read(const SettingsStore *store)
{
    return store ? fromStoredText(store->string(key)) : AppearanceSetting::automatic;
}

AppearanceSetting readFresh(std::string_view domain, const std::filesystem::path &directory)
{
    // Constructing the store loads the file, so no older in-memory copy is consulted.
    const FileSettingsStore fresh(directory, std::string(domain));
    const auto value = fresh.value(key);
    const auto *text = value ? std::get_if<std::string>(&*value) : nullptr;
    return text ? fromStoredText(*text) : AppearanceSetting::automatic;
}

bool write(AppearanceSetting appearance, SettingsStore *store)
{
    return !store || store->set(key, std::string(rawValue(appearance)));
}

PropertyDictionary userInfo(AppearanceSetting appearance)
{
    return { { std::string(key), std::string(rawValue(appearance)) } };
}

std::optional<AppearanceSetting> fromUserInfo(const PropertyDictionary *info)
{
    if (!info)
        return std::nullopt;
    auto found = info->find(key);
    if (found == info->end())
        return std::nullopt;
    const auto *text = std::get_if<std::string>(&found->second);
    return text ? fromRaw(*text) : std::nullopt;
}

} // namespace sorvik::appearancesetting
