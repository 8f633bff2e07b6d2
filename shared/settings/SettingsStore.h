#pragma once
// The narrow door through which stores read and write the user's preferences, so tests can hand them
// an in-memory one and the programs a per-domain file.

#include "shared/settings/PropertyValue.h"

#include <optional>
#include <string>
#include <string_view>

namespace sorvik {

class SettingsStore
{
public:
    virtual ~SettingsStore() = default;

    // The stored value with its type, or nothing.
    virtual std::optional<PropertyValue> value(std::string_view key) const = 0;
    // Stores a value; nothing removes the key. False when it could not be stored: the value is then
    // the one the store held before.
    virtual bool set(std::string_view key, std::optional<PropertyValue> value) = 0;
    // Picks up what other processes wrote since the last read.
    virtual void synchronize() { }

    // The value as text; a number reads as its decimal text. Stores keep numbers this way, since the
    // interface has no number reader.
    std::optional<std::string> string(std::string_view key) const;
    // The value read as a flag; false when nothing is stored.
    bool boolean(std::string_view key) const;
    bool remove(std::string_view key) { return set(key, std::nullopt); }
};

} // namespace sorvik
