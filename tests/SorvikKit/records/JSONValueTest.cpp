/*
 * Checks that a JSON value keeps its kind and its content through decoding, encoding and
 * comparison. Text goes in through parse, and the results are compared with values built by the
 * factory functions or with the library's own JSON type.
 */
#include "SorvikKit/records/JSONValue.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace sorvik;

namespace {

JSONValue parse(const char *text)
{
    return json::decodeText<JSONValue>(text);
}

} // namespace

TEST(JSONValue, DecodesEachKindAndKeepsKindsApart)
{
    EXPECT_EQ(parse("1").kind(), JSONValue::Kind::Number);
    EXPECT_EQ(parse("1"), JSONValue::number(1.0));
    EXPECT_EQ(parse("true"), JSONValue::boolean(true));
    EXPECT_NE(parse("1"), parse("true"));
    // A number never equals a boolean here, although C++ would convert 0 to false and 1 to true.
    EXPECT_NE(parse("0"), parse("false"));
    EXPECT_NE(parse("\"1\""), parse("1"));
    EXPECT_EQ(parse("[]"), JSONValue::array({}));
    EXPECT_EQ(parse("{}"), JSONValue::object({}));
    EXPECT_NE(parse("[]"), parse("{}"));
    EXPECT_EQ(parse("null"), JSONValue::null());
    EXPECT_EQ(parse("2.5").numberValue(), 2.5);
    EXPECT_EQ(parse("\"x\"").stringValue(), "x");
    EXPECT_FALSE(parse("1").stringValue());
}

TEST(JSONValue, NestedValueRoundTripsAndComparesByContent)
{
    const char *text = R"([{"a":null,"b":[1,2.5,"x"],"c":{"d":false}}])";
    const JSONValue value = parse(text);
    EXPECT_EQ(value.toJson(), json::Json::parse(text));
    EXPECT_EQ(JSONValue::fromJson(value.toJson()), value);
    // Key order does not matter; array order does.
    EXPECT_EQ(parse(R"({"x":1,"y":2})"), parse(R"({"y":2,"x":1})"));
    EXPECT_NE(parse("[1,2]"), parse("[2,1]"));
    // A key that holds null is content, so it is not the same as a missing key.
    EXPECT_NE(parse(R"({"x":1})"), parse(R"({"x":1,"y":null})"));

    // NaN is unequal to itself, and a value that holds it follows suit, so equality can't take a
    // shortcut for comparing an object with itself.
    const JSONValue nan = JSONValue::number(std::nan(""));
    EXPECT_NE(nan, nan);

    // nlohmann's own conversion goes through the same rules.
    EXPECT_EQ(json::Json::parse("[true]").get<JSONValue>(), JSONValue::array({ JSONValue::boolean(true) }));
    json::Json written = JSONValue::object({ { "k", JSONValue::string("v") } });
    EXPECT_EQ(written.dump(), R"({"k":"v"})");
}
