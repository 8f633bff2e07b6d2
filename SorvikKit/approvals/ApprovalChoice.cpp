/*
 * Turns an approval request and the user's ticks into the panel's sections and texts and the
 * answer line. The request is not changed after construction; only two sets change, one holding
 * row positions and the other task ids. Sections are not stored but worked out on each call from a
 * row's tier, while tasks form a section of their own that has no rows. The ticked size, the
 * button title and the answer all read the rows through tickedRows, so they agree on which rows
 * go.
 */
#include "SorvikKit/approvals/ApprovalChoice.h"

#include <algorithm>

#include "shared/approvals/ApprovalMessage.h"
#include "shared/core/SaturatingSum.h"
#include "shared/text/CountText.h"

#include <limits>

namespace sorvik {
namespace {

using Tier = ApprovalRequest::Tier;
using Section = ApprovalChoice::Section;

// The texts are views of string literals, so what rawValue, title and note hand out stays valid
// for the whole run.
struct SectionInfo
{
    Section section;
    std::string_view raw;
    std::string_view title;
    std::string_view note;
};

// Entries are found by their section or raw value, not by position; the panel's order comes from
// kAllSections. An empty note means the section has none.
constexpr std::array<SectionInfo, 8> kSections { {
    { Section::safe, "safe", "Safe to delete", "" },
    { Section::review, "review", "Sorvik suggests a look",
      "These don't always come back on their own; each says what happens after." },
    { Section::ownFile, "ownFile", "Your files", "" },
    { Section::leftover, "leftover", "Left by removed apps", "" },
    { Section::trash, "trash", "In the Trash", "" },
    { Section::app, "app", "App and its data", "" },
    { Section::tasks, "tasks", "Maintenance", "" },
    { Section::keep, "keep", "Sorvik would keep",
      "Sorvik recommends keeping these. Tick one only if you're sure you don't need it." },
} };

const SectionInfo &info(Section section)
{
    for (const auto &entry : kSections) {
        if (entry.section == section)
            return entry;
    }
    // Reached only by a value that is not one of the eight sections; it keeps the returned
    // reference valid.
    return kSections.front();
}

// No tier maps to tasks, because tasks are not rows. With no default label the compiler can warn
// when a new tier lacks a case.
Section sectionOf(Tier tier)
{
    switch (tier) {
    case Tier::safe:
        return Section::safe;
    case Tier::review:
        return Section::review;
    case Tier::keep:
        return Section::keep;
    case Tier::ownFile:
        return Section::ownFile;
    case Tier::leftover:
        return Section::leftover;
    case Tier::trash:
        return Section::trash;
    case Tier::app:
        return Section::app;
    }
    // A value outside the named tiers is shown under review, not among the rows called safe to
    // delete.
    return Section::review;
}

} // namespace

std::string_view ApprovalChoice::rawValue(Section section)
{
    return info(section).raw;
}

std::optional<Section> ApprovalChoice::sectionFromRaw(std::string_view raw)
{
    // Only an exact match counts; any other text, the empty one included, gives none.
    for (const auto &entry : kSections) {
        if (entry.raw == raw)
            return entry.section;
    }
    return std::nullopt;
}

std::string_view ApprovalChoice::title(Section section)
{
    return info(section).title;
}

std::optional<std::string_view> ApprovalChoice::note(Section section)
{
    const auto text = info(section).note;
    if (text.empty())
        return std::nullopt;
    return text;
}

ApprovalChoice::ApprovalChoice(ApprovalRequest request)
    : m_request(std::move(request))
{
    for (std::size_t i = 0; i < m_request.rows.size(); ++i) {
        if (m_request.rows[i].ticked || m_request.rows[i].fixed)
            m_ticked.insert(static_cast<std::int64_t>(i));
    }
    // Ticks are kept by id, so tasks with the same id would share one tick.
    for (const auto &task : m_request.tasks)
        m_tickedTasks.insert(task.id);
}

bool ApprovalChoice::inRange(std::int64_t row) const
{
    return row >= 0 && static_cast<std::uint64_t>(row) < m_request.rows.size();
}

// The row must be in range, since it is used as an index unchecked; rowIndices calls this only
// after inRange.
bool ApprovalChoice::belongs(std::int64_t row, Section section) const
{
    return section != Section::tasks && sectionOf(m_request.rows[static_cast<std::size_t>(row)].tier) == section;
}

std::vector<Section> ApprovalChoice::sections() const
{
    std::vector<Section> shown;
    for (const Section section : kAllSections) {
        const bool present = section == Section::tasks ? !m_request.tasks.empty() : !rowIndices(section).empty();
        if (present)
            shown.push_back(section);
    }
    return shown;
}

std::vector<std::int64_t> ApprovalChoice::rowIndices(Section section) const
{
    std::vector<std::int64_t> rows;
    for (std::int64_t i = 0; inRange(i); ++i) {
        if (belongs(i, section))
            rows.push_back(i);
    }
    return rows;
}

std::uint64_t ApprovalChoice::bytes(Section section) const
{
    std::uint64_t total = 0;
    for (const auto row : rowIndices(section))
        total = saturatingAdd(total, m_request.rows[static_cast<std::size_t>(row)].allocatedBytes);
    return total;
}

CleanReview::State ApprovalChoice::state(Section section) const
{
    std::size_t members = 0;
    std::size_t ticked = 0;
    if (section == Section::tasks) {
        for (const auto &task : m_request.tasks) {
            ++members;
            ticked += isTaskTicked(task.id) ? 1 : 0;
        }
    } else {
        // rowIndices is empty for tasks, which is why they are counted in the branch above.
        for (const auto row : rowIndices(section)) {
            ++members;
            ticked += isRowTicked(row) ? 1 : 0;
        }
    }
    // Tested before the zero case, so a section without members reports on. With three rows of
    // which one is fixed and the others are unticked, 1 of 3 gives mixed: a section holding a
    // fixed row never reaches off.
    if (ticked == members)
        return CleanReview::State::on;
    return ticked == 0 ? CleanReview::State::off : CleanReview::State::mixed;
}

bool ApprovalChoice::isRowTicked(std::int64_t row) const
{
    // Fixed is read from the request, so the answer doesn't depend on the set. A position outside
    // the rows falls through to the set, which holds only valid positions, and gives false.
    if (inRange(row) && m_request.rows[static_cast<std::size_t>(row)].fixed)
        return true;
    return m_ticked.contains(row);
}

bool ApprovalChoice::isTaskTicked(const std::string &id) const
{
    return m_tickedTasks.contains(id);
}

void ApprovalChoice::toggleRow(std::int64_t row)
{
    if (!inRange(row) || m_request.rows[static_cast<std::size_t>(row)].fixed)
        return;
    // erase returns how many entries it removed: 1 means the row was ticked and now isn't, 0 means
    // it wasn't and has to be added.
    if (!m_ticked.erase(row))
        m_ticked.insert(row);
}

// Pass an id from the request: the set takes it as it comes, and hasSelection and primaryTitle go
// by the set alone.
void ApprovalChoice::toggleTask(const std::string &id)
{
    if (!m_tickedTasks.erase(id))
        m_tickedTasks.insert(id);
}

void ApprovalChoice::set(Section section, bool on)
{
    if (section == Section::tasks) {
        m_tickedTasks.clear();
        if (on) {
            for (const auto &task : m_request.tasks)
                m_tickedTasks.insert(task.id);
        }
        return;
    }
    for (const auto row : rowIndices(section)) {
        if (m_request.rows[static_cast<std::size_t>(row)].fixed)
            continue;
        if (on)
            m_ticked.insert(row);
        else
            m_ticked.erase(row);
    }
}

std::vector<std::int64_t> ApprovalChoice::tickedRows() const
{
    std::vector<std::int64_t> rows;
    // Walking positions rather than the set gives ascending order and lets isRowTicked add the
    // fixed rows.
    for (std::int64_t i = 0; inRange(i); ++i) {
        if (isRowTicked(i))
            rows.push_back(i);
    }
    return rows;
}

std::uint64_t ApprovalChoice::tickedBytes() const
{
    std::uint64_t total = 0;
    for (const auto row : tickedRows())
        total = saturatingAdd(total, m_request.rows[static_cast<std::size_t>(row)].allocatedBytes);
    return total;
}

bool ApprovalChoice::hasSelection() const
{
    // One fixed row is enough to keep this true whatever the user unticks.
    return !tickedRows().empty() || !m_tickedTasks.empty();
}

// Counts the whole request, not the ticks, so the sentence stays the same while the user changes
// the selection.
std::string ApprovalChoice::sentence(const std::string &requester, const NumberTexts &texts) const
{
    const std::size_t rows = m_request.rows.size();
    const std::size_t tasks = m_request.tasks.size();
    std::string deleteClause;
    if (rows > 0)
        deleteClause = "delete " + texts.number(rows) + " " + std::string(CountText::noun(rows, "item", "items"));
    const std::string runClause =
        "run " + std::to_string(tasks) + " " + std::string(CountText::noun(tasks, "task", "tasks"));

    std::string text = requester + " wants to ";
    if (!deleteClause.empty() && tasks > 0)
        return text + deleteClause + " and " + runClause;
    // With nothing to tick (every item asked for stays) the sentence counts what can go: nothing.
    if (deleteClause.empty() && tasks == 0)
        return text + "delete 0 items";
    // Exactly one of the two clauses applies here, as both and neither have returned above.
    // Without rows there must be tasks, so the run clause, built even for zero tasks, is used only
    // when there are some.
    return text + (deleteClause.empty() ? runClause : deleteClause);
}

bool ApprovalChoice::canUntick() const
{
    return !m_request.tasks.empty() ||
        std::any_of(m_request.rows.begin(), m_request.rows.end(), [](const auto &row) { return !row.fixed; });
}

std::optional<std::string> ApprovalChoice::subtitle(const NumberTexts &texts) const
{
    if (m_request.rows.empty())
        return std::nullopt;
    std::uint64_t total = 0;
    // Sums every row, ticked or not; the size that follows the ticks is the one in primaryTitle.
    for (const auto &row : m_request.rows)
        total = saturatingAdd(total, row.allocatedBytes);
    return texts.bytes(total) + " \u00b7 Deleted permanently. Nothing goes to the Trash.";
}

std::string ApprovalChoice::primaryTitle(const NumberTexts &texts) const
{
    const std::size_t rows = tickedRows().size();
    const std::size_t tasks = m_tickedTasks.size();
    if (rows > 0 && tasks > 0)
        return "Delete and Run";
    if (rows > 0)
        return "Delete " + texts.number(rows) + " " + std::string(CountText::noun(rows, "Item", "Items")) + " (" +
            texts.bytes(tickedBytes()) + ")";
    if (tasks > 0)
        return "Run " + std::to_string(tasks) + " " + std::string(CountText::noun(tasks, "Task", "Tasks"));
    // A request that only asked to delete what stays still asked to delete.
    const bool onlyTasks = m_request.rows.empty() && (m_request.stays.empty() || !m_request.tasks.empty());
    // Nothing is ticked here, so the request decides. No rows, one entry in stays and no tasks
    // gives Delete; add one unticked task and it gives Run.
    return onlyTasks ? "Run" : "Delete";
}

std::string ApprovalChoice::answer() const
{
    std::vector<std::string> tasks;
    // Goes through the request instead of the set, which sorts by id: tasks asked for as b then a
    // would otherwise be answered as a then b.
    for (const auto &task : m_request.tasks) {
        if (m_tickedTasks.contains(task.id))
            tasks.push_back(task.id);
    }
    return ApprovalMessage::answer(tickedRows(), tasks);
}

} // namespace sorvik
