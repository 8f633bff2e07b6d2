#pragma once
// The results of one answer line of the engine, decoded as the app reads them, after checking the line is of
// the schema the app's decoders know.

#include "shared/core/JsonDecode.h"

#include <gtest/gtest.h>

namespace sorvik::test {

template<typename T> T answerResults(const json::Json &line)
{
    EXPECT_EQ(line.at("schema_version"), 5);
    return json::required<T>(line, "results");
}

} // namespace sorvik::test
