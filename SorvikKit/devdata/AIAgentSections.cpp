/*
 * Groups findings by tool, orders the items inside each section, then orders the sections
 * themselves by size.
 */
#include "SorvikKit/devdata/AIAgentSections.h"

#include <algorithm>

namespace sorvik {
namespace {

// A lower rank sorts earlier; keep shares the last rank, 2, with any value the switch does not
// name.
int verdictRank(Safety safety)
{
    switch (safety) {
    case Safety::safe:
        return 0;
    case Safety::review:
        return 1;
    case Safety::keep:
        break;
    }
    return 2;
}

bool itemBefore(const Finding &a, const Finding &b)
{
    if (verdictRank(a.safety) != verdictRank(b.safety))
        return verdictRank(a.safety) < verdictRank(b.safety);
    if (a.allocatedBytes != b.allocatedBytes)
        return a.allocatedBytes > b.allocatedBytes;
    // The path settles equal verdicts and sizes, so the order does not depend on the input.
    return a.path.display < b.path.display;
}

} // namespace

std::vector<FindingSection> AIAgentSections::sections(const std::vector<Finding> &findings)
{
    std::vector<FindingSection> sections = FindingSection::byTool(findings);
    for (FindingSection &section : sections)
        std::stable_sort(section.items.begin(), section.items.end(), itemBefore);
    FindingSection::sortBySize(sections);
    return sections;
}

} // namespace sorvik
