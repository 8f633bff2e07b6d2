#pragma once
// Every finding the engine rates safe to clean in the current scope, with the answer's warnings.

#include "SorvikKit/records/FindingsResult.h"

#include <string>
#include <vector>

namespace sorvik {

struct SafeFindings
{
    std::vector<Finding> findings; // in the engine's order
    std::vector<std::string> warnings;
    bool operator==(const SafeFindings &) const = default;
};

} // namespace sorvik
