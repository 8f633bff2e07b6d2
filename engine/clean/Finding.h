#pragma once
// One item a cleanup rule matched, with its measured size.

#include "engine/core/Answer.h"
#include "engine/clean/FindingRule.h"

#include <cstdint>
#include <string>

namespace sorvik::engine {

struct Finding
{
    std::string path;
    const FindingRule *rule = nullptr;
    std::uint64_t allocatedBytes = 0;
    std::string kind = "folder"; // folder, file, other
    bool excluded = false;

    Json toJson() const;
};

} // namespace sorvik::engine
