/*
 * Builds the text and flag readers on the virtual value() alone, so each store converts values by
 * the same rules.
 */
#include "shared/settings/SettingsStore.h"

namespace sorvik {

std::optional<std::string> SettingsStore::string(std::string_view key) const
{
    auto stored = value(key);
    return stored ? propertyText(*stored) : std::nullopt;
}

bool SettingsStore::boolean(std::string_view key) const
{
    auto stored = value(key);
    return stored && propertyFlag(*stored);
}

} // namespace sorvik
