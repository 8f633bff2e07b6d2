#pragma once
// One project folder on the Developer page: the build output and dependencies found in it.

#include "SorvikKit/records/FindingsResult.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sorvik {

struct DeveloperProject
{
    std::string id; // "project:" and the path
    std::string path;
    std::string name; // the folder's own name
    std::vector<Finding> items; // in the engine's order
    std::uint64_t totalBytes = 0;

    bool operator==(const DeveloperProject &) const = default;
};

} // namespace sorvik
