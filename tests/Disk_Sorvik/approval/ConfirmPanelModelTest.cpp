// One approval panel's state: when an answer goes to the engine, what it says, and when the panel closes.

#include "tests/Disk_Sorvik/approval/ConfirmFixture.h"
#include "tests/support/ManualExecutor.h"

#include "Disk_Sorvik/approval/ConfirmPanelModel.h"
#include "shared/approvals/ApprovalAnswer.h"

#include <gtest/gtest.h>

using namespace sorvik;
using namespace sorvik::test;
using namespace std::chrono_literals;
using Kind = ConfirmPanelModel::Phase::Kind;
using Event = ApprovalConnection::Event;

namespace {

// Runs a model on a hand-driven clock and records what it does to the outside: each line it sends
// and each time it asks to be closed.
struct Panel
{
    // The default rows cover three starting states: ticked, not ticked, and fixed although its
    // ticked flag is false. Both tasks start ticked.
    explicit Panel(ApprovalRequest asked = request({ row("a", Tier::safe, 100, true), row("b", Tier::keep, 200, false),
                                                     row("c", Tier::safe, 300, false, true) },
                                                   { task("dns"), task("icons") }))
        : model(
              std::move(asked), askedBy("Codex"), executor, [this](std::string_view line) { lines.emplace_back(line); },
              [this] { ++closes; })
    { }

    // Lets the whole arming delay pass, since clicks before its end are ignored.
    void armed()
    {
        model.arm();
        executor.advance(ConfirmPanelModel::kArmDelay);
    }
    // Checks that the line ends with a newline and strips it before parsing. With no line at that
    // index, at() throws and the test fails; an unreadable line turns into a default answer for
    // the caller to compare.
    ApprovalAnswer answer(std::size_t i = 0) const
    {
        std::string line = lines.at(i);
        EXPECT_EQ(line.back(), '\n');
        line.pop_back();
        return ApprovalAnswer::fromLine(line).value_or(ApprovalAnswer {});
    }

    ManualExecutor executor;
    std::vector<std::string> lines;
    int closes = 0;
    // Declared last because its callbacks write to lines and closes and its timers run on
    // executor: those must exist before the model and outlive it.
    ConfirmPanelModel model;
};

} // namespace

TEST(ConfirmPanelModel, ButtonsWorkOnlyOnceArmed)
{
    Panel p;
    p.model.arm();
    // One millisecond short of the delay both buttons are still dead, and the clicks are dropped,
    // not queued: after arming, only the new click sends a line.
    p.executor.advance(ConfirmPanelModel::kArmDelay - 1ms);
    p.model.deleteTicked();
    p.model.decline();
    EXPECT_TRUE(p.lines.empty());
    EXPECT_EQ(p.closes, 0);
    EXPECT_EQ(p.model.phase().kind, Kind::asking);

    p.executor.advance(1ms);
    EXPECT_TRUE(p.model.isArmed());
    p.model.deleteTicked();
    EXPECT_EQ(p.lines.size(), 1u);
}

TEST(ConfirmPanelModel, DeleteSendsExactlyTheTickedRowsAndTasksOnce)
{
    Panel p;
    p.armed();
    // Rows 0 and 2 count as ticked at first. Switching row 1 on and row 0 off leaves 1 and 2, as
    // the fixed row ignores its toggle; of the two tasks, switching off "dns" leaves "icons".
    p.model.toggleRow(1); // the keep row, off at first
    p.model.toggleRow(0); // off again
    p.model.toggleRow(2); // fixed: stays ticked
    p.model.toggleTask("dns");
    p.model.deleteTicked();
    ASSERT_EQ(p.lines.size(), 1u);
    EXPECT_EQ(p.answer(), (ApprovalAnswer { true, { 1, 2 }, { "icons" } }));
    EXPECT_EQ(p.model.phase().kind, Kind::deleting);

    p.model.deleteTicked();
    p.model.decline();
    p.model.toggleRow(0);
    EXPECT_EQ(p.lines.size(), 1u) << "any click after the answer is ignored";
    EXPECT_FALSE(p.model.choice().isRowTicked(0)) << "ticks are frozen once sent";
}

TEST(ConfirmPanelModel, NothingTickedSendsNothing)
{
    Panel p(request({ row("a", Tier::safe, 100, true) }, { task("dns") }));
    p.armed();
    // The row and the task both start ticked, so both have to be cleared before the choice is
    // empty. The panel then keeps asking, so the person can still tick something or decline.
    p.model.toggleRow(0);
    p.model.setSection(ApprovalChoice::Section::tasks, false);
    p.model.deleteTicked();
    EXPECT_TRUE(p.lines.empty());
    EXPECT_EQ(p.model.phase().kind, Kind::asking);
}

TEST(ConfirmPanelModel, DeclineSendsTheDecliningLineAndClosesAtOnce)
{
    Panel p;
    p.armed();
    p.model.decline();
    ASSERT_EQ(p.lines.size(), 1u);
    // Compared as raw text, not parsed, which pins the exact line: a refusal carries no rows or
    // tasks. The close is counted without moving the clock, so it does not wait for any delay.
    EXPECT_EQ(p.lines[0], "{\"delete\":false,\"type\":\"answer\",\"v\":1}\n");
    EXPECT_EQ(p.closes, 1);
    // Clicks that were already on their way before the panel went.
    p.model.decline();
    p.model.deleteTicked();
    EXPECT_EQ(p.lines.size(), 1u);
}

TEST(ConfirmPanelModel, EngineEventsByPhase)
{
    // The values are the freed bytes, the items that stayed, the tasks that failed and whether the
    // request was declined. So { 1'500'000, 1, 2, false } reads "Freed 1.5 MB", 1 item stayed, 2
    // tasks failed.
    const ApprovalOutcome freed { 1'500'000, 1, 2, false };
    const ApprovalOutcome declined { 0, 0, 0, true };
    struct Case
    {
        const char *name;
        Kind phase;
        Event event;
        int closesAtOnce;
        std::optional<std::string> message; // then a close 3 s later
    };
    // A declined outcome closes the panel at once in each phase, while a result is shown first,
    // even if no button was pressed here. The engine's end depends on the phase: while asking
    // there is nothing left to answer, but after a delete the person is told that it stopped.
    const Case cases[] = {
        { "asking, engine gone", Kind::asking, Event::ended(), 1, std::nullopt },
        { "asking, declined", Kind::asking, Event::of(declined), 1, std::nullopt },
        { "asking, done", Kind::asking, Event::of(freed), 0, freed.summary() },
        { "deleting, engine gone", Kind::deleting, Event::ended(), 0, std::string(ConfirmPanelModel::kStoppedMessage) },
        { "deleting, declined", Kind::deleting, Event::of(declined), 1, std::nullopt },
        { "deleting, done", Kind::deleting, Event::of(freed), 0,
          "Freed 1.5 MB. 1 item stayed; the result says why. 2 tasks failed." },
        { "finished, declined", Kind::finished, Event::of(declined), 1, std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Panel p;
        p.armed();
        // The finished case passes through deleting too, so the model reaches each phase by the
        // steps it would take in use.
        if (c.phase != Kind::asking)
            p.model.deleteTicked();
        if (c.phase == Kind::finished)
            p.model.finish("earlier");
        p.model.handle(c.event);
        EXPECT_EQ(p.closes, c.closesAtOnce);
        if (!c.message)
            continue;
        EXPECT_EQ(p.model.phase(), ConfirmPanelModel::Phase::finished(*c.message));
        // The message must stay up for the full close delay: no close one millisecond before its
        // end, exactly one at its end.
        p.executor.advance(ConfirmPanelModel::kCloseDelay - 1ms);
        EXPECT_EQ(p.closes, 0);
        p.executor.advance(1ms);
        EXPECT_EQ(p.closes, 1);
    }
}

TEST(ConfirmPanelModel, EndAfterTheFinalMessageChangesNothing)
{
    Panel p;
    p.armed();
    p.model.deleteTicked();
    p.model.handle(Event::of({ 100, 0, 0, false }));
    // The end arrives 1 s into the 3 s close delay. Were it to restart the delay, the panel would
    // close at 4 s and the count after the next 2 s would still be 0; were it handled as in the
    // deleting phase, the result would be replaced by the stopped message.
    p.executor.advance(1s);
    p.model.handle(Event::ended());
    EXPECT_EQ(p.model.phase(), ConfirmPanelModel::Phase::finished("Freed 100 bytes."));
    p.executor.advance(2s);
    EXPECT_EQ(p.closes, 1) << "the panel still closes 3 s after the message appeared";
}

// An engine that never reports would leave the panel on top of everything: after a while it may be closed.
TEST(ConfirmPanelModel, SilentEngineLetsThePanelBeClosed)
{
    Panel p;
    p.armed();
    p.model.dismiss();
    EXPECT_EQ(p.closes, 0) << "nothing to dismiss while asking";
    p.model.deleteTicked();
    // The overdue delay runs from the sent answer. Until it has passed in full, dismiss() does
    // nothing, so the panel cannot vanish while the engine may still report.
    p.executor.advance(ConfirmPanelModel::kOverdueDelay - 1ms);
    EXPECT_FALSE(p.model.isOverdue());
    p.model.dismiss();
    EXPECT_EQ(p.closes, 0);
    p.executor.advance(1ms);
    EXPECT_TRUE(p.model.isOverdue());
    p.model.dismiss();
    EXPECT_EQ(p.closes, 1);

    Panel reported;
    reported.armed();
    reported.model.deleteTicked();
    reported.model.handle(Event::of({ 100, 0, 0, false }));
    // The report came before the delay was over, so letting the whole delay pass must not set the
    // flag afterwards.
    reported.executor.advance(ConfirmPanelModel::kOverdueDelay);
    EXPECT_FALSE(reported.model.isOverdue()) << "an engine that reported is not overdue";
}

// The executor outlives the model here. The inner block destroys the model while its timers are
// still waiting; a timer left behind would later call into a destroyed object, so none may fire or
// remain pending.
TEST(ConfirmPanelModel, TimersDieWithThePanel)
{
    ManualExecutor executor;
    int closes = 0;
    {
        ConfirmPanelModel model(
            request({ row("a", Tier::safe, 1, true) }), askedBy("X"), executor, [](std::string_view) {},
            [&] { ++closes; });
        model.arm();
        model.finish("done");
    }
    executor.advance(ConfirmPanelModel::kCloseDelay);
    EXPECT_EQ(closes, 0);
    EXPECT_FALSE(executor.hasPendingTimers());
}
