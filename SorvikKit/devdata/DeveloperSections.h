#pragma once
// The sections of the Developer page: one per tool, largest first, then the projects whose dependencies
// and build output were found, grouped by the project folder that holds them.

#include "SorvikKit/devdata/FindingSection.h"

#include <set>
#include <string>
#include <vector>

namespace sorvik {

struct DeveloperSections
{
    DeveloperSections() = delete;

    // The rules whose findings lie inside a project folder and are grouped by it.
    static const std::set<std::string> &projectRules();

    // Tool sections keep the engine's order inside; the Projects section, when there is a project,
    // comes last whatever its size.
    static std::vector<FindingSection> sections(const std::vector<Finding> &findings);
};

} // namespace sorvik
