#pragma once
// Engine answers saved under tests/fixtures/engine, parsed, and small edits of JSON for failure tables.

#include "shared/core/JsonDecode.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <string>

namespace sorvik::test {

// The whole final line of a saved answer.
inline json::Json engineLine(const std::string &name)
{
    const std::string text = readFile(TestPaths::fixtures() / "engine" / name);
    EXPECT_FALSE(text.empty()) << name;
    EXPECT_EQ(text.find('\n'), text.size() - 1) << name << " must be one line";
    return json::parse(text);
}

// The answer's payload under "results".
inline json::Json engineResults(const std::string &name)
{
    return engineLine(name).at("results");
}

// A copy with the value at a JSON pointer replaced (or added).
inline json::Json with(json::Json value, const std::string &pointer, json::Json replacement)
{
    value[json::Json::json_pointer(pointer)] = std::move(replacement);
    return value;
}

// A copy with the value at a JSON pointer removed.
inline json::Json without(json::Json value, const std::string &pointer)
{
    const json::Json::json_pointer at(pointer);
    value[at.parent_pointer()].erase(at.back());
    return value;
}

} // namespace sorvik::test
