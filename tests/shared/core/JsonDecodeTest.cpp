/*
 * Exercises the JSON decoding helpers through a small record, Sample, and an enum, Colour.
 * decodeText parses the text and hands the value to the fromJson overloads, which read each field
 * as required, optional or optional with a default; a broken rule surfaces as DecodeError. The
 * later tests reuse the record inside lists and maps, and check that dates out of range are held
 * at the clock's limits.
 */
#include "shared/core/JsonDecode.h"

#include <gtest/gtest.h>

using namespace sorvik::json;

namespace {

enum class Colour { Red, Green, Other };
// Other has no entry, so no text maps to it directly; it is reached only as the fallback passed to
// lenientEnum.
constexpr std::array<EnumName<Colour>, 2> kColours{{{"red", Colour::Red}, {"green", Colour::Green}}};

struct Sample
{
    std::string name;
    std::uint64_t bytes = 0;
    std::optional<std::int64_t> delta;
    bool flag = false;
    Colour colour = Colour::Other;
    std::vector<std::string> tags;
};

// The overloads sit in the same namespace as their types, where argument-dependent lookup can find
// them from templates in another namespace.
void fromJson(const Json &j, Colour &c)
{
    c = lenientEnum(j, kColours, Colour::Other);
}

void fromJson(const Json &j, Sample &s)
{
    requireObject(j, "Sample");
    s.name = required<std::string>(j, "name");
    s.bytes = required<std::uint64_t>(j, "allocated_bytes");
    // For an optional field, null counts the same as absence, but a value of the wrong type is
    // still an error.
    s.delta = optional<std::int64_t>(j, "delta");
    s.flag = optionalOr<bool>(j, "flag", false);
    s.colour = optionalOr<Colour>(j, "colour", Colour::Other);
    s.tags = optionalOr<std::vector<std::string>>(j, "tags", {});
}

} // namespace

TEST(JsonDecode, RecordRules)
{
    struct Case
    {
        const char *text;
        bool ok;
    };
    const Case cases[] = {
        {R"({"name":"a","allocated_bytes":1})", true},
        {R"({"name":"a","allocated_bytes":18446744073709551615})", true},
        {R"({"name":"a","allocated_bytes":4.0})", true},
        {R"({"name":"a","allocated_bytes":1,"delta":null,"flag":null,"unknown":[1,2]})", true},
        {R"({"name":"a","allocated_bytes":1,"colour":"purple"})", true}, // lenient
        {R"({"allocated_bytes":1})", false},                            // missing required
        {R"({"name":null,"allocated_bytes":1})", false},                // null for required
        {R"({"name":"a","allocated_bytes":-1})", false},                // negative unsigned
        {R"({"name":"a","allocated_bytes":1.5})", false},               // fraction
        {R"({"name":"a","allocated_bytes":"1"})", false},               // wrong type
        {R"({"name":"a","allocated_bytes":1,"flag":"yes"})", false},    // optional of wrong type
        {R"({"name":"a","allocated_bytes":1,"colour":3})", false},      // enum not a string
        {R"({"name":"a","allocated_bytes":1,"tags":["x",1]})", false},  // bad array element
        {R"([1,2])", false},
        {R"(not json)", false},
        {R"()", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        if (c.ok)
            EXPECT_NO_THROW(decodeText<Sample>(c.text));
        else
            EXPECT_THROW(decodeText<Sample>(c.text), DecodeError);
    }
}

TEST(JsonDecode, ValuesAndFallbacks)
{
    const auto s = decodeText<Sample>(
        R"({"name":"n","allocated_bytes":18446744073709551615,"delta":-5,"colour":"teal","tags":["a","b"]})");
    // This value, 2^64 - 1, has no exact double, so equality also shows that it was not rounded on
    // the way through one.
    EXPECT_EQ(s.bytes, UINT64_MAX);
    EXPECT_EQ(s.delta, -5);
    EXPECT_FALSE(s.flag);
    EXPECT_EQ(s.colour, Colour::Other);
    EXPECT_EQ(s.tags, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(decodeText<Sample>(R"({"name":"n","allocated_bytes":0,"colour":"green"})").colour, Colour::Green);
    // The same word that became Other above is an error for the strict form.
    EXPECT_THROW(strictEnum(Json("teal"), kColours), DecodeError);
}

TEST(JsonDecode, RecordsInsideContainers)
{
    const auto list =
        decodeText<std::vector<Sample>>(R"([{"name":"a","allocated_bytes":1},{"name":"b","allocated_bytes":2}])");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].name, "b");
    const auto byKey = decodeText<std::map<std::string, std::optional<Sample>>>(
        R"({"x":null,"y":{"name":"c","allocated_bytes":3}})");
    // A null entry keeps its key and holds an empty optional; a dropped key would make at() throw.
    EXPECT_FALSE(byKey.at("x"));
    EXPECT_EQ(byKey.at("y")->bytes, 3u);
    // One bad element fails the whole list instead of being left out.
    EXPECT_THROW(decodeText<std::vector<Sample>>(R"([{"name":"a"}])"), DecodeError);
}

TEST(JsonDecode, DatesBeyondTheClockRangeStopAtItsLimits)
{
    // The half millisecond survives: 1500.5 ms is 1,500,500 microseconds.
    EXPECT_EQ(dateFromUnixMs(1500.5).time_since_epoch(), std::chrono::microseconds(1500500));
    // 1.8e19 exceeds the largest signed 64-bit count, about 9.2e18. Converting such a double to
    // that integer type is undefined in C++, so the limit has to be applied before the conversion.
    EXPECT_EQ(dateFromUnixMs(1.8e19), SystemTime::max());
    EXPECT_EQ(dateFromUnixMs(-1.8e19), SystemTime::min());
    EXPECT_EQ(dateFromUnixSeconds(1e300), SystemTime::max());
}
