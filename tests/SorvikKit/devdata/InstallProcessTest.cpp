// The engine's install runs: one at a time through the checked start, bounded in time and output; and the
// command-line model's states from the engine's answers, its changes, and the launch-time relink.

#include "tests/SorvikKit/EngineFixture.h"
#include "tests/support/EngineScript.h"
#include "tests/support/ManualExecutor.h"
#include "tests/support/TempDir.h"

#include "SorvikKit/devdata/CLIAndAgentsModel.h"
#include "SorvikKit/devdata/InstallProcess.h"
#include "shared/process/BuiltEngine.h"
#include "shared/settings/MemorySettingsStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

using namespace sorvik;
using namespace std::chrono_literals;
using Outcome = InstallProcess::Result::Outcome;
using Args = std::vector<std::string>;

namespace {

std::string readAll(const std::string &path)
{
    std::ifstream in(path);
    return { std::istreambuf_iterator<char>(in), {} };
}

// A fake engine that records its arguments, one run a line, and prints the file "answer".
struct FakeInstaller
{
    // The arguments are appended, so several runs leave their lines in the order they were
    // started. The answer is read at each run, which is why the constructor may write it after the
    // script exists.
    test::EngineScript engine { "echo \"$@\" >> @DIR@/args\ncat @DIR@/answer" };
    test::ManualExecutor executor;

    explicit FakeInstaller(const std::string &answer = test::engineLine("install.json").dump())
    {
        // The temporary stream closes at the end of this statement, so the answer is on disk
        // before a run can start.
        std::ofstream(engine.file("answer")) << answer;
    }
    std::string args() const { return readAll(engine.file("args")); }
};

// Runs a single check and gives back how it ended. An empty sha256 means the script's own hash,
// and another value stands for an engine that was changed.
Outcome runOnce(test::EngineScript &engine, OneShotRunner::Limits limits, std::string sha256 = {})
{
    test::ManualExecutor executor;
    InstallProcess installs(engine.command.executable, { sha256.empty() ? engine.command.rules.sha256 : sha256, false },
                            executor, limits);
    std::optional<InstallProcess::Result> result;
    installs.run(InstallProcess::fixed({ "--check" }), [&](InstallProcess::Result r) { result = std::move(r); });
    EXPECT_TRUE(test::waitUntil(executor, [&] { return result.has_value(); }));
    // A wait that ran out also returns notRun, which one caller expects, but the check above has
    // then already failed the test.
    return result ? result->outcome : Outcome::notRun;
}

// Answers the model's runs from a table instead of a process.
struct ScriptedRuns
{
    // Holds the argument lists in the order they were sent, without those of skipped runs.
    std::vector<Args> sent;
    std::vector<InstallProcess::Result> answers;

    InstallProcess::Run run()
    {
        // The run ends before this call returns, so tests with scripted runs need no executor. The
        // lambda keeps a pointer to this object, which must therefore outlive the model.
        return [this](InstallProcess::Arguments arguments, InstallProcess::Done done) {
            auto args = arguments();
            // A run without arguments is neither recorded nor given an answer, so the next real
            // run still gets the answer meant for it.
            if (!args)
                return done({ Outcome::skipped, {} });
            sent.push_back(*args);
            // The answer is copied and taken off the list before done is called, because done may
            // start the next run from inside: a change of the link is followed by a check. With no
            // answers left, a run gets a default Result.
            InstallProcess::Result answer = answers.empty() ? InstallProcess::Result {} : answers.front();
            if (!answers.empty())
                answers.erase(answers.begin());
            done(answer);
        };
    }
};

InstallProcess::Result answered(json::Json line)
{
    // The line is turned back into text, so the model has to parse it as it would a process's
    // output.
    return { Outcome::answered, line.dump() };
}

// Changes one field of a good answer, so a case differs from the linked state in that field alone.
json::Json installWith(const std::string &pointer, json::Json value)
{
    return test::with(test::engineLine("install.json"), pointer, std::move(value));
}

// Variables the engine reads, set for the runs of one test and put back afterwards, also when it fails.
class EnvironmentFor
{
public:
    using Values = std::map<std::string, std::optional<std::string>>;

    explicit EnvironmentFor(const Values &values)
    {
        for (const auto &[name, value] : values) {
            const char *now = std::getenv(name.c_str());
            // The old value is saved before it is overwritten. A variable that wasn't set is kept
            // as nullopt, so the destructor removes it again and doesn't leave it empty.
            m_saved[name] = now ? std::optional<std::string>(now) : std::nullopt;
            set(name, value);
        }
    }
    ~EnvironmentFor()
    {
        for (const auto &[name, value] : m_saved)
            set(name, value);
    }

private:
    static void set(const std::string &name, const std::optional<std::string> &value)
    {
        value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    }

    Values m_saved;
};

} // namespace

TEST(InstallProcess, RunsOneAtATimeThroughTheCheckedEngine)
{
    FakeInstaller fake;
    InstallProcess installs(fake.engine.command.executable, fake.engine.command.rules, fake.executor);
    std::vector<Outcome> ended;
    auto record = [&](InstallProcess::Result result) {
        ended.push_back(result.outcome);
    };
    installs.run(InstallProcess::fixed({ "--check" }), record);
    // This run has no arguments, so no process starts for it, yet it keeps its place: it counts as
    // waiting and its outcome comes second.
    installs.run([] { return std::optional<Args>(); }, record);
    installs.run(InstallProcess::fixed({ "--cli", "--remove" }), record);
    // The first run has already started and isn't counted; the other two wait for it.
    EXPECT_EQ(installs.waiting(), 2u);
    ASSERT_TRUE(test::waitUntil(fake.executor, [&] { return ended.size() == 3; }));
    EXPECT_EQ(ended, (std::vector<Outcome> { Outcome::answered, Outcome::skipped, Outcome::answered }));
    // Two lines for three runs show that the skipped one never reached the engine. InstallProcess
    // itself puts "install" in front and "--json" at the end.
    EXPECT_EQ(fake.args(), "install --check --json\ninstall --cli --remove --json\n");
}

TEST(InstallProcess, AChangedHangingOrFloodingEngineEndsWithoutAnAnswer)
{
    test::EngineScript hangs("while :; do sleep 1; done");
    // The script never ends by itself, so only the limit can finish this run. Short limits keep
    // the test quick.
    EXPECT_EQ(runOnce(hangs, { .timeout = 300ms, .killDelay = 300ms }), Outcome::timedOut);

    test::EngineScript floods("head -c 100000 /dev/zero");
    // The script writes 100000 bytes against a limit of 1000, so the run ends as too long and not
    // as an answer.
    EXPECT_EQ(runOnce(floods, { .maxOutputBytes = 1000 }), Outcome::tooLong);

    test::EngineScript other("echo '{}'");
    // The script would print valid JSON, but its hash doesn't match the one given, so the run ends
    // as notRun.
    EXPECT_EQ(runOnce(other, {}, std::string(64, '0')), Outcome::notRun);
}

TEST(CLIAndAgentsModel, ChecksAndReadsTheLinkAndTheAgents)
{
    FakeInstaller fake;
    InstallProcess installs(fake.engine.command.executable, fake.engine.command.rules, fake.executor);
    MemorySettingsStore settings;
    CLIAndAgentsModel model(installs.runner(), settings, "/usr/bin/disk-sorvik");
    model.load();
    // load returns while the engine is still running, so the state may only be read once busy has
    // gone false.
    EXPECT_TRUE(model.busy());
    ASSERT_TRUE(test::waitUntil(fake.executor, [&] { return !model.busy(); }));
    ASSERT_TRUE(model.hasLoaded());
    EXPECT_FALSE(model.lastError());
    ASSERT_TRUE(model.cli());
    EXPECT_TRUE(model.isLinked());
    // The fixture's answer has the link in place and its folder on the PATH, so no line for the
    // shell profile is needed.
    EXPECT_FALSE(model.needsPathLine());
    EXPECT_FALSE(model.agents().empty());
}

TEST(CLIAndAgentsModel, EveryAnswerGivesItsState)
{
    // A link that isn't there never asks for a path line; only a linked engine off the PATH does.
    // An error that comes with readable results keeps them, so "No room." is shown while the link
    // still counts as present. Output that was cut off for its length gets the same words as
    // output that can't be parsed.
    struct Case
    {
        InstallProcess::Result answer;
        std::optional<std::string> error;
        bool linked;
        bool pathLine;
    } cases[] {
        { answered(installWith("/results/cli/on_path", false)), std::nullopt, true, true },
        { answered(installWith("/results/cli/status", "conflict")), std::nullopt, false, false },
        { answered(installWith("/results/cli/status", "not_installed")), std::nullopt, false, false },
        { answered(test::with(installWith("/status", "error"), "/errors",
                              json::Json::array({ { { "code", "io" }, { "message", "No room." } } }))),
          "No room.", true, false },
        { { Outcome::answered, "not json" }, CLIAndAgentsModel::kCouldNotRead, false, false },
        { { Outcome::timedOut, {} }, CLIAndAgentsModel::kTookTooLong, false, false },
        { { Outcome::tooLong, {} }, CLIAndAgentsModel::kCouldNotRead, false, false },
        { { Outcome::notRun, {} }, CLIAndAgentsModel::kCouldNotRun, false, false },
    };
    for (const Case &c : cases) {
        ScriptedRuns runs { {}, { c.answer } };
        MemorySettingsStore settings;
        CLIAndAgentsModel model(runs.run(), settings, "/usr/bin/disk-sorvik");
        model.load();
        // A failed answer also counts as loaded, so the model doesn't stay in its first, unknown
        // state.
        EXPECT_TRUE(model.hasLoaded());
        EXPECT_FALSE(model.busy());
        EXPECT_EQ(model.lastError(), c.error) << c.answer.output;
        EXPECT_EQ(model.isLinked(), c.linked) << c.answer.output;
        EXPECT_EQ(model.needsPathLine(), c.pathLine) << c.answer.output;
    }
}

TEST(CLIAndAgentsModel, TheLinkChoiceIsKeptOnlyWhenTheChangeRan)
{
    ScriptedRuns runs { {},
                        { answered(test::engineLine("install.json")), answered(test::engineLine("install.json")) } };
    MemorySettingsStore settings;
    CLIAndAgentsModel model(runs.run(), settings, "/usr/bin/disk-sorvik");
    model.setLinked(true);
    // A change is followed by a check of its own, so each setLinked call uses up two answers.
    EXPECT_EQ(runs.sent, (std::vector<Args> { { "--cli" }, { "--check" } }));
    EXPECT_EQ(settings.value(CLIAndAgentsModel::kLinkPreferenceKey), PropertyValue(true));

    // The change fails to run, but the check after it succeeds.
    runs.answers = { { Outcome::notRun, {} }, answered(test::engineLine("install.json")) };
    model.setLinked(false);
    EXPECT_EQ(runs.sent.back(), Args { "--check" });
    EXPECT_EQ(runs.sent[2], (Args { "--cli", "--remove" }));
    // The removal never happened, so the stored yes has to stay; otherwise the setting would
    // contradict the link that is still there.
    EXPECT_EQ(settings.value(CLIAndAgentsModel::kLinkPreferenceKey), PropertyValue(true)) << "the change never ran";
    // The good check that follows must not wipe out the error of the change, or the user would
    // never see it.
    EXPECT_EQ(model.lastError(), CLIAndAgentsModel::kCouldNotRun);
}

TEST(CLIAndAgentsModel, TheLaunchRelinkRunsOnlyForAStoredYesFromALastingPlace)
{
    // Having no stored choice counts as a no. Even a stored yes isn't enough when the app runs
    // from a temporary mount under /tmp or from a stick under /media, since those paths can
    // vanish.
    struct Case
    {
        std::optional<bool> stored;
        std::string appPath;
        bool relinks;
    } cases[] {
        { std::nullopt, "/usr/bin/disk-sorvik", false }, { false, "/usr/bin/disk-sorvik", false },
        { true, "/usr/bin/disk-sorvik", true },          { true, "/tmp/.mount_DiskSoXY/usr/bin/disk-sorvik", false },
        { true, "/media/ana/stick/disk-sorvik", false },
    };
    for (const Case &c : cases) {
        ScriptedRuns runs { {}, { answered(test::engineLine("install.json")) } };
        MemorySettingsStore settings;
        // Without a stored value the key stays absent, which is a different case from a stored
        // false.
        if (c.stored)
            settings.set(CLIAndAgentsModel::kLinkPreferenceKey, PropertyValue(*c.stored));
        bool done = false;
        CLIAndAgentsModel::relinkIfWanted(c.appPath, settings, runs.run(), [&] { done = true; });
        // The callback must come in every case, also when nothing is relinked, or a caller waiting
        // for it would hang.
        EXPECT_TRUE(done);
        // A relink sends the change alone, with no check after it.
        EXPECT_EQ(runs.sent, c.relinks ? std::vector<Args> { { "--cli" } } : std::vector<Args> {}) << c.appPath;
    }
}

// The built engine in a fixture home: the switch and an agent's skill turned on and off for real.
TEST(CLIAndAgentsModel, LinksTheBuiltEngineAndInstallsTheSkillInAFixtureHome)
{
    test::TempDir home;
    // The agent's folder has to exist before the first load, so that there is an agent to offer
    // the skill for.
    std::filesystem::create_directories(home / ".claude");
    std::ofstream((home / ".bashrc").string()) << "alias ll='ls -l'\n";
    // The PATH leaves out the fixture's .local/bin, so linking has to add to the profile, and with
    // bash as the shell that is .bashrc. ZDOTDIR is unset so that a value from the tester's own
    // session can't lead the engine out of the fixture home.
    const std::map<std::string, std::optional<std::string>> fixture { { "HOME", home.path().string() },
                                                                      { "SHELL", "/bin/bash" },
                                                                      { "PATH", "/usr/bin:/bin" },
                                                                      { "XDG_CONFIG_HOME",
                                                                        (home / ".config").string() },
                                                                      { "ZDOTDIR", std::nullopt } };
    // Declared after home, so the variables are put back before the temporary folder is removed.
    EnvironmentFor fixtureHome(fixture);
    const std::string engine = std::string(BuiltEngine::buildTree()) + "/libexec/disk-sorvik/sorvik";
    test::ManualExecutor executor;
    InstallProcess installs(engine, BuiltEngine::rulesFor(engine), executor);
    MemorySettingsStore settings;
    CLIAndAgentsModel model(installs.runner(), settings, "/usr/bin/disk-sorvik");
    // Each change runs in the background with a check behind it, so the files and the model are
    // looked at only after this.
    auto settle = [&] {
        EXPECT_TRUE(test::waitUntil(executor, [&] { return !model.busy(); }));
    };
    const auto link = home / ".local/bin/sorvik";
    const auto skill = home / ".claude/skills/sorvik/SKILL.md";

    model.load();
    settle();
    ASSERT_TRUE(model.cli()) << model.lastError().value_or("");
    EXPECT_FALSE(model.isLinked());
    model.setLinked(true);
    settle();
    EXPECT_TRUE(model.isLinked()) << model.lastError().value_or("");
    EXPECT_EQ(std::filesystem::read_symlink(link), engine);
    // The original .bashrc doesn't contain this word, so finding it proves that linking wrote to
    // the profile.
    EXPECT_NE(readAll((home / ".bashrc").string()).find("sorvik"), std::string::npos);
    const auto groups = model.groups();
    // front() below needs at least one group, so an empty list has to end the test here.
    ASSERT_FALSE(groups.empty());
    model.setSkill(groups.front(), true);
    settle();
    EXPECT_TRUE(std::filesystem::exists(skill));

    model.setLinked(false);
    settle();
    // The groups are asked for again because the runs in between have refreshed the model's state.
    model.setSkill(model.groups().front(), false);
    settle();
    // symlink_status looks at the link itself. A plain exists would follow it and also report a
    // dangling link as gone.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
    EXPECT_FALSE(std::filesystem::exists(skill));
    EXPECT_EQ(readAll((home / ".bashrc").string()), "alias ll='ls -l'\n") << "the profile block is removed";
    // This time the removal did run, so the choice is stored as a no.
    EXPECT_EQ(settings.value(CLIAndAgentsModel::kLinkPreferenceKey), PropertyValue(false));
}
