#pragma once
// Decoding rules for every JSON record the programs read: snake_case wire keys looked up as written,
// required keys (missing or wrong type fails the whole record), optional keys (missing or null gives
// none or a default), lenient enumerations with a fallback case, strict enumerations, unsigned 64-bit
// sizes. Unknown keys are ignored.
//
// A record type T opts in by providing `void fromJson(const sorvik::json::Json &, T &)` in its own
// namespace; `read` finds it by argument-dependent lookup, so records nest and sit in vectors and
// optionals without further glue.

#include <nlohmann/json.hpp>

// The json types and their parser for text in a string or a view are instantiated once, in
// JsonInstances.cpp, rather than optimised anew in every unit that uses them: most of a unit's build time
// went into that.
extern template class nlohmann::basic_json<>;
extern template class nlohmann::basic_json<nlohmann::ordered_map>;
#define SORVIK_JSON_PARSER(Extern, Adapter)                                                                            \
    Extern template class nlohmann::detail::lexer<nlohmann::json, Adapter>;                                            \
    Extern template class nlohmann::detail::parser<nlohmann::json, Adapter>;                                           \
    Extern template bool nlohmann::detail::parser<nlohmann::json, Adapter>::sax_parse_internal(                        \
        nlohmann::detail::json_sax_dom_parser<nlohmann::json> *);                                                      \
    Extern template bool nlohmann::detail::parser<nlohmann::json, Adapter>::sax_parse_internal(                        \
        nlohmann::detail::json_sax_dom_callback_parser<nlohmann::json> *);
SORVIK_JSON_PARSER(extern, nlohmann::detail::iterator_input_adapter<std::string::const_iterator>)
SORVIK_JSON_PARSER(extern, nlohmann::detail::iterator_input_adapter<const char *>)

#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sorvik::json {

using Json = nlohmann::json;

struct DecodeError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

[[noreturn]] inline void fail(std::string_view what)
{
    throw DecodeError(std::string(what));
}

inline const char *typeName(const Json &value)
{
    return value.type_name();
}

// ---- single values ---------------------------------------------------------------------------

inline void read(const Json &value, std::string &out)
{
    if (!value.is_string())
        fail(std::string("expected a string, found ") + typeName(value));
    out = value.get_ref<const std::string &>();
}

inline void read(const Json &value, bool &out)
{
    if (!value.is_boolean())
        fail(std::string("expected a bool, found ") + typeName(value));
    out = value.get<bool>();
}

// Integers: a JSON number that is integral and fits the target. A float with no fraction (3.0) counts
// as integral, as the platform decoder treats it; 3.5 does not.
template<typename Int>
    requires std::is_integral_v<Int> && (!std::is_same_v<Int, bool>)
void read(const Json &value, Int &out)
{
    using Limits = std::numeric_limits<Int>;
    if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(Limits::max()))
            fail("integer out of range");
        out = static_cast<Int>(v);
        return;
    }
    if (value.is_number_integer()) {
        const auto v = value.get<std::int64_t>();
        if constexpr (std::is_unsigned_v<Int>) {
            if (v < 0)
                fail("negative value for an unsigned integer");
            if (static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(Limits::max()))
                fail("integer out of range");
        } else {
            if (v < static_cast<std::int64_t>(Limits::min()) || v > static_cast<std::int64_t>(Limits::max()))
                fail("integer out of range");
        }
        out = static_cast<Int>(v);
        return;
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (!std::isfinite(d) || std::trunc(d) != d)
            fail("expected an integer, found a fraction");
        if (d < static_cast<double>(Limits::min()) || d >= static_cast<double>(Limits::max()) + 1.0)
            fail("integer out of range");
        out = static_cast<Int>(d);
        return;
    }
    fail(std::string("expected an integer, found ") + typeName(value));
}

inline void read(const Json &value, double &out)
{
    if (!value.is_number())
        fail(std::string("expected a number, found ") + typeName(value));
    out = value.get<double>();
}

// Records: declared before the containers so that vectors, optionals and maps of records find it.
template<typename T>
    requires requires(const Json &j, T &t) { fromJson(j, t); }
void read(const Json &value, T &out);

template<typename T>
void read(const Json &value, std::optional<T> &out)
{
    if (value.is_null()) {
        out.reset();
        return;
    }
    T inner{};
    read(value, inner);
    out = std::move(inner);
}

template<typename T>
void read(const Json &value, std::vector<T> &out)
{
    if (!value.is_array())
        fail(std::string("expected an array, found ") + typeName(value));
    out.clear();
    out.reserve(value.size());
    for (const auto &element : value) {
        T item{};
        read(element, item);
        out.push_back(std::move(item));
    }
}

template<typename T>
void read(const Json &value, std::map<std::string, T> &out)
{
    if (!value.is_object())
        fail(std::string("expected an object, found ") + typeName(value));
    out.clear();
    for (auto it = value.begin(); it != value.end(); ++it) {
        T item{};
        read(it.value(), item);
        out.emplace(it.key(), std::move(item));
    }
}

// Records: dispatch to the type's own fromJson.
template<typename T>
    requires requires(const Json &j, T &t) { fromJson(j, t); }
void read(const Json &value, T &out)
{
    fromJson(value, out);
}

// ---- keys of an object -----------------------------------------------------------------------

inline void requireObject(const Json &value, std::string_view record)
{
    if (!value.is_object())
        fail(std::string(record) + ": expected an object, found " + typeName(value));
}

// The value under key, or nullptr when the key is absent. Null values are returned as they are.
inline const Json *find(const Json &object, std::string_view key)
{
    if (!object.is_object())
        fail(std::string("expected an object, found ") + typeName(object));
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// A required key: present and of the right type (null is the wrong type).
template<typename T>
T required(const Json &object, std::string_view key)
{
    const Json *value = find(object, key);
    if (!value)
        fail("missing key \"" + std::string(key) + "\"");
    T out{};
    try {
        read(*value, out);
    } catch (const DecodeError &e) {
        fail("\"" + std::string(key) + "\": " + e.what());
    }
    return out;
}

// An optional key: absent or null gives none; a present value of the wrong type still fails.
template<typename T>
std::optional<T> optional(const Json &object, std::string_view key)
{
    const Json *value = find(object, key);
    if (!value || value->is_null())
        return std::nullopt;
    T out{};
    try {
        read(*value, out);
    } catch (const DecodeError &e) {
        fail("\"" + std::string(key) + "\": " + e.what());
    }
    return out;
}

template<typename T>
T optionalOr(const Json &object, std::string_view key, T fallback)
{
    auto value = optional<T>(object, key);
    return value ? std::move(*value) : std::move(fallback);
}

// ---- enumerations ----------------------------------------------------------------------------

template<typename E>
struct EnumName
{
    std::string_view raw;
    E value;
};

// Raw value to case; none when the text is not a raw value (raw-value initialisers are strict).
template<typename E, std::size_t N>
std::optional<E> enumFromRaw(std::string_view raw, const std::array<EnumName<E>, N> &table)
{
    for (const auto &entry : table) {
        if (entry.raw == raw)
            return entry.value;
    }
    return std::nullopt;
}

template<typename E, std::size_t N>
std::string_view enumRaw(E value, const std::array<EnumName<E>, N> &table)
{
    for (const auto &entry : table) {
        if (entry.value == value)
            return entry.raw;
    }
    return {};
}

// A strict enumeration: an unknown string fails the whole record.
template<typename E, std::size_t N>
E strictEnum(const Json &value, const std::array<EnumName<E>, N> &table)
{
    std::string raw;
    read(value, raw);
    if (auto e = enumFromRaw(raw, table))
        return *e;
    fail("unknown value \"" + raw + "\"");
}

// A lenient enumeration: an unknown string becomes the fallback; a non-string still fails.
template<typename E, std::size_t N>
E lenientEnum(const Json &value, const std::array<EnumName<E>, N> &table, E fallback)
{
    std::string raw;
    read(value, raw);
    return enumFromRaw(raw, table).value_or(fallback);
}

// ---- whole texts -----------------------------------------------------------------------------

// Parses JSON text; malformed text is a DecodeError like any other decoding failure.
inline Json parse(std::string_view text)
{
    Json value = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded())
        fail("not valid JSON");
    return value;
}

template<typename T>
T decode(const Json &value)
{
    T out{};
    read(value, out);
    return out;
}

template<typename T>
T decodeText(std::string_view text)
{
    return decode<T>(parse(text));
}

// ---- times -----------------------------------------------------------------------------------

using SystemTime = std::chrono::system_clock::time_point;

// A count of clock ticks as a time point; a value beyond what a time point holds (some 292 years either
// side of 1970) is held at the limit instead of overflowing.
inline SystemTime timeFromTicks(double ticks)
{
    using Rep = SystemTime::duration::rep;
    if (!(ticks < static_cast<double>(std::numeric_limits<Rep>::max())))
        return SystemTime::max();
    if (!(ticks > static_cast<double>(std::numeric_limits<Rep>::min())))
        return SystemTime::min();
    return SystemTime(SystemTime::duration(static_cast<Rep>(ticks)));
}

// Milliseconds since 1970-01-01 00:00 UTC as a date.
inline SystemTime dateFromUnixMs(double ms)
{
    return timeFromTicks(std::chrono::duration_cast<std::chrono::duration<double, SystemTime::period>>(
                             std::chrono::duration<double, std::milli>(ms))
                             .count());
}

inline SystemTime dateFromUnixSeconds(double seconds)
{
    return timeFromTicks(
        std::chrono::duration_cast<std::chrono::duration<double, SystemTime::period>>(std::chrono::duration<double>(seconds))
            .count());
}

} // namespace sorvik::json
