/*
 * Converts JSON trees to and from a variant that holds one value, recursing through arrays and
 * objects in both directions. Integers and fractions share the double case, so an integer 5 is
 * written back as the floating-point number 5.0. Object members live in a std::map and therefore
 * come back in key order.
 */
#include "SorvikKit/records/JSONValue.h"

// GCC 12 reports moves of a recursive std::variant as maybe-uninitialized; they are not.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

namespace sorvik {

JSONValue::Kind JSONValue::kind() const
{
    // These numbers are positions in Storage, whose order differs from Kind's (bool is 1 there,
    // but Kind::Bool is 0), so the index can't be cast. Reordering Storage means changing these
    // cases too.
    switch (m_value.index()) {
    case 0:
        return Kind::Null;
    case 1:
        return Kind::Bool;
    case 2:
        return Kind::Number;
    case 3:
        return Kind::String;
    case 4:
        return Kind::Array;
    default:
        return Kind::Object;
    }
}

std::optional<bool> JSONValue::boolValue() const
{
    // get_if gives null unless the variant holds exactly this type, so nothing is converted: the
    // number 1 is not a true flag.
    if (const bool *b = std::get_if<bool>(&m_value))
        return *b;
    return std::nullopt;
}

std::optional<double> JSONValue::numberValue() const
{
    if (const double *d = std::get_if<double>(&m_value))
        return *d;
    return std::nullopt;
}

std::optional<std::string> JSONValue::stringValue() const
{
    if (const std::string *s = std::get_if<std::string>(&m_value))
        return *s;
    return std::nullopt;
}

JSONValue JSONValue::fromJson(const json::Json &value)
{
    switch (value.type()) {
    case json::Json::value_t::null:
        return null();
    case json::Json::value_t::boolean:
        return boolean(value.get<bool>());
    // A double holds integers exactly only up to 2^53: 9007199254740993 becomes 9007199254740992.
    case json::Json::value_t::number_integer:
    case json::Json::value_t::number_unsigned:
    case json::Json::value_t::number_float:
        return number(value.get<double>());
    case json::Json::value_t::string:
        return string(value.get<std::string>());
    case json::Json::value_t::array: {
        Array items;
        items.reserve(value.size());
        for (const auto &element : value)
            items.push_back(fromJson(element));
        return array(std::move(items));
    }
    case json::Json::value_t::object: {
        Object members;
        for (auto it = value.begin(); it != value.end(); ++it)
            members.emplace(it.key(), fromJson(it.value()));
        return object(std::move(members));
    }
    // Neither kind can be represented in Storage, so both leave the switch and reach the failure
    // below instead of turning into null.
    case json::Json::value_t::binary:
    case json::Json::value_t::discarded:
        break;
    }
    json::fail("expected a JSON value");
}

json::Json JSONValue::toJson() const
{
    return std::visit(
        [](const auto &v) -> json::Json {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Null>) {
                return nullptr;
            } else if constexpr (std::is_same_v<T, Array>) {
                // Starting from array() keeps an empty list as []; a default-constructed Json
                // would be written as null.
                json::Json out = json::Json::array();
                for (const auto &element : v)
                    out.push_back(element.toJson());
                return out;
            } else if constexpr (std::is_same_v<T, Object>) {
                // As with arrays, the explicit object() keeps an empty object as {} when the loop
                // adds nothing.
                json::Json out = json::Json::object();
                for (const auto &[key, element] : v)
                    out[key] = element.toJson();
                return out;
            } else {
                return json::Json(v);
            }
        },
        m_value);
}

} // namespace sorvik
