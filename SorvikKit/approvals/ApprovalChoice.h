#pragma once
// The value behind one approval panel: the engine's request, the user's ticks, the sections and texts the
// panel shows for them, and the answer line. No threads or I/O; the panel replaces it on every change.

#include "SorvikKit/approvals/CleanReview.h"
#include "shared/approvals/ApprovalRequest.h"
#include "shared/text/NumberTexts.h"

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

class ApprovalChoice
{
public:
    // The panel's sections in the order they appear. keep is the last section although it is the third tier.
    enum class Section { safe, review, ownFile, leftover, trash, app, tasks, keep };
    static constexpr std::array<Section, 8> kAllSections { Section::safe,     Section::review, Section::ownFile,
                                                           Section::leftover, Section::trash,  Section::app,
                                                           Section::tasks,    Section::keep };

    static std::string_view rawValue(Section section);
    static std::optional<Section> sectionFromRaw(std::string_view raw);
    static std::string_view title(Section section);
    static std::optional<std::string_view> note(Section section);

    // Rows start ticked when the engine ticked or fixed them; every task starts ticked.
    explicit ApprovalChoice(ApprovalRequest request);

    const ApprovalRequest &request() const { return m_request; }

    // Sections with at least one row, and tasks when there are tasks, in section order.
    std::vector<Section> sections() const;
    // Positions, ascending, of the rows shown in section; none for tasks.
    std::vector<std::int64_t> rowIndices(Section section) const;
    // Size of all the section's rows, ticked or not.
    std::uint64_t bytes(Section section) const;
    CleanReview::State state(Section section) const;

    // A fixed row always counts as ticked.
    bool isRowTicked(std::int64_t row) const;
    bool isTaskTicked(const std::string &id) const;
    // Does nothing for a fixed row or a position outside the rows.
    void toggleRow(std::int64_t row);
    void toggleTask(const std::string &id);
    // Ticks or unticks every member of a section; fixed rows keep their tick.
    void set(Section section, bool on);

    // Ticked positions, ascending, fixed rows included.
    std::vector<std::int64_t> tickedRows() const;
    std::uint64_t tickedBytes() const;
    bool hasSelection() const;
    // Whether the user has anything to untick: a row that is not fixed, or a task.
    bool canUntick() const;

    // "<requester> wants to delete 3 items and run 1 task".
    std::string sentence(const std::string &requester, const NumberTexts &texts = {}) const;
    // Total size and the warning that nothing goes to the Trash; none without rows.
    std::optional<std::string> subtitle(const NumberTexts &texts = {}) const;
    // The delete button's title for the current ticks.
    std::string primaryTitle(const NumberTexts &texts = {}) const;
    // The approval line for the current ticks: rows ascending, tasks in request order.
    std::string answer() const;

    bool operator==(const ApprovalChoice &) const = default;

private:
    bool inRange(std::int64_t row) const;
    bool belongs(std::int64_t row, Section section) const;

    ApprovalRequest m_request;
    std::set<std::int64_t> m_ticked;
    std::set<std::string> m_tickedTasks;
};

} // namespace sorvik
