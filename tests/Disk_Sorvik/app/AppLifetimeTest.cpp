// When closing the window or Quit ends the app: at once, or once a deleting job or an approval no longer
// holds it.

#include "tests/Disk_Sorvik/AppRig.h"

#include "Disk_Sorvik/app/AppLifetime.h"
#include "SorvikKit/channel/JobCenter.h"

#include <gtest/gtest.h>

using namespace sorvik;
using Job = JobCenter::Job;

namespace {

// Members are built in the order written. lifetime is given jobs in its initialiser, so jobs has
// to be declared above it, and it is also destroyed after it.
struct Lifetime
{
    Lifetime()
    {
        QObject::connect(&lifetime, &AppLifetime::quitRequested, [this] { ++quits; });
    }

    JobCenter jobs;
    AppLifetime lifetime { jobs };
    int quits = 0;
};

} // namespace

TEST(AppLifetime, ClosingTheWindowQuitsUnlessADeletingJobRuns)
{
    struct Case
    {
        std::optional<Job> running;
        bool quitsAtOnce;
    };
    const Case cases[] = {
        { std::nullopt, true }, { Job::Scan, true },     { Job::Duplicates, true },
        { Job::Update, true },  { Job::Cleanup, false }, { Job::Maintenance, false },
    };
    for (const auto &c : cases) {
        // A case without a job has nothing to dereference, so -1 stands in the trace for it.
        SCOPED_TRACE(c.running ? int(*c.running) : -1);
        // Built anew for each case, so no running job or closed window carries over to the next
        // one.
        Lifetime t;
        if (c.running)
            t.jobs.tryStart(*c.running);
        t.lifetime.windowClosed();
        EXPECT_EQ(t.quits, c.quitsAtOnce ? 1 : 0);
        if (!c.quitsAtOnce) {
            // Only cases that name a job expect the quit to be held back, so running has a value
            // here.
            t.jobs.finish(*c.running);
            EXPECT_EQ(t.quits, 1) << "the app quits once the job that held it ends";
        }
    }
}

TEST(AppLifetime, ApprovalShownOrWaitingKeepsTheAppUntilItIsDone)
{
    Lifetime t;
    bool pending = true;
    // The lambda reads pending by reference each time it is asked, so the test can flip the flag
    // without setting a new callback.
    t.lifetime.setApprovalsPending([&] { return pending; });
    t.lifetime.windowClosed();
    EXPECT_EQ(t.quits, 0);
    pending = false;
    // Nothing signals that the flag changed, so the question has to be put again by hand. The end
    // of a job needs no such call.
    t.lifetime.reconsider();
    EXPECT_EQ(t.quits, 1);
}

TEST(AppLifetime, WindowShownAgainIsNotQuitUnderTheUser)
{
    Lifetime t;
    t.jobs.tryStart(Job::Cleanup);
    t.lifetime.windowClosed();
    // Has to come before the job ends: showing the window takes back the close that would
    // otherwise quit at finish().
    t.lifetime.windowShown();
    t.jobs.finish(Job::Cleanup);
    EXPECT_EQ(t.quits, 0);
}

TEST(AppLifetime, QuitDuringADeletionWaitsForItsEndWithTheWindowKept)
{
    Lifetime idle;
    EXPECT_TRUE(idle.lifetime.quitWhenFree()) << "nothing holds the app: it quits the way closing does";

    for (const Job job : { Job::Cleanup, Job::Maintenance }) {
        SCOPED_TRACE(int(job));
        Lifetime t;
        t.jobs.tryStart(job);
        EXPECT_FALSE(t.jobs.quitsAfterJob());
        EXPECT_FALSE(t.lifetime.quitWhenFree()) << "the window stays while the deletion runs";
        EXPECT_TRUE(t.jobs.quitsAfterJob()) << "the deletion's progress says the app quits with it";
        // Asking again while the job still runs must not let the quit through early.
        t.lifetime.reconsider();
        EXPECT_EQ(t.quits, 0);
        t.jobs.finish(job);
        EXPECT_EQ(t.quits, 1) << "the app quits once the deletion has ended";
    }

    // A later launch meanwhile means the user wants the app after all.
    Lifetime relaunched;
    relaunched.jobs.tryStart(Job::Cleanup);
    EXPECT_FALSE(relaunched.lifetime.quitWhenFree());
    // Withdraws the waiting quit and also clears what the job center reports, so the finish below
    // ends the job and nothing else.
    relaunched.lifetime.keepRunning();
    EXPECT_FALSE(relaunched.jobs.quitsAfterJob());
    relaunched.jobs.finish(Job::Cleanup);
    EXPECT_EQ(relaunched.quits, 0);
}

TEST(AppLifetime, ADeletionStartedFromAPageHoldsTheAppUntilTheEngineAnswers)
{
    test::AppRig rig;
    rig.startIdle();
    int quits = 0;
    AppLifetime lifetime { rig.model.jobs() };
    QObject::connect(&lifetime, &AppLifetime::quitRequested, [&] { ++quits; });
    // Scripted before load() asks for it, since the path toggled below has to be in the list by
    // then.
    rig.engine.script("large", test::engineLine("large.json"));
    rig.model.largeFiles().load(rig.model.scan().report(), rig.model.scan().scope());
    rig.run();
    rig.model.largeFiles().toggle("/home/ann/Videos/holiday-2023.mkv");

    ASSERT_TRUE(rig.model.largeFiles().deleteChecked());
    lifetime.windowClosed();
    // Nothing has answered the apply request yet, so the job is still running after this and the
    // closed window must wait.
    rig.run();
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(rig.model.cleanup().kind(), CleanupStore::Kind::large);

    // The deletion's end lets the app go (the rescan that follows holds nothing).
    rig.engine.answer(rig.engine.last("apply"), test::engineLine("apply.json"));
    rig.run();
    // At least one rather than exactly one: the test leaves open whether the signal comes again
    // while the rescan goes on.
    EXPECT_GE(quits, 1);
    EXPECT_EQ(rig.model.cleanup().state().is, CleanupState::Case::finished);
}
