/*
 * Builds the whole review once in the constructor, then keeps its totals current in small steps.
 * The constructor filters, groups and sorts the findings, then gives each an entry with its size
 * and the positions of its section and group counters. Later tick changes all pass through
 * setTicked(), which moves the set, the byte total and the counters together, so state() needs no
 * recount. The paths, changes and button title are worked out on request from the ticks and from
 * what was recorded at the start.
 */
#include "SorvikKit/approvals/CleanReview.h"

#include "shared/core/SaturatingSum.h"
#include "shared/text/CountText.h"
#include "shared/text/Format.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace sorvik {
namespace {

template<typename T> std::uint64_t bytesOf(const std::vector<T> &values)
{
    std::uint64_t sum = 0;
    for (const auto &value : values)
        sum = saturatingAdd(sum, value.allocatedBytes);
    return sum;
}

// More bytes first, then by title.
template<typename T> void orderBySize(std::vector<T> &values)
{
    std::stable_sort(values.begin(), values.end(), [](const T &a, const T &b) {
        if (a.allocatedBytes != b.allocatedBytes)
            return a.allocatedBytes > b.allocatedBytes;
        return a.title < b.title;
    });
}

// Excluded findings go last whatever their size: sizes 5 and 9 with an excluded 20 come out as 9,
// 5, 20. The group's byte total counts the excluded ones too.
CleanReview::Group groupOf(const std::string &category, std::string title, std::vector<Finding> findings)
{
    std::stable_sort(findings.begin(), findings.end(), [](const Finding &a, const Finding &b) {
        if (a.excluded != b.excluded)
            return !a.excluded;
        if (a.allocatedBytes != b.allocatedBytes)
            return a.allocatedBytes > b.allocatedBytes;
        return a.path.display < b.path.display;
    });
    // Braced initializers run left to right, so the id is built from title before title is moved
    // away.
    CleanReview::Group group { category + ":" + title, std::move(title), std::nullopt, bytesOf(findings), {} };
    for (const auto &finding : findings)
        if (!group.tool && finding.tool)
            group.tool = finding.tool;
    group.findings = std::move(findings);
    return group;
}

std::string itemCount(std::size_t count)
{
    return CountText::of(count, "Item", "Items");
}

} // namespace

// A category outside the table gets a made-up title: "old_files" becomes "Old files", and an empty
// one stays empty.
std::string CleanReview::title(const std::string &category)
{
    static const std::map<std::string, std::string> titles = {
        { "developer", "Developer" }, { "ai_agents", "AI agents" },   { "app_cache", "App caches" },
        { "logs", "Logs" },           { "installers", "Installers" }, { "device_backups", "Device backups" },
        { "trash", "Trash" },
    };
    if (const auto found = titles.find(category); found != titles.end())
        return found->second;
    std::string made = category;
    std::replace(made.begin(), made.end(), '_', ' ');
    if (!made.empty())
        made[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(made[0])));
    return made;
}

CleanReview::CleanReview(const std::vector<Finding> &findings, const std::set<std::string> &skipping,
                         const std::optional<std::string> &only)
{
    // Category order of first appearance, then each title's findings, safe and unique paths only.
    std::vector<std::string> categories;
    std::map<std::string, std::vector<std::string>> titles;
    std::map<std::pair<std::string, std::string>, std::vector<Finding>> byTitle;
    std::set<std::string> seen;
    for (const auto &finding : findings) {
        // The id is recorded only after the first two tests pass, so a rejected finding does not
        // block a later acceptable one with the same id. Of several acceptable ones, the first
        // wins.
        if (finding.safety != Safety::safe || finding.path.lossy || !seen.insert(finding.id()).second)
            continue;
        ++m_totalCount;
        if (!titles.contains(finding.category))
            categories.push_back(finding.category);
        auto &list = titles[finding.category];
        if (std::find(list.begin(), list.end(), finding.title) == list.end())
            list.push_back(finding.title);
        byTitle[{ finding.category, finding.title }].push_back(finding);
    }
    for (const auto &category : categories) {
        Section section { category, title(category), 0, 0, {} };
        for (const auto &name : titles[category]) {
            auto &list = byTitle[{ category, name }];
            // Counted before groupOf() takes the list over.
            section.count += list.size();
            section.groups.push_back(groupOf(category, name, std::move(list)));
        }
        orderBySize(section.groups);
        section.allocatedBytes = bytesOf(section.groups);
        m_sections.push_back(std::move(section));
    }
    // The last reordering: the entries made below store positions in m_sections, which must not
    // move afterwards.
    orderBySize(m_sections);

    // When only is set, skipping has no say at all.
    const auto isSkipped = [&](const std::string &category) {
        return only ? category != *only : skipping.contains(category);
    };
    m_tickedInSection.assign(m_sections.size(), 0);
    for (std::size_t s = 0; s < m_sections.size(); ++s) {
        const Section &section = m_sections[s];
        bool skippedWithFindings = false;
        for (const auto &group : section.groups) {
            // Group positions run on across sections: if the first section has two groups, the
            // first group of the second section gets position 2.
            const std::size_t g = m_tickedInGroup.size();
            m_groupIndex[group.id] = g;
            m_tickedInGroup.push_back(0);
            for (const auto &finding : group.findings) {
                m_entries[finding.id()] = { finding.allocatedBytes, finding.excluded, s, g };
                if (finding.excluded)
                    continue;
                // Excluded findings have already been passed over, so a left-out category that
                // holds nothing else does not enter m_skippedTitles.
                if (isSkipped(section.id)) {
                    m_skippedAtOpen.insert(finding.id());
                    skippedWithFindings = true;
                    continue;
                }
                m_ticked.insert(finding.id());
                ++m_tickedInSection[s];
                ++m_tickedInGroup[g];
                m_tickedBytes = saturatingAdd(m_tickedBytes, finding.allocatedBytes);
            }
        }
        if (skippedWithFindings)
            m_skippedTitles.push_back(section.title);
    }
    // Stays fixed from here on; primaryAction() needs it once everything is unticked.
    m_tickedAtOpen = m_ticked.size();
    m_untickedSkipped = m_skippedAtOpen.size();
}

bool CleanReview::wasExcluded(const std::string &path) const
{
    const auto found = m_entries.find(path);
    return found != m_entries.end() && found->second.wasExcluded;
}

// Unknown paths and ticks that would not change are ignored, so no counter can move twice for the
// same finding.
void CleanReview::setTicked(const std::string &path, bool on)
{
    const auto found = m_entries.find(path);
    if (found == m_entries.end() || isTicked(path) == on)
        return;
    const Entry &entry = found->second;
    if (on) {
        m_ticked.insert(path);
        m_tickedBytes = saturatingAdd(m_tickedBytes, entry.bytes);
        ++m_tickedInSection[entry.section];
        ++m_tickedInGroup[entry.group];
    } else {
        m_ticked.erase(path);
        // The sum may have been capped, so the sizes taken off can exceed it. With the maximum and
        // 5 both ticked, the total is the maximum; unticking the large one leaves 0, and unticking
        // the 5 must stay at 0, not wrap round.
        m_tickedBytes = m_tickedBytes >= entry.bytes ? m_tickedBytes - entry.bytes : 0;
        --m_tickedInSection[entry.section];
        --m_tickedInGroup[entry.group];
    }
    if (m_skippedAtOpen.contains(path))
        m_untickedSkipped = on ? m_untickedSkipped - 1 : m_untickedSkipped + 1;
}

// Ticks excluded findings as well, which changes() then reports as exclusions to lift.
void CleanReview::setGroup(const Group &group, bool on)
{
    for (const auto &finding : group.findings)
        setTicked(finding.id(), on);
}

void CleanReview::setSection(const Section &section, bool on)
{
    for (const auto &group : section.groups)
        setGroup(group, on);
}

namespace {

// Of three members, 0 ticked is off, 2 is mixed and 3 is on.
CleanReview::State stateOf(std::size_t ticked, std::size_t count)
{
    if (ticked == 0)
        return CleanReview::State::off;
    return ticked == count ? CleanReview::State::on : CleanReview::State::mixed;
}

} // namespace

// Looked up by id, so a copy of a group works too; an id this review does not know is off.
CleanReview::State CleanReview::state(const Group &group) const
{
    const auto found = m_groupIndex.find(group.id);
    return found == m_groupIndex.end() ? State::off : stateOf(m_tickedInGroup[found->second], group.findings.size());
}

CleanReview::State CleanReview::state(const Section &section) const
{
    for (std::size_t s = 0; s < m_sections.size(); ++s)
        if (m_sections[s].id == section.id)
            return stateOf(m_tickedInSection[s], section.count);
    return State::off;
}

std::vector<std::string> CleanReview::tickedPaths() const
{
    std::vector<std::string> paths;
    for (const auto &section : m_sections)
        for (const auto &group : section.groups)
            for (const auto &finding : group.findings)
                if (isTicked(finding.id()))
                    paths.push_back(finding.id());
    return paths;
}

// Only departures from the opening state count. A ticked finding that was excluded goes to
// include, an unticked one that was not goes to exclude. One left out at the start is never
// excluded, even if it was ticked and unticked again in between.
CleanReview::Changes CleanReview::changes() const
{
    Changes changes;
    for (const auto &section : m_sections)
        for (const auto &group : section.groups)
            for (const auto &finding : group.findings) {
                const bool on = isTicked(finding.id());
                if (on && finding.excluded)
                    changes.include.push_back(finding.id());
                else if (!on && !finding.excluded && !m_skippedAtOpen.contains(finding.id()))
                    changes.exclude.push_back(finding.id());
            }
    return changes;
}

CleanReview::PrimaryAction CleanReview::primaryAction() const
{
    if (tickedCount() >= 1) {
        // The total is unsigned and may exceed the largest signed 64-bit value, so it is capped
        // there before formatting.
        const auto bytes = std::min<std::uint64_t>(m_tickedBytes, std::numeric_limits<std::int64_t>::max());
        return { PrimaryAction::Kind::clean, "Clean " + itemCount(tickedCount()) + " (" + Format::bytes(bytes) + ")" };
    }
    // With nothing ticked, the findings that changes() would exclude are exactly those ticked at
    // the start, so that count is the right one to show.
    if (m_tickedAtOpen >= 1)
        return { PrimaryAction::Kind::exclude, "Exclude " + itemCount(m_tickedAtOpen) };
    return { PrimaryAction::Kind::none, "Clean" };
}

} // namespace sorvik
