#pragma once
// The "Safe to Clean" review: every finding the engine rates safe, grouped by category and title, ticked
// unless it was excluded before or its category is left out this time, with running counts per category
// and group. At the end it yields the paths to clean, the paths to exclude from later cleans, the earlier
// exclusions to lift, and the main button's title. A plain value; tick states are shared with the
// approval panels.

#include "SorvikKit/records/FindingsResult.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sorvik {

struct CleanReview
{
    // How much of a section or group is ticked: every member (or there are none), none, or some.
    enum class State { on, off, mixed };

    struct Group
    {
        std::string id; // category id ":" title
        std::string title;
        std::optional<std::string> tool;
        std::uint64_t allocatedBytes = 0;
        std::vector<Finding> findings;
        bool operator==(const Group &) const = default;
    };

    struct Section
    {
        std::string id; // the category id
        std::string title;
        std::uint64_t count = 0;
        std::uint64_t allocatedBytes = 0;
        std::vector<Group> groups;
        bool hasOneGroup() const { return groups.size() == 1; }
        bool operator==(const Section &) const = default;
    };

    struct Changes
    {
        std::vector<std::string> exclude;
        std::vector<std::string> include;
        bool operator==(const Changes &) const = default;
    };

    struct PrimaryAction
    {
        enum class Kind { clean, exclude, none };
        Kind kind = Kind::none;
        std::string title;
        bool operator==(const PrimaryAction &) const = default;
    };

    CleanReview() = default;
    // skipping: categories left unticked this time without being excluded. only: when set, every other
    // category is left so, whatever categories this scan has.
    CleanReview(const std::vector<Finding> &findings, const std::set<std::string> &skipping,
                const std::optional<std::string> &only = std::nullopt);

    static std::string title(const std::string &category);

    const std::vector<Section> &sections() const { return m_sections; }
    std::size_t totalCount() const { return m_totalCount; }
    std::size_t tickedCount() const { return m_ticked.size(); }
    std::uint64_t tickedBytes() const { return m_tickedBytes; }
    std::size_t untickedSkipped() const { return m_untickedSkipped; }
    const std::vector<std::string> &skippedTitles() const { return m_skippedTitles; }

    bool isTicked(const std::string &path) const { return m_ticked.contains(path); }
    bool wasExcluded(const std::string &path) const;
    // Something is unticked besides the categories left out this time.
    bool hasUnticked() const { return tickedCount() + m_untickedSkipped < m_totalCount; }

    void setTicked(const std::string &path, bool on);
    void toggle(const std::string &path) { setTicked(path, !isTicked(path)); }
    void setGroup(const Group &group, bool on);
    void setSection(const Section &section, bool on);
    State state(const Group &group) const;
    State state(const Section &section) const;

    // The ticked findings in display order.
    std::vector<std::string> tickedPaths() const;
    Changes changes() const;
    PrimaryAction primaryAction() const;

    bool operator==(const CleanReview &) const = default;

private:
    struct Entry
    {
        std::uint64_t bytes = 0;
        bool wasExcluded = false;
        std::size_t section = 0;
        std::size_t group = 0;
        bool operator==(const Entry &) const = default;
    };

    std::vector<Section> m_sections;
    std::size_t m_totalCount = 0;
    std::uint64_t m_tickedBytes = 0;
    std::set<std::string> m_ticked;
    std::set<std::string> m_skippedAtOpen;
    std::size_t m_untickedSkipped = 0;
    std::map<std::string, Entry> m_entries;
    std::map<std::string, std::size_t> m_groupIndex;
    std::vector<std::size_t> m_tickedInSection;
    std::vector<std::size_t> m_tickedInGroup;
    std::size_t m_tickedAtOpen = 0;
    std::vector<std::string> m_skippedTitles;
};

} // namespace sorvik
