/*
 * Converts between the JSON library's values and JSONValue in both directions, one case per kind
 * of value. The number's original kind is not kept: an integer 5 is stored as 5.0 and written back
 * as a floating-point number.
 */
#include "SorvikKit/JSONValue.h"

namespace sorvik {

void fromJson(const json::Json &j, JSONValue &out)
{
    switch (j.type()) {
    case json::Json::value_t::null:
        out = JSONValue();
        return;
    case json::Json::value_t::boolean:
        out = JSONValue(j.get<bool>());
        return;
    // A double holds whole numbers exactly only up to 2^53, so 9007199254740993 becomes
    // 9007199254740992.
    case json::Json::value_t::number_integer:
    case json::Json::value_t::number_unsigned:
    case json::Json::value_t::number_float:
        out = JSONValue(j.get<double>());
        return;
    case json::Json::value_t::string:
        out = JSONValue(j.get<std::string>());
        return;
    case json::Json::value_t::array: {
        JSONValue::Array array;
        json::read(j, array);
        out = JSONValue(std::move(array));
        return;
    }
    case json::Json::value_t::object: {
        JSONValue::Object object;
        json::read(j, object);
        out = JSONValue(std::move(object));
        return;
    }
    // Reached by the library's kinds that are not JSON text, such as binary.
    default:
        json::fail(std::string("expected a JSON value, found ") + j.type_name());
    }
}

json::Json JSONValue::toJson() const
{
    struct Visitor
    {
        json::Json operator()(bool b) const { return b; }
        json::Json operator()(double d) const { return d; }
        json::Json operator()(const std::string &s) const { return s; }
        json::Json operator()(const Array &a) const
        {
            // Made an array explicitly, so that an empty one is written as [] and not as null.
            json::Json out = json::Json::array();
            for (const auto &element : a)
                out.push_back(element.toJson());
            return out;
        }
        json::Json operator()(const Object &o) const
        {
            // As with arrays, an empty object must come out as {} and not as null.
            json::Json out = json::Json::object();
            for (const auto &[key, element] : o)
                out[key] = element.toJson();
            return out;
        }
        json::Json operator()(Null) const { return nullptr; }
    };
    return std::visit(Visitor {}, value);
}

} // namespace sorvik
