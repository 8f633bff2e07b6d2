#pragma once
// A preference or notification value that keeps its type across processes: text, flag, whole number,
// real number or raw bytes. Dictionaries of them carry the payloads of cross-process notices.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace sorvik {

struct PropertyData
{
    std::vector<std::uint8_t> bytes;
    bool operator==(const PropertyData &) const = default;
};

using PropertyValue = std::variant<std::string, bool, std::int64_t, double, PropertyData>;
using PropertyDictionary = std::map<std::string, PropertyValue, std::less<>>;

// The text form of a value as a preferences reader gives it: text as it stands, numbers as decimal text,
// flags as "1" or "0"; data has none.
std::optional<std::string> propertyText(const PropertyValue &value);
// The flag reading of a value: numbers are true when not zero, text when it reads "true"/"yes" in any
// case or a non-zero whole number; data is false.
bool propertyFlag(const PropertyValue &value);

} // namespace sorvik
