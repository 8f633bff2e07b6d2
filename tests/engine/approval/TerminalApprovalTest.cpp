#include "SorvikKit/approvals/ApprovalServer.h"
#include "engine/core/CommandTable.h"
#include "shared/approvals/ApprovalMessage.h"
#include "shared/core/SerialExecutor.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

using namespace sorvik;
using namespace sorvik::engine;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// An app with two leftovers, an environment whose approval socket lives in the test's own folders, and a
// running approval server standing in for the app's panels.
class TerminalApprovalTest : public ::testing::Test
{
protected:
    TerminalApprovalTest()
    {
        home = dir.mkdir("home");
        runtime = dir.mkdir("run");
        ::chmod(runtime.c_str(), 0700);
        app = dir.write("home/Applications/Viewer.AppImage", std::string(8000, 'v'));
        dir.write("home/.local/share/applications/viewer.desktop",
                  "[Desktop Entry]\nType=Application\nName=Viewer\nExec=" + app.string() + "\n");
        settings = dir.write("home/.config/viewer/settings.ini", "x");
        cache = dir.write("home/.cache/viewer/blob", std::string(20000, 'c'));
        environment = { { "HOME", home.string() },
                        { "XDG_RUNTIME_DIR", runtime.string() },
                        { "XDG_DATA_DIRS", (dir / "none").string() },
                        { "SORVIK_DATA_DIR", (dir / "data").string() } };
    }

    Answer uninstall(std::function<std::optional<bool>(const std::string &)> confirm = {})
    {
        CommandContext ctx;
        ctx.environment = environment;
        ctx.confirm = std::move(confirm);
        ctx.args = { "--progress",
                     "--",
                     "Viewer",
                     app.string(),
                     (home / ".config/viewer").string(),
                     (home / ".cache/viewer").string() };
        return runCommand(ctx, "uninstall");
    }

    test::TempDir dir;
    fs::path home, runtime, app, settings, cache;
    std::map<std::string, std::string> environment;
};

// The app's approval panels for one conversation: approves the given rows (none: declines), then collects
// the ask and the engine's done report. The conversation is read on a thread of the panels' own, so nothing is left
// reading or posting once they are gone.
class ApprovingPanels
{
public:
    ApprovingPanels(const std::string &socket, std::initializer_list<std::int64_t> rows)
        : ApprovingPanels(socket, std::vector<std::int64_t>(rows))
    { }
    ApprovingPanels(const std::string &socket, std::optional<std::vector<std::int64_t>> rows)
    {
        m_server.emplace(socket, *m_panels);
        m_started = m_server->start([this, rows](std::shared_ptr<ApprovalConnection> connection) {
            m_asked.set_value(connection->request());
            connection->reply(ApprovalMessage::answer(rows, {}));
            m_connection = connection;
            m_reader = std::thread([this, connection] {
                connection->readEvents([this](const ApprovalConnection::Event &event) {
                    if (event.kind == ApprovalConnection::Event::Kind::outcome)
                        m_reported.set_value(event.outcome);
                });
            });
        });
    }
    ~ApprovingPanels()
    {
        // The server first, so no connection is handed over any more, then the thread it hands them to.
        m_server.reset();
        m_panels.reset();
        if (m_connection) {
            m_connection->close();
            m_reader.join();
        }
    }

    bool started() const { return m_started; }
    // None when nothing arrived within 5 s.
    std::optional<ApprovalRequest> request() { return within5s(m_asked.get_future()); }
    std::optional<ApprovalOutcome> outcome() { return within5s(m_reported.get_future()); }

private:
    template<typename T> static std::optional<T> within5s(std::future<T> future)
    {
        if (future.wait_for(5s) != std::future_status::ready)
            return std::nullopt;
        return future.get();
    }

    std::promise<ApprovalRequest> m_asked;
    std::promise<ApprovalOutcome> m_reported;
    std::optional<SerialExecutor> m_panels { std::in_place, "test-panels" };
    std::optional<ApprovalServer> m_server;
    std::shared_ptr<ApprovalConnection> m_connection;
    std::thread m_reader;
    bool m_started = false;
};

} // namespace

TEST_F(TerminalApprovalTest, DeletesExactlyWhatTheAppApprovesAndReportsDone)
{
    const auto socket = ApprovalServer::socketPath((dir / "data").string(), environment);
    ASSERT_TRUE(socket);
    // The user keeps the settings and lets the cache go: rows 0 (the app, fixed) and 2.
    ApprovingPanels panels(*socket, { 0, 2 });
    ASSERT_TRUE(panels.started());

    const Answer answer = uninstall();
    ASSERT_EQ(answer.status, "ok") << answer.payload.dump();

    const auto asked = panels.request();
    ASSERT_TRUE(asked);
    const ApprovalRequest &r = *asked;
    EXPECT_EQ(r.command, "uninstall");
    ASSERT_EQ(r.rows.size(), 3u);
    EXPECT_EQ(r.rows[0].tier, ApprovalRequest::Tier::app);
    EXPECT_TRUE(r.rows[0].fixed);
    EXPECT_EQ(r.rows[2].path, (home / ".cache/viewer").string());

    EXPECT_FALSE(fs::exists(app));
    EXPECT_TRUE(fs::exists(settings));
    EXPECT_FALSE(fs::exists(cache));

    const auto outcome = panels.outcome();
    ASSERT_TRUE(outcome);
    const ApprovalOutcome &done = *outcome;
    EXPECT_EQ(done.freedBytes, answer.payload["results"]["freed_bytes"].get<std::uint64_t>());
    EXPECT_GT(done.freedBytes, 20000u);
    EXPECT_EQ(done.notDeleted, 1); // the settings the user kept
    EXPECT_FALSE(done.declined);
}

TEST_F(TerminalApprovalTest, TerminalAnswerDecidesWhenNoAppListens)
{
    std::string question;
    Answer declined = uninstall([&](const std::string &q) {
        question = q;
        return std::optional<bool>(false);
    });
    EXPECT_EQ(declined.status, "failed");
    EXPECT_EQ(declined.errors.at(0).code, "declined");
    EXPECT_NE(question.find(app.string()), std::string::npos);
    EXPECT_TRUE(fs::exists(app));
    EXPECT_TRUE(fs::exists(cache));

    const Answer approved = uninstall([](const std::string &) { return std::optional<bool>(true); });
    EXPECT_EQ(approved.status, "ok");
    EXPECT_FALSE(fs::exists(app));
    EXPECT_FALSE(fs::exists(settings));
    EXPECT_FALSE(fs::exists(cache));
}

// A home with a pip cache and notes, scanned, for `sorvik clean` run by hand in it (the real program).
class TerminalClean : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ::chmod(runtime.c_str(), 0700);
        ASSERT_EQ(std::system((shell + "scan --path '" + home.string() + "' --json >/dev/null").c_str()), 0);
    }

    // What the program printed for these arguments, run as in a terminal with nothing to read, from the
    // folder given (else the test's own).
    std::string run(const std::string &args, const fs::path &from = {}) const
    {
        const std::string into = from.empty() ? std::string() : "cd " + quoted(from) + " && ";
        FILE *pipe = ::popen((into + shell + args + " </dev/null").c_str(), "r");
        std::string output;
        if (!pipe)
            return output;
        char buffer[65536];
        while (std::fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        exitStatus = ::pclose(pipe);
        return output;
    }

    std::string quoted(const fs::path &p) const { return "'" + p.string() + "'"; }
    // The line of the output that ends with this path.
    static std::string lineOf(const std::string &output, const fs::path &path)
    {
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);) {
            if (line.ends_with(path.string()))
                return line;
        }
        return {};
    }
    std::string socket() const
    {
        return ApprovalServer::socketPath(data.string(), { { "XDG_RUNTIME_DIR", runtime.string() } }).value_or("");
    }

    test::TempDir dir;
    const fs::path home = dir.mkdir("home"), runtime = dir.mkdir("run"), data = dir.mkdir("data");
    const fs::path cache = dir.write("home/.cache/pip/wheels/w.whl", std::string(50000, 'w'));
    const fs::path notes = dir.write("home/notes/todo.txt", std::string(30000, 'n'));
    const std::string shell = "env -i HOME='" + home.string() + "' XDG_RUNTIME_DIR='" + runtime.string() +
        "' SORVIK_DATA_DIR='" + data.string() + "' COLUMNS=200 PATH=/usr/bin:/bin '" +
        test::TestPaths::engine().string() + "' ";
    mutable int exitStatus = -1;
};

// `sorvik clean` run by hand: the app's approval panel (a test handler here) ticks one of two rows.
TEST_F(TerminalClean, DeletesOnlyTheRowTheAppApproves)
{
    ApprovingPanels panels(socket(), { 1 });
    ASSERT_TRUE(panels.started());
    const std::string output = run("clean --path " + quoted(home) + " --json -- " + quoted(home / ".cache/pip") + " " +
                                   quoted(home / "notes"));
    EXPECT_EQ(exitStatus, 0) << output;

    const auto asked = panels.request();
    ASSERT_TRUE(asked);
    const ApprovalRequest &r = *asked;
    EXPECT_EQ(r.command, "clean");
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(r.rows[0].tier, ApprovalRequest::Tier::safe);
    EXPECT_TRUE(r.rows[0].ticked);
    EXPECT_EQ(r.rows[1].tier, ApprovalRequest::Tier::ownFile);
    EXPECT_FALSE(r.rows[1].ticked);

    // Only the approved row went, even though the safe cache was ticked by default.
    EXPECT_TRUE(fs::exists(cache));
    EXPECT_FALSE(fs::exists(notes));

    const json::Json answer = json::parse(output);
    EXPECT_EQ(answer["status"], "ok") << output;
    const auto outcome = panels.outcome();
    ASSERT_TRUE(outcome);
    const ApprovalOutcome &done = *outcome;
    EXPECT_EQ(done.freedBytes, answer["results"]["freed_bytes"].get<std::uint64_t>());
    EXPECT_GT(done.freedBytes, 30000u);
    EXPECT_EQ(done.notDeleted, 1);
}

// `sorvik clean` run by hand tells both sides the truth: the panel gets an excluded path as staying with
// its real size and a path that is gone as gone; the terminal names each item that stayed, on a line of
// its own with why, the row the user unticked too, and the panel's count of what stayed holds them all.
TEST_F(TerminalClean, ThePanelAndTheTerminalAreToldWhatStaysAndWhy)
{
    const fs::path thumbs = dir.write("home/.cache/thumbnails/normal/t.png", std::string(90000, 't'));
    run("exclude --json -- " + quoted(home / ".cache/thumbnails"));
    ASSERT_EQ(exitStatus, 0);
    ApprovingPanels panels(socket(), { 1 });
    ASSERT_TRUE(panels.started());
    const std::string output =
        run("clean --path " + quoted(home) + " -- " + quoted(home / ".cache/pip") + " " + quoted(home / "notes") + " " +
            quoted(home / ".cache/thumbnails") + " " + quoted(home / "gone.txt"));

    const auto asked = panels.request();
    ASSERT_TRUE(asked);
    ASSERT_EQ(asked->rows.size(), 2u);
    ASSERT_EQ(asked->stays.size(), 2u);
    EXPECT_EQ(asked->stays[0].path, (home / ".cache/thumbnails").string());
    EXPECT_EQ(asked->stays[0].note, "You excluded it from cleaning.");
    EXPECT_GE(asked->stays[0].allocatedBytes, 90000u);
    EXPECT_FALSE(asked->stays[0].gone);
    EXPECT_EQ(asked->stays[1].path, (home / "gone.txt").string());
    EXPECT_TRUE(asked->stays[1].gone);

    EXPECT_TRUE(fs::exists(cache));
    EXPECT_TRUE(fs::exists(thumbs));
    EXPECT_FALSE(fs::exists(notes));
    EXPECT_NE(output.find(": deleted 1 of 4 items.\nStayed:\n"), std::string::npos) << output;
    EXPECT_EQ(lineOf(output, home / ".cache/pip"), "  kept by your choice  " + (home / ".cache/pip").string());
    EXPECT_EQ(lineOf(output, home / ".cache/thumbnails"),
              "  excluded             " + (home / ".cache/thumbnails").string());
    EXPECT_EQ(lineOf(output, home / "gone.txt"), "  no longer there      " + (home / "gone.txt").string());
    // What is gone was not the user's doing.
    EXPECT_EQ(WEXITSTATUS(exitStatus), 1) << output;
    const auto outcome = panels.outcome();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->notDeleted, 3);
}

// Items that stay only because the user unticked them now or excluded them before are no failure: the run
// ends with status 0, and still names them.
TEST_F(TerminalClean, StayingByTheUsersOwnChoiceIsNoFailure)
{
    dir.write("home/.cache/thumbnails/normal/t.png", std::string(90000, 't'));
    run("exclude --json -- " + quoted(home / ".cache/thumbnails"));
    ASSERT_EQ(exitStatus, 0);
    ApprovingPanels panels(socket(), { 1 });
    ASSERT_TRUE(panels.started());
    const std::string output = run("clean --path " + quoted(home) + " -- " + quoted(home / ".cache/pip") + " " +
                                   quoted(home / "notes") + " " + quoted(home / ".cache/thumbnails"));
    EXPECT_EQ(exitStatus, 0) << output;
    EXPECT_FALSE(fs::exists(notes));
    EXPECT_NE(output.find(": deleted 1 of 3 items.\nStayed:\n"), std::string::npos) << output;
    EXPECT_NE(lineOf(output, home / ".cache/pip").find("kept by your choice"), std::string::npos) << output;
    EXPECT_NE(lineOf(output, home / ".cache/thumbnails").find("excluded"), std::string::npos) << output;
}

// Declined in the panel, the terminal is told once that nothing was deleted.
TEST_F(TerminalClean, ADeclineIsSaidOnce)
{
    ApprovingPanels panels(socket(), std::nullopt);
    ASSERT_TRUE(panels.started());
    const std::string output = run("clean --path " + quoted(home) + " -- " + quoted(home / "notes") + " 2>&1");
    EXPECT_NE(WEXITSTATUS(exitStatus), 0);
    EXPECT_TRUE(fs::exists(notes));
    EXPECT_EQ(output, "Nothing was deleted: the request was declined.\n");
}

// Typed in a folder that no saved scan holds (so the scan the engine checks against shows nothing), a path
// that is gone is still listed as gone, without a size, rather than as something the scan cannot check.
TEST_F(TerminalClean, APathThatIsGoneIsListedAsGoneWhereverTheTerminalIs)
{
    const fs::path elsewhere = dir.mkdir("elsewhere");
    const fs::path gone = home / "notes/old.txt";
    ApprovingPanels panels(socket(), { 0 });
    ASSERT_TRUE(panels.started());
    const std::string output = run("clean -- " + quoted(home / ".cache/pip") + " " + quoted(gone), elsewhere);

    const auto asked = panels.request();
    ASSERT_TRUE(asked);
    ASSERT_EQ(asked->rows.size(), 1u);
    ASSERT_EQ(asked->stays.size(), 1u) << output;
    EXPECT_EQ(asked->stays[0].path, gone.string());
    EXPECT_EQ(asked->stays[0].note, "It is no longer there.");
    EXPECT_TRUE(asked->stays[0].gone);
    EXPECT_FALSE(fs::exists(cache));
}
