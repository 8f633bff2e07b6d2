// The change store: the engine's history with its failures logged, and the monitor's minute file.

#include "tests/SorvikKit/EngineFixture.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ManualExecutor.h"
#include "tests/support/ScriptedEngine.h"

#include "SorvikKit/overview/ChangeStore.h"
#include "shared/core/Log.h"

#include <gtest/gtest.h>

using namespace sorvik;
using namespace std::chrono_literals;

namespace {

// The store runs on a manual executor against a scripted engine, so a request goes out and is
// answered only as far as a test drives it with run(). The minute file is the activity member,
// which the store reads through a callback, so a test changes the file by assigning to it.
class ChangeStoreTest : public ::testing::Test
{
protected:
    ChangeStoreTest()
    {
        // The sink is set for the whole process and captures this, so the destructor puts an empty
        // one back. Otherwise the next line logged after the test would be appended to a destroyed
        // vector.
        Log::setSink([this](LogLevel, std::string_view line) { logged.emplace_back(line); });
    }
    ~ChangeStoreTest() override { Log::setSink({}); }

    void run() { executor.runUntilIdle(); }

    test::ManualExecutor executor;
    test::ScriptedEngine engine { executor };
    test::FakeClock clock;
    std::optional<DiskActivity> activity;
    std::vector<std::string> logged;
    // Declared last because its initializer uses the engine, executor and clock above; it is also
    // destroyed before them.
    ChangeStore store { engine.client(), [this] { return activity; }, executor, clock };
};

bool mentions(const std::vector<std::string> &lines, const std::string &text)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string &l) { return l.find(text) != std::string::npos; });
}

} // namespace

TEST_F(ChangeStoreTest, AHistoryIsStampedWhenDecoded)
{
    engine.script("history", test::engineLine("history.json"));
    store.refresh();
    run();
    EXPECT_EQ(engine.last("history").args, std::vector<std::string> { "history" });
    ASSERT_TRUE(store.history());
    EXPECT_EQ(store.history()->writtenAt, clock.now());
    EXPECT_EQ(store.history()->volume.usedBytes, 18399555584u);
    EXPECT_EQ(store.history()->points->size(), 2u);
}

TEST_F(ChangeStoreTest, FailuresAreLoggedAndKeepTheLastHistory)
{
    engine.script("history", test::engineLine("history.json"));
    store.refresh();
    run();
    const auto kept = store.history();

    struct Case
    {
        std::function<void(test::ScriptedEngine &, test::ManualExecutor &)> answer;
        std::string logged;
    };
    const Case cases[] = {
        { [](auto &e, auto &) {
             // The results stay readable here; the status alone turns the answer into a failure.
             e.answer(e.last("history"), test::with(test::engineLine("history.json"), "/status", "partial"));
         },
          "The engine couldn't answer history." },
        { [](auto &, test::ManualExecutor &x) { x.advance(10s); },
          "Couldn't load the usage history: The engine did not answer history in time." },
        { [](auto &e, auto &) {
             // Only the fixed start of the logged line is compared, as the rest depends on how
             // decoding fails.
             e.answer(e.last("history"), test::with(test::engineLine("history.json"), "/results", 4));
         },
          "Couldn't load the usage history: " },
    };
    // From here on a request stays open until the case answers it or lets it time out.
    engine.hold("history");
    for (const auto &c : cases) {
        logged.clear();
        clock.advance(60s);
        store.refresh();
        run();
        c.answer(engine, executor);
        run();
        EXPECT_EQ(store.history(), kept);
        EXPECT_TRUE(mentions(logged, c.logged)) << c.logged;
    }
}

TEST_F(ChangeStoreTest, MinutesComeFromAFreshFileOnly)
{
    const SystemTime lastMinute(1'800'000'000s);
    DiskActivity file;
    file.lastMinute = lastMinute;
    // One value per minute, the last one belonging to lastMinute: 5 is two minutes earlier, the
    // middle minute has no value and yields no sample, and 7 is lastMinute itself.
    file.used = std::vector<std::optional<std::uint64_t>> { 5, std::nullopt, 7 };
    struct Case
    {
        std::optional<std::chrono::seconds> age; // none: no file
        std::vector<UsedSample> minutes;
    };
    const std::vector<UsedSample> samples { { lastMinute - 120s, 5 }, { lastMinute, 7 } };
    // The limit is inclusive: a file 180 s old still counts, one second more and there are no
    // minutes.
    const Case cases[] = {
        { 180s, samples },
        { -30s, samples }, // written "in the future" counts as fresh
        { 181s, {} },
        { std::nullopt, {} },
    };
    for (const auto &c : cases) {
        file.updatedAt = lastMinute;
        activity = c.age ? std::optional(file) : std::nullopt;
        store.refreshMinutes(lastMinute + c.age.value_or(0s));
        EXPECT_EQ(store.minutes(), c.minutes);
    }
    // A stale or absent file is an ordinary state, so it leaves no line in the log.
    EXPECT_TRUE(logged.empty());
}
