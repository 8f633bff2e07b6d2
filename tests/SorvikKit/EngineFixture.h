#pragma once
// Final lines of the engine from tests/fixtures/engine, parsed, for the record tests.

#include "shared/JsonDecode.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace sorvik::test {

inline json::Json engineLine(const std::string &name)
{
    const std::string text = readFile(std::string(SORVIK_FIXTURES_DIR) + "/engine/" + name);
    EXPECT_FALSE(text.empty()) << name;
    EXPECT_EQ(text.find('\n'), text.size() - 1) << name << " must be one line";
    return json::parse(text);
}

} // namespace sorvik::test
