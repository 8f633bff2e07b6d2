#pragma once
// One JSON value of any shape, for the few places whose JSON has no fixed shape (checkup measures,
// unknown keys of the card layout that must survive a round trip). Every number is a double.

#include "shared/core/JsonDecode.h"

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace sorvik {

class JSONValue
{
public:
    using Array = std::vector<JSONValue>;
    using Object = std::map<std::string, JSONValue>;
    struct Null
    {
        bool operator==(const Null &) const = default;
    };
    enum class Kind { Bool, Number, String, Array, Object, Null };

    JSONValue() = default; // null
    static JSONValue boolean(bool value) { return JSONValue(Storage(value)); }
    static JSONValue number(double value) { return JSONValue(Storage(value)); }
    static JSONValue string(std::string value) { return JSONValue(Storage(std::move(value))); }
    static JSONValue array(Array value) { return JSONValue(Storage(std::move(value))); }
    static JSONValue object(Object value) { return JSONValue(Storage(std::move(value))); }
    static JSONValue null() { return JSONValue(); }

    Kind kind() const;
    bool isNull() const { return kind() == Kind::Null; }

    std::optional<bool> boolValue() const;
    std::optional<double> numberValue() const;
    std::optional<std::string> stringValue() const;
    const Array *arrayValue() const { return std::get_if<Array>(&m_value); }
    const Object *objectValue() const { return std::get_if<Object>(&m_value); }

    // Same kind and equal payloads; numbers compare as doubles, so NaN equals nothing.
    bool operator==(const JSONValue &other) const { return m_value == other.m_value; }

    static JSONValue fromJson(const json::Json &value);
    json::Json toJson() const;

private:
    // Order of the cases is the order decoding tries them: null first, then a flag before a number.
    using Storage = std::variant<Null, bool, double, std::string, Array, Object>;
    explicit JSONValue(Storage value)
        : m_value(std::move(value))
    { }

    Storage m_value;
};

// Our decoder's hook, so records can hold JSONValue fields with json::required / json::optional.
inline void fromJson(const json::Json &value, JSONValue &out)
{
    out = JSONValue::fromJson(value);
}

// nlohmann's hooks, for writing files that carry a JSONValue.
inline void to_json(json::Json &out, const JSONValue &value)
{
    out = value.toJson();
}

inline void from_json(const json::Json &value, JSONValue &out)
{
    out = JSONValue::fromJson(value);
}

} // namespace sorvik
