#pragma once
// Pieces of the engine's answers that the fixtures of several areas are written from.

#include "shared/core/Clock.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace sorvik::render {

constexpr std::uint64_t kMB = 1'000'000;
constexpr std::uint64_t kGB = 1'000'000'000;

// A moment `ago` before now, in the milliseconds since 1970 the answers' times are given in.
inline std::int64_t unixMsAgo(std::chrono::milliseconds ago = {})
{
    return static_cast<std::int64_t>(nowUnixMs()) - ago.count();
}

// The fields every successful answer carries, without its braces and command.
inline const std::string kHead = R"("schema_version":5,"status":"ok","exit_code":0,"errors":[],"warnings":[])";

// The answer to `report` when no scan is saved.
inline const std::string kNoReport = R"({"schema_version":5,"command":"report","status":"not_found","exit_code":1,)"
                                     R"("errors":[],"warnings":[]})";

} // namespace sorvik::render
