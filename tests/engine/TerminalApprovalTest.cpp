/*
 * Takes the uninstall and clean commands through their approval step and checks the files on disk,
 * the command's answer and the outcome reported to the approver against each other. The uninstall
 * tests call the engine in-process, while the clean test starts the sorvik program through a
 * shell. Where an approval server takes part, it has to be listening before the command starts,
 * and promises carry the request and the outcome from its callbacks to the test body.
 */
#include "SorvikKit/ApprovalServer.h"
#include "SorvikKit/SerialExecutor.h"
#include "engine/CommandTable.h"
#include "shared/ApprovalMessage.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <future>
#include <sys/stat.h>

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
        // Narrowed to mode 0700 once made, as the XDG base directory rules demand of a runtime
        // directory.
        runtime = dir.mkdir("run");
        ::chmod(runtime.c_str(), 0700);
        app = dir.write("home/Applications/Viewer.AppImage", std::string(8000, 'v'));
        dir.write("home/.local/share/applications/viewer.desktop",
                  "[Desktop Entry]\nType=Application\nName=Viewer\nExec=" + app.string() + "\n");
        settings = dir.write("home/.config/viewer/settings.ini", "x");
        cache = dir.write("home/.cache/viewer/blob", std::string(20000, 'c'));
        // XDG_DATA_DIRS names a folder the fixture never creates, so the desktop entries of the
        // machine running the test stay out of it.
        environment = {{"HOME", home.string()},
                       {"XDG_RUNTIME_DIR", runtime.string()},
                       {"XDG_DATA_DIRS", (dir / "none").string()},
                       {"SORVIK_DATA_DIR", (dir / "data").string()}};
    }

    // Without confirm there is no terminal answer to fall back on, so the approval has to come
    // over the socket.
    Answer uninstall(std::function<std::optional<bool>(const std::string &)> confirm = {})
    {
        CommandContext ctx;
        ctx.environment = environment;
        ctx.confirm = std::move(confirm);
        // The order of the paths gives the row numbers used in a reply: 0 is the app, 1 the
        // settings folder, 2 the cache folder.
        ctx.args = {"--progress", "--", "Viewer", app.string(), (home / ".config/viewer").string(),
                    (home / ".cache/viewer").string()};
        return runCommand(ctx, "uninstall");
    }

    test::TempDir dir;
    fs::path home, runtime, app, settings, cache;
    std::map<std::string, std::string> environment;
};

} // namespace

TEST_F(TerminalApprovalTest, DeletesExactlyWhatTheAppApprovesAndReportsDone)
{
    // Derived from the same data folder and environment that uninstall() hands to the command, so
    // that both sides arrive at one socket.
    const auto socket = ApprovalServer::socketPath((dir / "data").string(), environment);
    ASSERT_TRUE(socket);
    SerialExecutor panels("test-panels");
    ApprovalServer server(*socket, panels);
    // A promise takes one value and throws on a second, so the handler serves a single request and
    // a single outcome.
    std::promise<ApprovalRequest> asked;
    std::promise<ApprovalOutcome> reported;
    ASSERT_TRUE(server.start([&](std::shared_ptr<ApprovalConnection> connection) {
        asked.set_value(connection->request());
        // The user keeps the settings and lets the cache go: rows 0 (the app, fixed) and 2.
        connection->reply(ApprovalMessage::answer(std::vector<std::int64_t>{0, 2}, {}));
        // The callback keeps its own share of connection, because the handler's copy is gone once
        // the handler returns.
        connection->watch(panels, [&, connection](const ApprovalConnection::Event &event) {
            if (event.kind == ApprovalConnection::Event::Kind::outcome)
                reported.set_value(event.outcome);
        });
    }));

    // This thread is busy until the command ends, so the reply has to be given on another one.
    const Answer answer = uninstall();
    ASSERT_EQ(answer.status, "ok") << answer.payload.dump();

    auto request = asked.get_future();
    // The wait is bounded, so a request that never came fails the test instead of hanging it.
    ASSERT_EQ(request.wait_for(5s), std::future_status::ready);
    const ApprovalRequest r = request.get();
    EXPECT_EQ(r.command, "uninstall");
    ASSERT_EQ(r.rows.size(), 3u);
    EXPECT_EQ(r.rows[0].tier, ApprovalRequest::Tier::app);
    EXPECT_TRUE(r.rows[0].fixed);
    EXPECT_EQ(r.rows[2].path, (home / ".cache/viewer").string());

    EXPECT_FALSE(fs::exists(app));
    EXPECT_TRUE(fs::exists(settings));
    EXPECT_FALSE(fs::exists(cache));

    auto outcome = reported.get_future();
    ASSERT_EQ(outcome.wait_for(5s), std::future_status::ready);
    const ApprovalOutcome done = outcome.get();
    EXPECT_EQ(done.freedBytes, answer.payload["results"]["freed_bytes"].get<std::uint64_t>());
    // The app and the cache hold 8000 + 20000 = 28000 bytes, so a figure that left out the cache
    // would fall short.
    EXPECT_GT(done.freedBytes, 20000u);
    EXPECT_EQ(done.notDeleted, 1); // the settings the user kept
    EXPECT_FALSE(done.declined);
    // The handler refers to asked and reported, which are destroyed before server because they are
    // declared after it, so the server is stopped while they still exist.
    server.stop();
}

// No server is started here, so confirm is what decides. The declined run comes first because it
// must leave the files in place for the approved one.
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

    // A plain yes covers all the rows, so the settings go too, unlike in the test where the app
    // picks rows.
    const Answer approved = uninstall([](const std::string &) { return std::optional<bool>(true); });
    EXPECT_EQ(approved.status, "ok");
    EXPECT_FALSE(fs::exists(app));
    EXPECT_FALSE(fs::exists(settings));
    EXPECT_FALSE(fs::exists(cache));
}

// `sorvik clean` run by hand: the app's approval panel (a test handler here) ticks one of two rows.
TEST(TerminalClean, DeletesOnlyTheRowTheAppApproves)
{
    test::TempDir dir;
    const fs::path home = dir.mkdir("home"), runtime = dir.mkdir("run"), data = dir.mkdir("data");
    ::chmod(runtime.c_str(), 0700);
    const fs::path cache = dir.write("home/.cache/pip/wheels/w.whl", std::string(50000, 'w'));
    const fs::path notes = dir.write("home/notes/todo.txt", std::string(30000, 'n'));
    // env -i drops the caller's variables, so the program sees just the ones listed; the single
    // quotes keep each path one shell word.
    const std::string env = "env -i HOME='" + home.string() + "' XDG_RUNTIME_DIR='" + runtime.string()
                            + "' SORVIK_DATA_DIR='" + data.string() + "' PATH=/usr/bin:/bin ";
    const std::string sorvik = std::string("'") + SORVIK_LIBEXEC_DIR + "/sorvik' ";
    // The scan is saved under the data folder before clean is run on the same path with the same
    // environment.
    ASSERT_EQ(std::system((env + sorvik + "scan --path '" + home.string() + "' --json >/dev/null").c_str()), 0);

    const auto socket = ApprovalServer::socketPath(data.string(), {{"XDG_RUNTIME_DIR", runtime.string()}});
    ASSERT_TRUE(socket);
    SerialExecutor panels("test-panels");
    ApprovalServer server(*socket, panels);
    std::promise<ApprovalRequest> asked;
    std::promise<ApprovalOutcome> reported;
    ASSERT_TRUE(server.start([&](std::shared_ptr<ApprovalConnection> connection) {
        asked.set_value(connection->request());
        // Row 1 is the notes folder, the second path on the command line below.
        connection->reply(ApprovalMessage::answer(std::vector<std::int64_t>{1}, {}));
        connection->watch(panels, [&, connection](const ApprovalConnection::Event &event) {
            if (event.kind == ApprovalConnection::Event::Kind::outcome)
                reported.set_value(event.outcome);
        });
    }));

    // Input comes from /dev/null, so no answer can be typed and the decision is left to the
    // approval server.
    const std::string command = env + sorvik + "clean --path '" + home.string() + "' --json -- '"
                                + (home / ".cache/pip").string() + "' '" + (home / "notes").string() + "' </dev/null";
    std::string output;
    FILE *pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[65536];
    // Lines longer than the buffer arrive in pieces and are joined here; reading to the end before
    // pclose lets the program finish writing.
    while (std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    // pclose returns the wait status, where 0 means a normal exit with code 0; a row the user kept
    // does not change that.
    EXPECT_EQ(::pclose(pipe), 0) << output;

    auto request = asked.get_future();
    ASSERT_EQ(request.wait_for(5s), std::future_status::ready);
    const ApprovalRequest r = request.get();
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
    auto outcome = reported.get_future();
    ASSERT_EQ(outcome.wait_for(5s), std::future_status::ready);
    const ApprovalOutcome done = outcome.get();
    EXPECT_EQ(done.freedBytes, answer["results"]["freed_bytes"].get<std::uint64_t>());
    // The notes file holds exactly 30000 bytes, so the figure must exceed the bare content, as
    // whole disk blocks do: with 4096-byte blocks the file takes 8, or 32768 bytes.
    EXPECT_GT(done.freedBytes, 30000u);
    // The pip cache, row 0, which the reply left out.
    EXPECT_EQ(done.notDeleted, 1);
    server.stop();
}
