/*
 * Turns approval requests into tick choices and checks the states, sums, texts and answer lines
 * that come out. A test builds a request from the small helpers below, hands it to a choice,
 * changes ticks by section, row or task, and reads the result back. Rows are addressed by their
 * position in the request and tasks by their id. A row starts from its own ticked flag, a task
 * starts ticked, and each later check depends on the toggles made before it in the same test.
 */
#include "SorvikKit/approvals/ApprovalChoice.h"

#include <gtest/gtest.h>

using namespace sorvik;
using Section = ApprovalChoice::Section;
using State = CleanReview::State;
using Tier = ApprovalRequest::Tier;

namespace {

// The size also ends the path, so rows of equal size share a path and only their position tells
// them apart. Tests that need to know which rows were counted pass different sizes.
ApprovalRequest::Row row(Tier tier, std::uint64_t bytes, bool ticked = true, bool fixed = false)
{
    return { "/p/" + std::to_string(bytes), tier, "item", {}, {}, {}, {}, bytes, ticked, fixed };
}

ApprovalRequest::Task task(std::string id)
{
    return { std::move(id), "Task", "fixes", {}, false };
}

ApprovalRequest request(std::vector<ApprovalRequest::Row> rows, std::vector<std::string> taskIds = {})
{
    ApprovalRequest r;
    r.command = "clean";
    r.rows = std::move(rows);
    for (auto &id : taskIds)
        r.tasks.push_back(task(std::move(id)));
    return r;
}

// Grouped counts and sizes in plain bytes, so each expected text shows what went into it.
const NumberTexts kTexts { [](std::uint64_t n) {
                              std::string digits = std::to_string(n);
                              // Walks left from the end, so an inserted comma never shifts a place
                              // still to come: 1234 gives i = 1 and "1,234", while 999 gives i = 0
                              // and no comma. The cast to int matters for one or two digits, where
                              // the unsigned size minus 3 would wrap round instead of going
                              // negative.
                              for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
                                  digits.insert(static_cast<std::size_t>(i), ",");
                              return digits;
                          },
                           [](std::uint64_t n) {
                               // Sizes are left ungrouped, unlike counts, so a text with "1234 B"
                               // shows that it went through this function and not the one above.
                               return std::to_string(n) + " B";
                           } };

} // namespace

TEST(ApprovalChoice, SectionTitlesNotesAndRawValues)
{
    const struct
    {
        Section section;
        const char *raw;
        const char *title;
        std::optional<std::string_view> note;
    } cases[] = {
        { Section::safe, "safe", "Safe to delete", {} },
        { Section::review, "review", "Sorvik suggests a look",
          "These don't always come back on their own; each says what happens after." },
        { Section::ownFile, "ownFile", "Your files", {} },
        { Section::leftover, "leftover", "Left by removed apps", {} },
        { Section::trash, "trash", "In the Trash", {} },
        { Section::app, "app", "App and its data", {} },
        { Section::tasks, "tasks", "Maintenance", {} },
        { Section::keep, "keep", "Sorvik would keep",
          "Sorvik recommends keeping these. Tick one only if you're sure you don't need it." },
    };
    // Collects the sections in table order, so the order of the entries above is part of the test
    // and has to match kAllSections.
    std::vector<Section> order;
    for (const auto &c : cases) {
        EXPECT_EQ(ApprovalChoice::rawValue(c.section), c.raw);
        EXPECT_EQ(ApprovalChoice::sectionFromRaw(c.raw), c.section);
        EXPECT_EQ(ApprovalChoice::title(c.section), c.title);
        EXPECT_EQ(ApprovalChoice::note(c.section), c.note);
        order.push_back(c.section);
    }
    EXPECT_EQ(std::vector<Section>(ApprovalChoice::kAllSections.begin(), ApprovalChoice::kAllSections.end()), order);
    // Raw values are matched by exact spelling; an unknown one gives no section rather than a
    // default.
    EXPECT_EQ(ApprovalChoice::sectionFromRaw("own_file"), std::nullopt);
}

TEST(ApprovalChoice, SectionsFollowSectionOrderNotArrival)
{
    const ApprovalChoice plain(request({ row(Tier::keep, 1), row(Tier::safe, 2) }));
    EXPECT_EQ(plain.sections(), (std::vector<Section> { Section::safe, Section::keep }));

    // The same rows with a task added: maintenance slots in before the keep section, which stays
    // last.
    const ApprovalChoice withTask(request({ row(Tier::keep, 1), row(Tier::safe, 2) }, { "t" }));
    EXPECT_EQ(withTask.sections(), (std::vector<Section> { Section::safe, Section::tasks, Section::keep }));

    // The sizes are different powers of two, so a sum reveals its rows. The app rows at positions
    // 0 and 5 give 1 + 32 = 33.
    const ApprovalChoice all(request({ row(Tier::app, 1), row(Tier::trash, 2), row(Tier::leftover, 4),
                                       row(Tier::ownFile, 8), row(Tier::review, 16), row(Tier::app, 32) }));
    EXPECT_EQ(
        all.sections(),
        (std::vector<Section> { Section::review, Section::ownFile, Section::leftover, Section::trash, Section::app }));
    EXPECT_EQ(all.rowIndices(Section::app), (std::vector<std::int64_t> { 0, 5 }));
    EXPECT_EQ(all.bytes(Section::app), 33u);
    EXPECT_TRUE(all.rowIndices(Section::tasks).empty());
    EXPECT_EQ(all.bytes(Section::safe), 0u);
    // A section without rows counts as on, not off, although its sum is 0.
    EXPECT_EQ(all.state(Section::safe), State::on);
}

TEST(ApprovalChoice, FixedRowsStayTicked)
{
    // The first row is fixed but arrives unticked, and the choice ticks it regardless. With the
    // second row unticked, the section starts out mixed.
    ApprovalChoice choice(request({ row(Tier::safe, 10, false, true), row(Tier::safe, 20, false, false) }, { "t" }));
    EXPECT_TRUE(choice.isRowTicked(0));
    EXPECT_FALSE(choice.isRowTicked(1));
    EXPECT_TRUE(choice.isTaskTicked("t"));
    EXPECT_EQ(choice.state(Section::safe), State::mixed);

    choice.toggleRow(0);
    // Switching the section off passes over the fixed row, so the state stays mixed instead of
    // becoming off.
    choice.set(Section::safe, false);
    EXPECT_TRUE(choice.isRowTicked(0));
    EXPECT_EQ(choice.state(Section::safe), State::mixed);
    choice.toggleTask("t");
    EXPECT_EQ(choice.answer(), "{\"delete\":true,\"rows\":[0],\"tasks\":[],\"type\":\"answer\",\"v\":1}\n");

    choice.set(Section::safe, true);
    EXPECT_EQ(choice.state(Section::safe), State::on);
    // Both rows are ticked by now: 10 + 20.
    EXPECT_EQ(choice.tickedBytes(), 30u);

    // A section of fixed rows only cannot be switched off.
    ApprovalChoice onlyFixed(request({ row(Tier::keep, 1, false, true) }));
    onlyFixed.set(Section::keep, false);
    EXPECT_EQ(onlyFixed.state(Section::keep), State::on);
}

TEST(ApprovalChoice, TickStates)
{
    ApprovalChoice choice(request({ row(Tier::review, 1, true), row(Tier::review, 2, false) }, { "a", "b" }));
    EXPECT_EQ(choice.state(Section::review), State::mixed);
    choice.toggleRow(0);
    EXPECT_EQ(choice.state(Section::review), State::off);
    choice.set(Section::review, true);
    EXPECT_EQ(choice.state(Section::review), State::on);

    EXPECT_EQ(choice.state(Section::tasks), State::on);
    choice.toggleTask("b");
    EXPECT_EQ(choice.state(Section::tasks), State::mixed);
    // Setting a section from a mixed state brings every tick in it to the same value: "a" goes off
    // and "b" stays off.
    choice.set(Section::tasks, false);
    EXPECT_EQ(choice.state(Section::tasks), State::off);
    EXPECT_FALSE(choice.isTaskTicked("a"));

    // Positions outside the rows change nothing.
    const ApprovalChoice before = choice;
    // Two rows make 0 and 1 the valid positions, so -1 and 2 are the nearest ones outside on
    // either side.
    for (const std::int64_t outside : { -1, 2, 1000 })
        choice.toggleRow(outside);
    EXPECT_EQ(choice, before);
}

TEST(ApprovalChoice, AnswerListsRowsAscendingAndTasksInRequestOrder)
{
    ApprovalChoice choice(
        request({ row(Tier::safe, 1, false), row(Tier::keep, 2, false), row(Tier::safe, 4, false) }, { "z", "a/b" }));
    // Tasks start ticked, so they are cleared first. The ticks then go on in reverse order, which
    // shows that the answer does not follow the order of clicking.
    choice.set(Section::tasks, false);
    choice.toggleRow(2);
    choice.toggleRow(0);
    choice.toggleTask("a/b");
    choice.toggleTask("z");
    EXPECT_EQ(choice.tickedRows(), (std::vector<std::int64_t> { 0, 2 }));
    // The slash in the task id is written as \/ in the JSON text, and a newline ends the line.
    EXPECT_EQ(choice.answer(),
              "{\"delete\":true,\"rows\":[0,2],\"tasks\":[\"z\",\"a\\/b\"],\"type\":\"answer\",\"v\":1}\n");

    ApprovalChoice nothing(request({ row(Tier::safe, 1, false) }));
    EXPECT_FALSE(nothing.hasSelection());
    // Approving with nothing ticked still says delete is true, with both lists empty.
    EXPECT_EQ(nothing.answer(), "{\"delete\":true,\"rows\":[],\"tasks\":[],\"type\":\"answer\",\"v\":1}\n");
}

TEST(ApprovalChoice, Headline)
{
    const auto rows = [](std::size_t n) {
        return std::vector<ApprovalRequest::Row>(n, row(Tier::safe, 1));
    };
    // With no rows but a task, the deletion half is dropped; with neither, the sentence falls back
    // to counting 0 items.
    const struct
    {
        std::size_t rows;
        std::vector<std::string> tasks;
        std::string sentence;
    } cases[] = {
        { 1, { "a", "b", "c" }, "X wants to delete 1 item and run 3 tasks" },
        { 1234, {}, "X wants to delete 1,234 items" },
        { 0, { "a" }, "X wants to run 1 task" },
        { 2, { "a" }, "X wants to delete 2 items and run 1 task" },
        // Nothing to tick (everything asked for stays): nothing is counted as going, and no task either.
        { 0, {}, "X wants to delete 0 items" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(ApprovalChoice(request(rows(c.rows), c.tasks)).sentence("X", kTexts), c.sentence);
}

TEST(ApprovalChoice, SubtitleAndButtonTitle)
{
    EXPECT_EQ(ApprovalChoice(request({}, { "t" })).subtitle(kTexts), std::nullopt);
    // The subtitle adds up rows whether ticked or not: both are unticked here, yet 1000 + 234 =
    // 1234 is shown.
    EXPECT_EQ(ApprovalChoice(request({ row(Tier::safe, 1000, false), row(Tier::keep, 234, false) })).subtitle(kTexts),
              "1234 B \u00b7 Deleted permanently. Nothing goes to the Trash.");

    // Counts and sizes appear only while a single kind is ticked. With nothing ticked the title is
    // a bare "Delete" if the request has rows and "Run" if it has only tasks.
    const struct
    {
        std::vector<bool> rowTicks;
        std::vector<std::string> tasks;
        std::size_t untickTasks;
        std::string title;
    } cases[] = {
        { { true, true, false }, {}, 0, "Delete 2 Items (3 B)" },
        { { true, false }, {}, 0, "Delete 1 Item (1 B)" },
        { { true }, { "t" }, 0, "Delete and Run" },
        { { false, false }, {}, 0, "Delete" },
        { { false }, { "t" }, 0, "Run 1 Task" },
        { {}, { "a", "b", "c" }, 0, "Run 3 Tasks" },
        { {}, { "a" }, 1, "Run" },
        { { false }, { "a" }, 1, "Delete" },
    };
    for (const auto &c : cases) {
        std::vector<ApprovalRequest::Row> rows;
        // Row i weighs 2 to the power i bytes, so the size in the title names the ticked rows: "3
        // B" is 1 + 2, the first two rows, without the third one's 4.
        for (std::size_t i = 0; i < c.rowTicks.size(); ++i)
            rows.push_back(row(Tier::safe, std::uint64_t { 1 } << i, c.rowTicks[i]));
        ApprovalChoice choice(request(rows, c.tasks));
        // Toggling unticks here because tasks start ticked. The count must not exceed the number
        // of tasks in the case.
        for (std::size_t i = 0; i < c.untickTasks; ++i)
            choice.toggleTask(c.tasks[i]);
        EXPECT_EQ(choice.primaryTitle(kTexts), c.title) << c.title;
    }
}

TEST(ApprovalChoice, SizeSumsSaturate)
{
    const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    // Plain unsigned addition would wrap round to 3 here; the sums have to stop at the largest
    // value instead.
    const ApprovalChoice choice(request({ row(Tier::safe, max - 1), row(Tier::safe, 5) }));
    EXPECT_EQ(choice.bytes(Section::safe), max);
    EXPECT_EQ(choice.tickedBytes(), max);
}
