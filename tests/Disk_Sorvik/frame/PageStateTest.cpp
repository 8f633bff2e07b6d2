// Which state fills a page, for every combination of engine, scan and page that decides it, and where
// each page's own rules move its states in the order.

#include "Disk_Sorvik/frame/PageState.h"

#include <gtest/gtest.h>

using namespace sorvik;

namespace {

// "list" is what the page asks for in the ordinary way; "early" is what a rule puts in front, so
// the result shows which of the two paths was taken.
enum class Own { list, early };
using State = PageState<Own>;

// The sentences of the stopped engine and the failed scan differ, so a message taken from the
// wrong source shows up in the comparison.
const EngineStore::State stopped = EngineStore::State::stopped("The engine quit.");
const EngineStore::State ready = EngineStore::State::ready();
const ScanJob scanning = ScanJob::scanning();
const ScanJob failed = ScanJob::failed("The disk went away.");
const ScanJob idle = ScanJob::idle();

struct Case
{
    const char *what;
    EngineStore::State engine;
    // Three values decide: the scan's job, whether there is a report, and whether the saved scan
    // was asked for yet. { idle, false, false } is therefore still loading, while { idle, false,
    // true } has no scan.
    PageScan scan;
    // Empty braces leave the usual order; a page names just the rules it changes.
    PageRules<Own> rules;
    State expected;
};

// The two rules differ in how far forward they move the page's state: overScan goes ahead of a
// running first scan, overNoScan stays behind a running or failed one.
const PageRules<Own> overScan { .overScan = Own::early };
const PageRules<Own> overNoScan { .overNoScan = Own::early };
const PageRules<Own> failedAlways { .failed = FailedScan::always };
// Turns both usual answers round: a rescan hides the report it will replace, and a failure is not
// shown, even when there is no report to fall back on.
const PageRules<Own> scanFirst { .scanningOverReport = true, .failed = FailedScan::never };

} // namespace

TEST(PageState, TheFirstRuleThatHoldsDecides)
{
    const State stoppedState { PageKind::engineStopped, {}, "The engine quit." };
    const State scanningState { PageKind::scanning, {}, {} };
    const State failedState { PageKind::scanFailed, {}, "The disk went away." };
    const State noScan { PageKind::noScan, {}, {} };
    const State loading { PageKind::loading, {}, {} };
    // Read a case as engine, scan, rules and result. For "a rescan failed over a report" the
    // engine is ready, so it does not decide; the scan failed, but there is a report and no rule
    // says otherwise, so the page keeps its list. With failedAlways the same scan gives the failed
    // state and its message instead.
    const Case cases[] = {
        // The usual order.
        { "a stopped engine outranks everything", stopped, { scanning, false, true }, {}, stoppedState },
        { "a stopped engine over a report", stopped, { idle, true, true }, {}, stoppedState },
        { "the starting engine does not stop the page",
          EngineStore::State::starting(),
          { idle, true, true },
          {},
          State::ofOwn(Own::list) },
        { "the restarting engine does not stop the page",
          EngineStore::State::restarting(),
          { scanning, false, true },
          {},
          scanningState },
        { "a first scan runs", ready, { scanning, false, false }, {}, scanningState },
        { "a rescan leaves the report to the page", ready, { scanning, true, true }, {}, State::ofOwn(Own::list) },
        { "a first scan failed", ready, { failed, false, true }, {}, failedState },
        { "a rescan failed over a report", ready, { failed, true, true }, {}, State::ofOwn(Own::list) },
        { "no report once the saved scan was asked for", ready, { idle, false, true }, {}, noScan },
        { "a stopped first scan is no scan", ready, { ScanJob::stopped({}), false, true }, {}, noScan },
        { "no report before the saved scan was asked for", ready, { idle, false, false }, {}, loading },
        { "a report is the page's", ready, { idle, true, true }, {}, State::ofOwn(Own::list) },

        // A failed scan that replaces a report too.
        { "failed over a report", ready, { failed, true, true }, failedAlways, failedState },
        { "failed without a report", ready, { failed, false, true }, failedAlways, failedState },
        { "still below a stopped engine", stopped, { failed, true, true }, failedAlways, stoppedState },

        // The page's state before the scan's.
        { "over a running first scan", ready, { scanning, false, false }, overScan, State::ofOwn(Own::early) },
        { "over a missing report", ready, { idle, false, true }, overScan, State::ofOwn(Own::early) },
        { "never over a stopped engine", stopped, { idle, true, true }, overScan, stoppedState },

        // The page's state before the missing report only.
        { "below a running first scan", ready, { scanning, false, true }, overNoScan, scanningState },
        { "below a failed first scan", ready, { failed, false, true }, overNoScan, failedState },
        { "over a missing report", ready, { idle, false, true }, overNoScan, State::ofOwn(Own::early) },
        { "over a still loading scan", ready, { idle, false, false }, overNoScan, State::ofOwn(Own::early) },
        { "over the page's own", ready, { idle, true, true }, overNoScan, State::ofOwn(Own::early) },

        // A running scan over a report, a failed one never.
        { "a rescan fills the page", ready, { scanning, true, true }, scanFirst, scanningState },
        { "a failed first scan is no scan", ready, { failed, false, true }, scanFirst, noScan },
        { "a failed rescan leaves the report", ready, { failed, true, true }, scanFirst, State::ofOwn(Own::list) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const State decided = State::decide(c.engine, c.scan, Own::list, c.rules);
        // The three parts are compared one by one, so a failure tells whether the kind, the page's
        // own state or the sentence is wrong.
        EXPECT_EQ(decided.kind, c.expected.kind);
        EXPECT_EQ(decided.own, c.expected.own);
        EXPECT_EQ(decided.message, c.expected.message);
    }
}

TEST(PageState, APageThatDoesNotFollowTheScanOnlyStopsWithTheEngine)
{
    // The overload without a scan serves pages whose contents do not come from one. There is no
    // loading or missing report to wait for, so a starting engine already leaves the page its own
    // state.
    EXPECT_EQ(State::decide(stopped, Own::list), (State { PageKind::engineStopped, {}, "The engine quit." }));
    for (const auto &engine :
         { EngineStore::State::starting(), EngineStore::State::restarting(), EngineStore::State::ready() })
        EXPECT_EQ(State::decide(engine, Own::list), State::ofOwn(Own::list));
}
