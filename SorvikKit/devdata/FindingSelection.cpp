/*
 * Keeps ticks as a set of paths and works out lists, counts and sizes by running the current
 * findings through isTicked. A path in the set is not enough: canTick is asked again each time, so
 * a stale or unusable path adds nothing. The selection is a value, and toggling returns a changed
 * copy.
 */
#include "SorvikKit/devdata/FindingSelection.h"

#include "shared/core/SaturatingSum.h"

#include <algorithm>

namespace sorvik {
namespace {

template<typename Keep>
std::vector<std::string> tickedPaths(const FindingSelection &selection, const std::vector<Finding> &findings, Keep keep)
{
    std::vector<std::string> paths;
    for (const Finding &finding : findings) {
        if (selection.isTicked(finding) && keep(finding))
            paths.push_back(finding.path.display);
    }
    return paths;
}

} // namespace

FindingSelection FindingSelection::defaults(const std::vector<Finding> &findings)
{
    FindingSelection selection;
    for (const Finding &finding : findings) {
        if (finding.isSelectedByDefault())
            selection.paths.insert(finding.path.display);
    }
    return selection;
}

bool FindingSelection::canTick(const Finding &finding)
{
    if (finding.path.lossy)
        return false;
    // Both parts must hold to refuse: a keep finding with another cleanup kind can be ticked, and
    // so can a safe one of kind other.
    return !(finding.safety == Safety::keep && finding.cleanup.kind == Finding::Cleanup::Kind::other);
}

bool FindingSelection::isTicked(const Finding &finding) const
{
    return canTick(finding) && paths.contains(finding.path.display);
}

FindingSelection FindingSelection::toggling(const Finding &finding, const std::vector<Finding> &findings) const
{
    if (!canTick(finding))
        return *this;
    FindingSelection next = *this;
    // Unticking comes first and needs no match in findings. As the set holds paths, findings that
    // share one are ticked and unticked together.
    if (next.paths.erase(finding.path.display))
        return next;
    const bool listed = std::any_of(findings.begin(), findings.end(), [&](const Finding &other) {
        return other.path.display == finding.path.display && !other.path.lossy;
    });
    if (listed)
        next.paths.insert(finding.path.display);
    return next;
}

std::vector<std::string> FindingSelection::safePaths(const std::vector<Finding> &findings) const
{
    // Together with reviewPaths this splits the ticked findings in two with no overlap, so the two
    // lengths add up to numberTicked.
    return tickedPaths(*this, findings, [](const Finding &f) { return f.safety == Safety::safe; });
}

std::vector<std::string> FindingSelection::reviewPaths(const std::vector<Finding> &findings) const
{
    return tickedPaths(*this, findings, [](const Finding &f) { return f.safety != Safety::safe; });
}

std::vector<Finding> FindingSelection::tickedKeeps(const std::vector<Finding> &findings) const
{
    std::vector<Finding> keeps;
    for (const Finding &finding : findings) {
        // These findings are also in reviewPaths, since keep is not safe; this list is not a third
        // share of the ticks.
        if (isTicked(finding) && finding.safety == Safety::keep)
            keeps.push_back(finding);
    }
    return keeps;
}

std::uint64_t FindingSelection::numberTicked(const std::vector<Finding> &findings) const
{
    return std::uint64_t(
        std::count_if(findings.begin(), findings.end(), [&](const Finding &f) { return isTicked(f); }));
}

std::uint64_t FindingSelection::tickedBytes(const std::vector<Finding> &findings) const
{
    std::uint64_t total = 0;
    for (const Finding &finding : findings) {
        if (isTicked(finding))
            total = saturatingAdd(total, finding.allocatedBytes);
    }
    return total;
}

} // namespace sorvik
