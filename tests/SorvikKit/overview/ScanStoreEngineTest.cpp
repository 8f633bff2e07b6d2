// The scan store against the real engine on a small folder tree: a scan with its progress and report,
// a scan stopped half-way, and the saved report read back by a fresh store.

#include "tests/support/TempDir.h"

#include "SorvikKit/channel/StdioTransport.h"
#include "SorvikKit/overview/ScanStore.h"
#include "platform/QtExecutor.h"
#include "shared/settings/MemorySettingsStore.h"
#include "tests/support/TestPaths.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace sorvik;

namespace {

// Everything here is real: the engine runs as a process, the answers arrive through Qt's event
// loop and the time is the system's. Tests therefore wait for conditions with waitFor() and never
// count on a moment. The tree, the engine's data folder and the settings are new for each test.
class ScanStoreEngineTest : public ::testing::Test
{
protected:
    ScanStoreEngineTest()
    {
        for (int d = 0; d < 30; ++d) {
            const std::string folder = "tree/f" + std::to_string(d) + "/";
            tree.write(folder + "a.txt", std::string(5000, 'a'));
            tree.write(folder + "b.bin", std::string(20000, 'b'));
        }
        // Saved before any store exists, because the scope reaches a store through its settings.
        ScanScope::forFolder((tree / "tree").string()).save(settings);
    }

    // extra: more variables for the engine (its test switches).
    std::unique_ptr<EngineClient> makeClient(std::map<std::string, std::string> extra = {})
    {
        std::map<std::string, std::string> env { { "SORVIK_DATA_DIR", (tree / "data").string() } };
        // getenv returns null when the variable is unset, and a std::string can't be made from
        // null.
        if (const char *home = std::getenv("HOME"))
            env["HOME"] = home;
        // merge() takes over only names that are not there yet, so extra can add variables but
        // can't replace the data folder or HOME.
        env.merge(extra);
        // The environment is captured by value, since the client may call this factory after
        // makeClient() has returned.
        return std::make_unique<EngineClient>([env] {
            StdioTransport::Options options;
            options.environment = env;
            return std::make_unique<StdioTransport>(test::TestPaths::engine().string(),
                                                    std::vector<std::string> { "serve" }, options);
        });
    }

    // Runs the event loop until the condition holds; false after 20 s without it.
    bool waitFor(const std::function<bool()> &condition)
    {
        QElapsedTimer elapsed;
        elapsed.start();
        while (!condition()) {
            if (elapsed.elapsed() > 20'000)
                return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        return true;
    }

    // QCoreApplication keeps referring to argc and argv, so they are members declared before it.
    // The name is a writable array because argv takes char pointers, not constants.
    int argc = 1;
    char name[5] = "test";
    char *argv[2] = { name, nullptr };
    QCoreApplication app { argc, argv };
    QtExecutor main;
    SystemClock clock;
    test::TempDir tree;
    MemorySettingsStore settings;
};

} // namespace

TEST_F(ScanStoreEngineTest, ScanReportsProgressAndItsSavedReportLoadsLater)
{
    const auto client = makeClient();
    ScanStore store(*client, settings, main, clock);
    std::vector<ProgressEvent::Phase> phases;
    QObject::connect(&store.progress(), &ScanProgress::latestChanged, [&] {
        // The start of a scan clears the holder; that signal has no event and is skipped, so the
        // first phase noted is a real one.
        if (const auto &latest = store.progress().latest())
            phases.push_back(latest->phase);
    });

    store.scan();
    ASSERT_TRUE(waitFor([&] { return !store.job().is(ScanJob::Kind::scanning); }));
    EXPECT_EQ(store.job(), ScanJob::idle());
    ASSERT_TRUE(store.report());
    EXPECT_EQ(store.report()->scope.kind, "path");
    // 30 folders with 2 files each. Their contents add up to 30 × 25,000 = 750,000 bytes, which
    // serves as a lower bound because the allocated size depends on the file system.
    EXPECT_EQ(store.report()->metrics.filesSeen, 60u);
    EXPECT_GE(store.report()->metrics.allocatedBytes, 30u * 25000u);
    EXPECT_TRUE(store.jobs().isIdle());

    // Walking first, then summarizing and saving, and the last event stays.
    ASSERT_FALSE(phases.empty());
    EXPECT_EQ(phases.front(), ProgressEvent::Phase::Walking);
    const auto summarizing = std::find(phases.begin(), phases.end(), ProgressEvent::Phase::Summarizing);
    EXPECT_NE(summarizing, phases.end());
    // Searching from the first summarizing event proves the order, while other events may lie
    // between the two.
    EXPECT_NE(std::find(summarizing, phases.end(), ProgressEvent::Phase::Saving), phases.end());
    EXPECT_EQ(store.progress().latest()->phase, ProgressEvent::Phase::Saving);

    // It shares only the client and the settings with the first store, so an equal report must
    // have come back from the engine.
    ScanStore fresh(*client, settings, main, clock);
    fresh.loadSaved();
    ASSERT_TRUE(waitFor([&] { return fresh.hasLoaded(); }));
    EXPECT_EQ(fresh.report(), store.report());
    EXPECT_EQ(fresh.job(), ScanJob::idle());
}

TEST_F(ScanStoreEngineTest, AScanStoppedHalfWayEndsStoppedAndSavesNothing)
{
    // One walker thread taking 200 ms per folder: the walk needs six seconds.
    const auto client = makeClient({ { "SORVIK_TEST_FOLDER_DELAY_MS", "200" }, { "SORVIK_SCAN_THREADS", "1" } });
    ScanStore store(*client, settings, main, clock);
    store.scan();
    // The first event shows that the walk has begun; stopping earlier would not test a scan
    // stopped half-way.
    ASSERT_TRUE(waitFor([&] { return store.progress().latest().has_value(); }));
    store.stop();
    // stop() only asks. The job goes on scanning until the engine confirms, hence the second wait.
    ASSERT_TRUE(waitFor([&] { return !store.job().is(ScanJob::Kind::scanning); }));
    EXPECT_EQ(store.job().kind, ScanJob::Kind::stopped);
    EXPECT_TRUE(store.scanFinishedAt());
    EXPECT_TRUE(store.jobs().isIdle());
    EXPECT_FALSE(store.report());

    ScanStore fresh(*client, settings, main, clock);
    fresh.loadSaved();
    ASSERT_TRUE(waitFor([&] { return fresh.hasLoaded(); }));
    // Having no saved scan is a normal answer: the load counts as done and the job stays idle, not
    // failed.
    EXPECT_FALSE(fresh.report());
    EXPECT_EQ(fresh.job(), ScanJob::idle());
}
