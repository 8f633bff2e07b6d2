/*
 * Follows maintenance tasks from the list the engine offers to the outcome of running them. The
 * first tests decode the task list, where the shape of each task's state object decides which
 * state type it becomes. The later ones decode the answer of a fix run and the raw output of a
 * one-shot run, which is checked for status and schema version before its results are used. Most
 * bad inputs are made by altering one field of a fixture.
 */
#include "SorvikKit/records/MaintenanceList.h"

#include "tests/SorvikKit/EngineFixture.h"
#include "tests/SorvikKit/EnglishFormat.h"

#include <gtest/gtest.h>

using namespace sorvik;

using sorvik::test::engineLine;
using sorvik::test::engineResults;
using sorvik::test::kEnglish;
using sorvik::test::with;
using sorvik::test::without;

using Task = MaintenanceTask;

TEST(MaintenanceList, DecodesTheTaskList)
{
    const auto list = json::decode<MaintenanceList>(engineResults("maintain.json"));
    ASSERT_EQ(list.tasks.size(), 5u);
    const auto &dns = list.tasks[0];
    EXPECT_TRUE(dns.admin);
    // The expected value is wrapped in Task::State so that both the chosen alternative and its
    // contents are compared.
    EXPECT_EQ(dns.state, Task::State(Task::None {}));
    EXPECT_EQ(dns.lastRun->result, "done");
    EXPECT_EQ(dns.fixesSentence(), "Sites that moved load again.");
    EXPECT_EQ(dns.interruptsSentence(), "Name lookups for a moment.");
    EXPECT_FALSE(list.tasks[1].admin);
    EXPECT_EQ(list.tasks[1].state, Task::State(Task::Spotlight { true }));
    EXPECT_EQ(list.tasks[1].fixesSentence(), "Search finds new files again.");
    EXPECT_FALSE(list.tasks[1].interruptsSentence());
    EXPECT_EQ(list.tasks[2].state, Task::State(Task::None {}));
    EXPECT_EQ(list.tasks[2].interruptsSentence(), "The app menu and file manager windows.");
    EXPECT_EQ(list.tasks[3].state, Task::State(Task::Snapshots { 4210 }));
    EXPECT_EQ(list.tasks[3].lastRun->time().time_since_epoch(), std::chrono::seconds(1'763'164'800));
    EXPECT_EQ(list.tasks[4].state, Task::State(Task::None {}));

    Task three;
    // The parts are joined with commas and a last "and" that has no comma before it. The first
    // letter is raised and a full stop added, so the parts themselves can stay in lower case.
    three.interrupts = { "downloads", "music playback", "video calls" };
    EXPECT_EQ(three.interruptsSentence(), "Downloads, music playback and video calls.");
}

TEST(MaintenanceTask, StateIsChosenByTheFirstKnownKey)
{
    struct Case
    {
        const char *state;
        Task::State expected;
    };
    // When several known keys are present, a fixed order decides: index_bytes wins over count,
    // count over old_versions, on over indexing, and indexing over old_versions. The free_bytes
    // key selects nothing by itself. An object without a known key, or a null state, gives None.
    const Case cases[] = {
        { R"({"index_bytes":1000,"free_bytes":20,"count":3})", Task::Mail { 1000, 20 } },
        { R"({"count":3,"old_versions":2})", Task::Snapshots { 3 } },
        { R"({"on":true,"indexing":false})", Task::DsStore { true } },
        { R"({"indexing":false,"old_versions":4})", Task::Spotlight { false } },
        { R"({"old_versions":2})", Task::OldVersions { 2 } },
        { R"({"free_bytes":20,"size":1})", Task::None {} },
        { R"({})", Task::None {} },
        { "null", Task::None {} },
    };
    // One fixture task serves as the carrier, and only its state is swapped for each case.
    const auto task = engineResults("maintain.json")["tasks"][0];
    for (const auto &c : cases)
        EXPECT_EQ(json::decode<Task>(with(task, "/state", json::parse(c.state))).state, c.expected) << c.state;
    EXPECT_EQ(json::decode<Task>(without(task, "/state")).state, Task::State(Task::None {}));

    // Once a key has selected a state, its values must decode. A null count or a missing
    // free_bytes is an error and doesn't fall through to the next key or to None. A state that is
    // an array fails too.
    const char *failing[] = {
        R"({"index_bytes":1000})", R"({"count":null})", R"({"on":"yes"})", R"({"count":-1})", R"([])",
    };
    for (const char *state : failing)
        EXPECT_THROW(json::decode<Task>(with(task, "/state", json::parse(state))), json::DecodeError) << state;
}

TEST(MaintenanceList, DecodingFailuresAndFallbacks)
{
    const auto base = engineResults("maintain.json");
    // A null admin flag reads as false, while the fields removed below are required.
    EXPECT_FALSE(json::decode<MaintenanceList>(with(base, "/tasks/0/admin", nullptr)).tasks[0].admin);
    const json::Json failing[] = {
        without(base, "/tasks/0/interrupts"),
        without(base, "/tasks/0/restart"),
        without(base, "/tasks/0/optimize"),
        without(base, "/tasks/0/last_run/time_ms"),
        with(base, "/tasks/0/commands", "resolvectl"),
    };
    for (const auto &input : failing)
        EXPECT_THROW(json::decode<MaintenanceList>(input), json::DecodeError) << input.dump();
}

TEST(OptimizeResult, DecodesTheFixRunAnswer)
{
    const auto r = json::decode<OptimizeResult>(engineResults("optimize.json"));
    EXPECT_EQ(r.freedBytes, 182'000'000u);
    ASSERT_EQ(r.items.size(), 1u);
    EXPECT_EQ(r.items[0].rule, "thumbnails");
    ASSERT_EQ(r.tasks.size(), 2u);
    EXPECT_EQ(r.tasks[1].reason, "app_running");
    EXPECT_TRUE(r.waitsForRestart("fonts"));
    EXPECT_FALSE(r.waitsForRestart("dns"));
    ASSERT_TRUE(r.fixes);
    // The change is written with the formatter passed in, here with English digit grouping. The
    // second fix has no change to show, so the result is empty.
    EXPECT_EQ(r.fixes->at(0).change(kEnglish), "4,210 \u2192 0");
    EXPECT_FALSE(r.fixes->at(1).change());
    // The fixes may be absent from an answer, but the restart list may not.
    EXPECT_FALSE(json::decode<OptimizeResult>(without(engineResults("optimize.json"), "/fixes")).fixes);
    EXPECT_THROW(json::decode<OptimizeResult>(without(engineResults("optimize.json"), "/restart")), json::DecodeError);

    using R = TaskOutcome::Result;
    // The restart flag alters the text only for a task that is done. A result of other is shown as
    // a failure, so an outcome the code doesn't know never looks like success.
    EXPECT_EQ(TaskOutcome::resultText(R::done, false), "Done");
    EXPECT_EQ(TaskOutcome::resultText(R::done, true), "Done, finishes when you restart");
    EXPECT_EQ(TaskOutcome::resultText(R::unchanged, true), "Already fine");
    EXPECT_EQ(TaskOutcome::resultText(R::skipped, false), "Skipped");
    EXPECT_EQ(TaskOutcome::resultText(R::failed, false), "Failed");
    EXPECT_EQ(TaskOutcome::resultText(R::other, false), "Failed");
}

TEST(MaintenanceRun, FromTheEnginesOneShotOutput)
{
    const auto line = engineLine("maintain-run.json");
    // The function takes the output as text, and the newline at the end of the line does no harm.
    const auto run = MaintenanceRun::fromEngineOutput(line.dump() + "\n");
    ASSERT_TRUE(run);
    EXPECT_EQ(run->tasks,
              (std::vector<TaskOutcome> {
                  { "dns", TaskOutcome::Result::done, std::nullopt, "Flushed the resolver cache" } }));
    EXPECT_TRUE(run->restart.empty());

    struct Case
    {
        const char *what;
        json::Json output;
        bool yieldsRun;
    };
    // Partial, failed and cancelled runs still yield their outcomes, and an unknown status is
    // handled like a failed one. Complete and not_found yield nothing. The schema version may be
    // missing, but a version of 4 or 6 is refused. Results that can't be decoded also yield no
    // run.
    const Case cases[] = {
        { "partial", with(line, "/status", "partial"), true },
        { "failed", with(line, "/status", "failed"), true },
        { "cancelled", with(line, "/status", "cancelled"), true },
        { "unknown status reads as failed", with(line, "/status", "weird"), true },
        { "no schema version", without(line, "/schema_version"), true },
        { "complete", with(line, "/status", "complete"), false },
        { "not found", with(line, "/status", "not_found"), false },
        { "schema 6", with(line, "/schema_version", 6), false },
        { "schema 4", with(line, "/schema_version", 4), false },
        { "status not a string", with(line, "/status", 1), false },
        { "no results", without(line, "/results"), false },
        { "outcome without id", without(line, "/results/tasks/0/id"), false },
    };
    for (const auto &c : cases)
        EXPECT_EQ(MaintenanceRun::fromEngineOutput(c.output.dump()).has_value(), c.yieldsRun) << c.what;
    // Output that isn't JSON gives an empty result instead of an exception, so callers can pass on
    // whatever the engine printed.
    EXPECT_FALSE(MaintenanceRun::fromEngineOutput(""));
    EXPECT_FALSE(MaintenanceRun::fromEngineOutput("sorvik: permission denied\n"));
}
