#pragma once
// The sections of the AI Agents page: one per agent (tool), largest first.

#include "SorvikKit/devdata/FindingSection.h"

#include <vector>

namespace sorvik {

struct AIAgentSections
{
    AIAgentSections() = delete;

    // Findings without a tool form the section "Other". Inside a section: safe before review before
    // keep, then the largest first, then by path.
    static std::vector<FindingSection> sections(const std::vector<Finding> &findings);
};

} // namespace sorvik
