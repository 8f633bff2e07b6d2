#pragma once
// Any JSON value, for the few engine fields whose shape changes from answer to answer. Every number is
// held as a double; equality compares case and payload (so NaN equals nothing).

#include "shared/JsonDecode.h"

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace sorvik {

struct JSONValue
{
    struct Null
    {
        friend bool operator==(Null, Null) { return true; }
    };
    using Array = std::vector<JSONValue>;
    using Object = std::map<std::string, JSONValue>;

    std::variant<bool, double, std::string, Array, Object, Null> value = Null {};

    JSONValue() = default;
    JSONValue(bool b)
        : value(b)
    { }
    JSONValue(double d)
        : value(d)
    { }
    JSONValue(std::string s)
        : value(std::move(s))
    { }
    JSONValue(const char *s)
        : value(std::string(s))
    { }
    JSONValue(Array a)
        : value(std::move(a))
    { }
    JSONValue(Object o)
        : value(std::move(o))
    { }

    bool isNull() const { return std::holds_alternative<Null>(value); }
    const bool *boolValue() const { return std::get_if<bool>(&value); }
    const double *numberValue() const { return std::get_if<double>(&value); }
    const Object *objectValue() const { return std::get_if<Object>(&value); }
    const Array *arrayValue() const { return std::get_if<Array>(&value); }
    std::optional<std::string> stringValue() const
    {
        if (const auto *s = std::get_if<std::string>(&value))
            return *s;
        return std::nullopt;
    }

    json::Json toJson() const;

    friend bool operator==(const JSONValue &, const JSONValue &) = default;
};

void fromJson(const json::Json &j, JSONValue &out);

} // namespace sorvik
