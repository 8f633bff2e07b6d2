/*
 * Groups findings into one section per tool and orders such sections by size. The two steps are
 * separate: byTool keeps the order of first appearance, and a caller that wants the largest first
 * calls sortBySize afterwards.
 */
#include "SorvikKit/devdata/FindingSection.h"

#include "SorvikKit/devdata/StandardOrder.h"
#include "shared/core/SaturatingSum.h"

#include <algorithm>
#include <map>

namespace sorvik {

std::vector<FindingSection> FindingSection::byTool(const std::vector<Finding> &findings)
{
    std::vector<FindingSection> sections;
    std::map<std::string, std::size_t> index;
    for (const Finding &finding : findings) {
        // A tool that is itself called "Other" shares the section of the findings without a tool.
        const std::string tool = finding.tool.value_or("Other");
        auto [at, added] = index.try_emplace(tool, sections.size());
        if (added)
            sections.push_back({ "tool:" + tool, tool, {}, {}, 0 });
        // Taken only after the push_back, which may move the sections and leave an earlier
        // reference dangling.
        FindingSection &section = sections[at->second];
        section.items.push_back(finding);
        section.totalBytes = saturatingAdd(section.totalBytes, finding.allocatedBytes);
    }
    return sections;
}

void FindingSection::sortBySize(std::vector<FindingSection> &sections)
{
    const StandardOrder order;
    std::stable_sort(sections.begin(), sections.end(), [&](const FindingSection &a, const FindingSection &b) {
        if (a.totalBytes != b.totalBytes)
            return a.totalBytes > b.totalBytes;
        return order(a.title, b.title);
    });
}

} // namespace sorvik
