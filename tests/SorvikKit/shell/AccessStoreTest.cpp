/*
 * Checks how the store learns whether the app has access, when it opens its sheet unasked, and
 * what it does once the user returns from granting access. A scripted engine supplies the answers
 * and a manual executor supplies the time, so nothing waits on a real clock. Settings live outside
 * the launch object, which lets a test start the app a second time with what the first launch
 * saved. Answers have to be queued before the operation that asks for them.
 */
#include "SorvikKit/shell/AccessStore.h"
#include "shared/settings/MemorySettingsStore.h"
#include "tests/support/ManualExecutor.h"
#include "tests/support/ScriptedEngine.h"

#include <gtest/gtest.h>

using namespace sorvik;
using namespace std::chrono_literals;

namespace {

json::Json access(const char *status)
{
    auto line = test::ScriptedEngine::line("access", "ok");
    line["results"] = { { "status", status } };
    return line;
}

// One launch of the app: an engine client on the test's executor, and the store over it.
struct Launch
{
    explicit Launch(MemorySettingsStore &defaults)
        : store(engine.client(), defaults, executor)
    {
        // The client is started and its startup work finished here, so each test begins with an
        // idle engine.
        engine.client().start(executor, {});
        executor.runUntilIdle();
    }

    // Runs a store operation to its completion.
    void await(const std::function<void(AccessStore::Done)> &operation)
    {
        bool done = false;
        operation([&] { done = true; });
        executor.runUntilIdle();
        // Reached only if the engine stayed silent. Moving the clock one second past the limit
        // lets the store's own timeout finish the operation.
        if (!done)
            executor.advance(AccessStore::kCheckTimeout + 1s);
        // A fatal assertion ends only this function, so the test that called it carries on with
        // its own checks.
        ASSERT_TRUE(done);
    }
    int accessRequests() const { return static_cast<int>(engine.count("access")); }
    void answer(const char *status) { engine.scriptOnce("access", access(status)); }

    // The order matters: members are built from top to bottom, and the engine needs the executor
    // while the store needs both. They are destroyed in reverse, so the store goes first.
    test::ManualExecutor executor;
    test::ScriptedEngine engine { executor };
    AccessStore store;
};

// A grant action that only counts; the app's restarts the engine.
struct GrantCounter
{
    int runs = 0;
    AccessStore::GrantAction action()
    {
        // The action keeps a pointer to the counter, which must therefore outlive it. It reports
        // completion at once, so the store can go on to its second check within the same await.
        return [this](AccessStore::Done finished) {
            ++runs;
            finished();
        };
    }
};

} // namespace

TEST(AccessStore, PresentsTheSheetByItselfOnlyOnce)
{
    MemorySettingsStore defaults;
    {
        Launch first(defaults);
        first.answer("not_granted");
        first.await([&](auto done) { first.store.refresh(done); });
        EXPECT_EQ(first.store.status(), AccessStatus::notGranted);
        EXPECT_TRUE(first.store.isSheetPresented());
        // This saved flag is all the second launch shares with the first, and it is what keeps the
        // sheet closed there although access is still missing.
        EXPECT_TRUE(defaults.boolean(AccessStore::kSheetShownKey));
        EXPECT_EQ(first.engine.sentArgs(), (std::vector<std::vector<std::string>> { { "access" } }));
    }
    Launch later(defaults);
    later.answer("not_granted");
    later.await([&](auto done) { later.store.refresh(done); });
    EXPECT_EQ(later.store.status(), AccessStatus::notGranted);
    EXPECT_FALSE(later.store.isSheetPresented());
}

TEST(AccessStore, NoSheetWithoutAClearNo)
{
    struct Case
    {
        const char *name;
        std::optional<const char *> answer; // none: the engine stays silent
        AccessStatus status;
    };
    const std::vector<Case> cases = {
        { "granted", "granted", AccessStatus::granted },
        { "unknown", "unknown", AccessStatus::unknown },
        { "a value this app does not know", "restricted", AccessStatus::unknown },
        { "no answer in time", std::nullopt, AccessStatus::unknown },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MemorySettingsStore defaults;
        Launch launch(defaults);
        if (c.answer)
            launch.answer(*c.answer);
        launch.await([&](auto done) { launch.store.refresh(done); });
        EXPECT_EQ(launch.store.status(), c.status);
        EXPECT_FALSE(launch.store.isSheetPresented());
        // The key must be absent, not merely false: an unclear answer does not use up the one
        // automatic showing.
        EXPECT_FALSE(defaults.value(AccessStore::kSheetShownKey));
    }
}

TEST(AccessStore, RecheckAfterTheUserCameBack)
{
    struct Case
    {
        const char *name;
        bool expectedGrant;
        std::vector<const char *> answers; // a check past these gets no answer
        int grantRuns;
        int requests;
        bool needsRelaunch;
    };
    // When a grant is expected, any first answer other than "granted" runs the grant action once
    // and asks again, even "unknown". If the second check does not show access either, whether
    // refused or timed out, a relaunch is needed. Without an expected grant there is one request
    // and no action.
    const std::vector<Case> cases = {
        { "access granted", true, { "granted" }, 0, 1, false },
        { "still no access", true, { "not_granted", "not_granted" }, 1, 2, true },
        { "second check unanswered", true, { "unknown" }, 1, 2, true },
        { "no grant asked for: only a check", false, { "not_granted" }, 0, 1, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MemorySettingsStore defaults;
        Launch launch(defaults);
        GrantCounter grant;
        if (c.expectedGrant)
            launch.store.expectGrant();
        for (const char *answer : c.answers)
            launch.answer(answer);
        launch.await([&](auto done) { launch.store.recheckWhenActive(grant.action(), done); });
        EXPECT_EQ(grant.runs, c.grantRuns);
        EXPECT_EQ(launch.accessRequests(), c.requests);
        EXPECT_EQ(launch.store.needsRelaunch(), c.needsRelaunch);
        // Waiting ends however the check turned out, and a recheck does not open the sheet even
        // after a plain "not_granted".
        EXPECT_FALSE(launch.store.isWaitingForGrant());
        EXPECT_FALSE(launch.store.isSheetPresented());
    }
}

TEST(AccessStore, OneGrantRequestOneRestartAndARelaunchUntilAccessShows)
{
    MemorySettingsStore defaults;
    Launch launch(defaults);
    GrantCounter grant;
    launch.store.expectGrant();
    // The first recheck uses two of these answers, one before and one after the grant action. It
    // also ends the wait, so the second recheck is a single check: three requests and one run in
    // all.
    for (int i = 0; i < 3; ++i)
        launch.answer("not_granted");
    launch.await([&](auto done) { launch.store.recheckWhenActive(grant.action(), done); });
    launch.await([&](auto done) { launch.store.recheckWhenActive(grant.action(), done); });
    EXPECT_EQ(grant.runs, 1);
    EXPECT_EQ(launch.accessRequests(), 3);
    EXPECT_TRUE(launch.store.needsRelaunch());

    // The need to relaunch lasts until a check reports access; an ordinary check is enough to
    // clear it.
    launch.answer("granted");
    launch.await([&](auto done) { launch.store.check(done); });
    EXPECT_FALSE(launch.store.needsRelaunch());
}
