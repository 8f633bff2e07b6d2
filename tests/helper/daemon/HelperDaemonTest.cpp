/*
 * Starts real helper processes in a sandbox, with scripts in place of pkcheck and the engine, and
 * talks to them over their Unix socket. A request passes the check of the caller, then the task
 * name, the password question and the engine run; the tests stop it at each of these stages and
 * compare the reply, the log and the recorded pkcheck calls. This test program is itself the app
 * in most tests, while a separate stranger program or forked children play other callers. Scripts
 * can be held and released, which makes the order of events certain without fixed sleeps.
 */
#include "shared/core/Environment.h"
#include "shared/core/ProductVersion.h"
#include "shared/helper/HelperWire.h"
#include "shared/ipc/LineReader.h"
#include "shared/ipc/UnixSocket.h"
#include "shared/process/ChildLaunch.h"
#include "tests/support/HelperSandbox.h"
#include "tests/support/Processes.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

using namespace sorvik;
using namespace std::chrono_literals;
using Reply = HelperWire::Reply;

namespace {

// One connection to the helper, held as the app holds it.
struct Connection
{
    // Must stay above reader: members are initialised in this order, and reader takes its
    // descriptor from socket.
    UnixSocket socket;
    LineReader reader;

    explicit Connection(const std::string &path)
        : socket(UnixSocket::connectTo(path))
        , reader(socket.fd(), std::size_t(8) << 20)
    { }
    // The reply; none when the helper closed the connection instead.
    std::optional<Reply> ask(const std::string &request)
    {
        // A failed send and a line that doesn't parse give none as well, so the tests of a refused
        // caller also wait for its log line.
        if (!socket.sendAll(request))
            return std::nullopt;
        const auto line = reader.readLine(std::chrono::steady_clock::now() + 60s);
        return line ? HelperWire::parseReply(*line) : std::nullopt;
    }
    // The 30 s outlast the 10 s after which the helper closes silent callers.
    bool closedByHelper() { return !reader.readLine(std::chrono::steady_clock::now() + 30s); }
};

// The fields of a Reply are, in order, the version, the output, the error code and whether the
// dialog was dismissed.
Reply output(std::string text)
{
    return { {}, std::move(text), {}, false };
}

Reply error(const char *code)
{
    return { {}, {}, code, false };
}

// The middle of a log line: with user id 1000, a refused second run reads "spotlight for user
// 1000: busy".
std::string forUs()
{
    return " for user " + std::to_string(::geteuid());
}

struct HelperDaemonTest : ::testing::Test
{
    // GoogleTest builds a new fixture for each test, so scripts, recorded calls and socket are not
    // shared between tests.
    test::HelperSandbox sandbox { test::TestPaths::helperTestBuild().string() };

    std::unique_ptr<test::HelperDaemon> start(std::vector<std::string> options = {})
    {
        auto daemon = sandbox.start(std::move(options));
        // EXPECT and not ASSERT, because ASSERT can only return from a void function. The log is
        // printed to show why the helper didn't start.
        EXPECT_TRUE(daemon->isListening()) << daemon->log();
        return daemon;
    }
    std::optional<Reply> run(const test::HelperDaemon &daemon, const std::string &task)
    {
        // The temporary connection lives until the end of this statement, so it closes as soon as
        // the reply is in.
        return Connection(daemon.socketPath()).ask(HelperWire::runRequest(task));
    }
};

TEST_F(HelperDaemonTest, RunsTheEngineForTheAppAsItsUser)
{
    ::setenv("SORVIK_HELPER_TEST_MARKER", "inherited", 1);
    // The marker is set only around the start: the helper inherits it, and its absence from the
    // engine's output below shows that the environment is not passed on.
    auto daemon = start();
    ::unsetenv("SORVIK_HELPER_TEST_MARKER");
    Connection app(daemon->socketPath());
    EXPECT_EQ(app.ask(HelperWire::versionRequest()), (Reply { ProductVersion::text(), {}, {}, false }));
    // Sent on the connection that already carried the version request, so one connection serves
    // several requests.
    const auto reply = app.ask(HelperWire::runRequest("icon-cache"));
    ASSERT_TRUE(reply && reply->output) << daemon->log();

    const std::string uid = std::to_string(::geteuid());
    // The engine script reports its arguments, environment and directory in its output, which is
    // how the test sees what the helper started it with.
    EXPECT_NE(reply->output->find("\"args\":\"maintain icon-cache --yes --json\""), std::string::npos);
    EXPECT_NE(reply->output->find("HOME=/root "), std::string::npos);
    EXPECT_NE(reply->output->find("PATH=/usr/bin:/bin:/usr/sbin:/sbin "), std::string::npos);
    EXPECT_NE(reply->output->find("SUDO_UID=" + uid), std::string::npos);
    EXPECT_EQ(reply->output->find("inherited"), std::string::npos); // nothing of the helper's environment
    EXPECT_NE(reply->output->find("\"pwd\":\"/\""), std::string::npos);

    // polkit is asked about this very process: pid, start time and user.
    const auto calls = sandbox.pkcheckCalls();
    // One call for two requests: asking for the version needs no password.
    ASSERT_EQ(calls.size(), 1u);
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    // The second field is the program's name in parentheses and may itself hold spaces or
    // parentheses, so counting starts after the last one. Skipping ") " leads to field 3, and 20
    // reads from there end at field 22.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    for (int i = 0; i < 20; ++i)
        fields >> field; // the 22nd field of the file, the start time
    EXPECT_EQ(calls[0],
              "--action-id com.qetra.DiskSorvik.icon-cache --process " + std::to_string(::getpid()) + "," + field +
                  "," + uid + " --allow-user-interaction");
    EXPECT_TRUE(daemon->waitForLog("ran icon-cache" + forUs()));
}

TEST_F(HelperDaemonTest, RefusesAProgramThatIsNotTheApp)
{
    // The caller is this test program, so naming another program as the app is enough to make it a
    // stranger.
    auto daemon = start({ "--app-exe", "/bin/true" });
    Connection stranger(daemon->socketPath());
    EXPECT_EQ(stranger.ask(HelperWire::versionRequest()), std::nullopt);
    EXPECT_TRUE(daemon->waitForLog("refused a caller: the caller is not /bin/true"));
    // The refusal comes before polkit is involved, so the user sees no dialog.
    EXPECT_TRUE(sandbox.pkcheckCalls().empty());
}

TEST_F(HelperDaemonTest, RefusesACallerThatNoLongerRunsAsItsUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "changing user needs root";
    auto daemon = start();
    // Built before the fork, so that the child only has to connect, change user and send.
    const std::string request = HelperWire::runRequest("dns");
    // The child connects as us, becomes another user, then asks.
    const pid_t child = ::fork();
    if (child == 0) {
        // Connecting has to come first: the kernel records the peer's user at that moment, and
        // only the later change makes the two differ.
        const UnixSocket socket = UnixSocket::connectTo(daemon->socketPath());
        // Status 2 means the setup failed, 1 that the helper sent something, 0 that it closed.
        // _exit skips destructors, which would otherwise take down the parent's helper and sandbox
        // from the child.
        if (!socket.isValid() || ::setresuid(65534, 65534, 65534) != 0 || !socket.sendAll(request))
            ::_exit(2);
        char byte = 0;
        // Closed without an answer: an orderly end, or a reset when the helper closes with the request unread.
        const ssize_t got = ::read(socket.fd(), &byte, 1);
        ::_exit(got == 0 || (got < 0 && errno == ECONNRESET) ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(daemon->waitForLog("refused a caller: the caller now runs as another user"));
    EXPECT_TRUE(sandbox.pkcheckCalls().empty());
}

TEST_F(HelperDaemonTest, PasswordDialogOutcomes)
{
    auto daemon = start();
    // Each number is the exit status the pkcheck script will give, paired with the reply the
    // helper must make of it.
    const std::pair<int, Reply> cases[] = {
        { 0, output("") }, // output checked below
        { 3, Reply { {}, {}, {}, true } }, // the user dismissed the dialog
        { 1, error("not_authorized") },
        { 2, error("not_authorized") }, // no agent to ask with
    };
    for (const auto &[status, expected] : cases) {
        SCOPED_TRACE(status);
        sandbox.answer(status);
        auto reply = run(*daemon, "dns");
        ASSERT_TRUE(reply);
        // Only the presence of output matters here, so its text is blanked to match output("").
        if (reply->output)
            reply->output = "";
        EXPECT_EQ(*reply, expected);
    }
    EXPECT_TRUE(daemon->waitForLog("dns" + forUs() + ": the password dialog was dismissed"));
    EXPECT_TRUE(daemon->waitForLog("dns" + forUs() + ": not_authorized"));
}

TEST_F(HelperDaemonTest, SecondRunIsBusyWithoutAskingForAPassword)
{
    auto daemon = start();
    // The first round stops the run at the password question, the second while the engine works:
    // the gate has to cover both.
    for (const test::FakeScript *waiting : { &sandbox.pkcheck, &sandbox.engine }) {
        SCOPED_TRACE(waiting->path);
        const auto callsBefore = sandbox.pkcheckCalls().size();
        test::HelperSandbox::hold(*waiting);
        // The engine already ran in the first round and left its pid behind. Without removing it,
        // the wait below would succeed before the new process exists.
        std::remove(waiting->file("pid").c_str());
        // Runs on another thread because the call blocks until the held script is released.
        auto first = std::async(std::launch::async, [&] { return run(*daemon, "dns"); });
        ASSERT_TRUE(test::waitFor([&] { return test::readPid(waiting->file("pid")) > 0; }));

        // A different task is refused too, so the gate is one for the whole helper and not one for
        // each task.
        EXPECT_EQ(run(*daemon, "spotlight"), error("busy"));
        // The one added call belongs to the first run.
        EXPECT_EQ(sandbox.pkcheckCalls().size(), callsBefore + 1); // the busy run asked nobody
        test::HelperSandbox::release(*waiting);
        const auto firstReply = first.get();
        EXPECT_TRUE(firstReply && firstReply->output);
    }
    EXPECT_TRUE(daemon->waitForLog("spotlight" + forUs() + ": busy"));
}

TEST_F(HelperDaemonTest, HangingUpEndsThePasswordQuestion)
{
    auto daemon = start();
    // The script stays held until its process is gone, so it can't have ended by answering.
    test::HelperSandbox::hold(sandbox.pkcheck);
    {
        // The connection closes at the end of this block, but only after pkcheck is known to run.
        // Closing earlier would not test hanging up during the question.
        Connection app(daemon->socketPath());
        ASSERT_TRUE(app.socket.sendAll(HelperWire::runRequest("dns")));
        ASSERT_TRUE(test::waitFor([&] { return test::readPid(sandbox.pkcheck.file("pid")) > 0; }));
    }
    const pid_t pkcheck = test::readPid(sandbox.pkcheck.file("pid"));
    EXPECT_TRUE(test::waitFor([&] { return test::processGone(pkcheck); }));
    EXPECT_TRUE(daemon->waitForLog("the caller left while its password was asked for dns"));
    // Needed before the next run, which would otherwise wait in the held script as well.
    test::HelperSandbox::release(sandbox.pkcheck);
    const auto next = run(*daemon, "dns"); // the gate is free again
    EXPECT_TRUE(next && next->output);
}

TEST_F(HelperDaemonTest, UnknownTaskIsRefusedAndLoggedEscaped)
{
    auto daemon = start();
    // The line break and the escape character must reach the log as visible text, or a task name
    // could add a line of its own.
    EXPECT_EQ(run(*daemon, "dns\nFAKE \x1b[31mLINE"), error("unknown_task"));
    // Task names are matched with their case.
    EXPECT_EQ(run(*daemon, "DNS"), error("unknown_task"));
    EXPECT_TRUE(sandbox.pkcheckCalls().empty());
    EXPECT_TRUE(daemon->waitForLog("dns\\nFAKE \\x1B[31mLINE" + forUs() + ": unknown_task"));
    EXPECT_EQ(daemon->log().find("\nFAKE"), std::string::npos);
}

TEST(HelperDaemonEngineTest, EngineProblemsComeBackAsErrors)
{
    struct Case
    {
        const char *name;
        std::string body;
        // May be empty, which leaves the engine as the sandbox wrote it.
        std::function<void(const test::FakeScript &)> change;
        const char *code;
        const char *logged;
    };
    // A trailing space leaves the script runnable, so the refusal must come from its changed hash
    // and not from a failed start.
    const auto appendByte = [](const test::FakeScript &engine) {
        std::ofstream(engine.path, std::ios::app) << ' ';
    };
    const auto remove = [](const test::FakeScript &engine) {
        std::remove(engine.path.c_str());
    };
    // The last engine is intact and exits with 0, but a run without output still counts as failed.
    const std::vector<Case> cases = {
        { "one byte changed", "echo '{}'", appendByte, "engine_invalid", "the installed engine can't be used" },
        { "missing", "echo '{}'", remove, "engine_invalid", "the installed engine can't be used" },
        { "says nothing", "exit 0", nullptr, "engine_failed", "dns" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        test::HelperSandbox sandbox(test::TestPaths::helperTestBuild().string(), c.body);
        if (c.change)
            c.change(sandbox.engine);
        auto daemon = sandbox.start();
        // A bad engine doesn't keep the helper from starting; the error belongs to the request
        // that needs it.
        ASSERT_TRUE(daemon->isListening());
        EXPECT_EQ(Connection(daemon->socketPath()).ask(HelperWire::runRequest("dns")), error(c.code));
        EXPECT_TRUE(daemon->waitForLog(c.logged));
        EXPECT_TRUE(daemon->waitForLog("dns" + forUs() + ": " + c.code));
    }
}

TEST(HelperDaemonEngineTest, EngineThatHangsIsStoppedWithItsChildren)
{
    // Leaves a sleep in the background, notes its pid in the file "child", prints one line and
    // then loops without end.
    test::HelperSandbox sandbox(test::TestPaths::helperTestBuild().string(),
                                "sleep 1000 &\necho $! > @DIR@/child\necho '{\"partial\":true}'\n"
                                "while :; do sleep 1; done");
    // Two seconds instead of the installed 900, so the engine is stopped soon.
    auto daemon = sandbox.start({ "--run-limit", "2" });
    ASSERT_TRUE(daemon->isListening());
    // What it printed before it was stopped is its answer.
    EXPECT_EQ(Connection(daemon->socketPath()).ask(HelperWire::runRequest("dns")), output("{\"partial\":true}\n"));
    const pid_t child = test::readPid(sandbox.engine.file("child"));
    ASSERT_GT(child, 0);
    // Ending the shell alone would leave its background sleep running for 1000 s, so this shows
    // that the children are stopped too.
    EXPECT_TRUE(test::waitFor([&] { return test::processGone(child); }));
    EXPECT_TRUE(daemon->waitForLog("dns took too long; the engine was stopped"));
}

TEST_F(HelperDaemonTest, ExitsWhenIdleEvenWithASilentConnection)
{
    auto daemon = start({ "--idle-exit", "1" });
    Connection silent(daemon->socketPath());
    // Status 0 means the helper left by itself and in order, although a connection was still open.
    EXPECT_EQ(daemon->waitForExit(20s), 0);
    EXPECT_TRUE(silent.closedByHelper());

    // A connection that asked something keeps it until it closes; then the idle time starts again.
    auto again = start({ "--idle-exit", "1" });
    {
        Connection app(again->socketPath());
        EXPECT_TRUE(app.ask(HelperWire::versionRequest()));
    }
    EXPECT_EQ(again->waitForExit(20s), 0);
}

TEST_F(HelperDaemonTest, SocketLimits)
{
    auto daemon = start();
    // Eight callers may wait; a ninth is closed at once, while the eight are still served.
    std::vector<std::unique_ptr<Connection>> waiting;
    for (int i = 0; i < 8; ++i)
        waiting.push_back(std::make_unique<Connection>(daemon->socketPath()));
    Connection ninth(daemon->socketPath());
    EXPECT_TRUE(ninth.closedByHelper());
    // Asked before the 10 s are over. Having sent a request, this connection is no longer a silent
    // one, which is why the loop below starts at the second.
    EXPECT_TRUE(waiting.front()->ask(HelperWire::versionRequest()));

    // Callers that say nothing are closed after 10 s.
    for (auto it = waiting.begin() + 1; it != waiting.end(); ++it)
        EXPECT_TRUE((*it)->closedByHelper());
    // Gives the places back, the answered connection's included, before the next callers come.
    waiting.clear();

    // The line limit is exact: a request of 64 KiB is read, one byte more is not.
    const auto padded = [](std::size_t length) {
        std::string line = R"({"v":1,"call":"version","pad":")";
        // The length leaves out the line break: 31 characters of opening, the padding and 2 of
        // closing. For 64 KiB that is 65536 - 31 - 2 = 65503 times x.
        return line + std::string(length - line.size() - 2, 'x') + "\"}\n";
    };
    EXPECT_TRUE(Connection(daemon->socketPath()).ask(padded(64 * 1024)));
    EXPECT_EQ(Connection(daemon->socketPath()).ask(padded(64 * 1024 + 1)), std::nullopt);
    EXPECT_EQ(Connection(daemon->socketPath()).ask(padded(70 * 1024)), std::nullopt);
    // A line without its end is not read to its end either.
    Connection flood(daemon->socketPath());
    // The result is not checked, because the helper may close before it has taken the 70 KiB.
    flood.socket.sendAll(std::string(70 * 1024, 'x'));
    EXPECT_TRUE(flood.closedByHelper());
    EXPECT_TRUE(Connection(daemon->socketPath()).ask(HelperWire::versionRequest()));
}

// A program that is not the app, running beside the test: ended when the object goes away.
struct Stranger
{
    pid_t pid = -1;

    explicit Stranger(std::vector<std::string> arguments)
    {
        const ChildLaunch launch {
            "sorvik_helper_stranger", std::move(arguments), std::nullopt, STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO
        };
        // A failed start leaves -1, which the destructor and the tests can tell from a real pid.
        pid = launch.spawn(test::TestPaths::helperStranger().string()).value_or(-1);
    }
    ~Stranger()
    {
        // kill() with 0 or -1 would signal a whole group of processes, the test's own among them.
        if (pid <= 0)
            return;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
};

TEST_F(HelperDaemonTest, CallersThatAreNotTheAppHoldNoPlace)
{
    auto daemon = start();
    // The stranger writes this file only once its eight connections are made, so waiting for it
    // ensures they came first.
    const std::string ready = sandbox.folder.path() / "ready";
    // Eight connections of a program that is not the app, kept open and silent.
    Stranger stranger({ "hold", daemon->socketPath(), "8", ready });
    ASSERT_TRUE(test::waitFor([&] { return std::filesystem::exists(ready); }));
    // Eight is as many as may wait, so this caller would be turned away if the stranger's
    // connections counted.
    EXPECT_TRUE(Connection(daemon->socketPath()).ask(HelperWire::versionRequest())) << daemon->log();
    EXPECT_TRUE(daemon->waitForLog("refused a caller: the caller is not " + test::thisProgram()));
}

// Four other users run the app too and each keeps eight connections open, as many as all users together
// may hold: the user's own app still gets a place.
TEST_F(HelperDaemonTest, OtherUsersCallersLeaveEachUserAPlace)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "connecting as other users needs root";
    auto daemon = start();
    // Lets the other users reach the socket inside the sandbox folder.
    std::filesystem::permissions(sandbox.folder.path(), std::filesystem::perms(0755));
    std::vector<pid_t> others;
    for (const uid_t uid : { 65534, 65533, 65532, 65531 }) {
        int ready[2];
        // Each child reports through this pipe that its eight connections stand. If it exits
        // early, the read returns 0 instead of 1 and the test fails rather than hangs.
        ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
        const pid_t other = ::fork();
        if (other == 0) {
            // The group goes first: once the user is no longer root, changing the group would be
            // refused.
            if (::setresgid(uid, uid, uid) != 0 || ::setresuid(uid, uid, uid) != 0)
                ::_exit(2);
            // Keeps the sockets open; four users with eight each make 32 connections.
            std::vector<UnixSocket> held;
            for (int i = 0; i < 8; ++i) {
                held.push_back(UnixSocket::connectTo(daemon->socketPath()));
                if (!held.back().isValid())
                    ::_exit(2);
            }
            if (::write(ready[1], "x", 1) != 1)
                ::_exit(2);
            // Stays until the parent kills it, since exiting would close the connections.
            for (;;)
                ::pause();
        }
        others.push_back(other);
        ::close(ready[1]);
        char byte = 0;
        EXPECT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
    }
    EXPECT_TRUE(Connection(daemon->socketPath()).ask(HelperWire::versionRequest())) << daemon->log();
    for (const pid_t other : others) {
        ::kill(other, SIGKILL);
        ::waitpid(other, nullptr, 0);
    }
}

// The app started with code of another loaded into it (its environment names a library to preload or
// an audit library) is refused before it is asked anything; the same app started plainly is answered.
TEST(HelperDaemonCallerTest, AnAppStartedWithCodeLoadedIntoItIsRefused)
{
    // The stranger program plays the app here, because the test needs an app it can start with an
    // environment of its choice.
    const std::string app = test::TestPaths::helperStranger().string();
    test::HelperSandbox sandbox(test::TestPaths::helperTestBuild().string());
    const auto daemon = sandbox.start({ "--app-exe", app });
    ASSERT_TRUE(daemon->isListening());
    // The first case has the forbidden name only inside a value, which must not count. The
    // libraries don't exist, and the loader merely warns about that, so the program still runs and
    // asks.
    const struct
    {
        const char *variable;
        const char *value;
        const char *expected;
    } cases[] = {
        { "SORVIK_TEST_PLAIN", "LD_PRELOAD=/nonexistent/libpreload.so", "answered" },
        { "LD_PRELOAD", "/nonexistent/libpreload.so", "closed" },
        { "LD_AUDIT", "/nonexistent/libaudit.so", "closed" },
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.variable);
        const std::string result = sandbox.folder.path() / ("result-" + std::to_string(n++));
        Environment environment = currentEnvironment();
        // Both go first, so that settings of the test run itself can't leak into a case.
        environment.erase("LD_PRELOAD");
        environment.erase("LD_AUDIT");
        environment[c.variable] = c.value;
        const ChildLaunch launch { "sorvik_helper_stranger",
                                   { "ask", daemon->socketPath(), result },
                                   environment,
                                   STDIN_FILENO,
                                   STDOUT_FILENO,
                                   STDERR_FILENO };
        const auto pid = launch.spawn(app);
        ASSERT_TRUE(pid);
        int status = 0;
        ASSERT_EQ(::waitpid(*pid, &status, 0), *pid);
        // Only the beginning is compared, because "answered" is followed by the reply itself.
        EXPECT_EQ(test::readFile(result).substr(0, std::string_view(c.expected).size()), c.expected);
    }
    EXPECT_TRUE(daemon->waitForLog("refused a caller: the caller's environment sets LD_PRELOAD"));
    EXPECT_TRUE(daemon->waitForLog("refused a caller: the caller's environment sets LD_AUDIT"));
}

// The program that connects execs the app, and a child of it keeps the connection and asks: the helper
// must not take it for the app, whether it accepted the connection at once or only later, as it does
// when systemd starts it for the connection.
TEST(HelperDaemonCallerTest, ConnectingAndThenExecingTheAppIsRefused)
{
    // A program that accepts the argument "60" and simply stays alive, so the process that
    // connected keeps running the app.
    const std::string app = "/bin/sleep"; // the app of these helpers
    for (const bool activated : { false, true }) {
        SCOPED_TRACE(activated ? "accepted late" : "accepted at once");
        test::HelperSandbox sandbox(test::TestPaths::helperTestBuild().string());
        const std::string socket = test::HelperDaemon::socketPath(sandbox.folder.path());
        const std::string result = sandbox.folder.path() / "result";
        UnixSocket listening;
        std::unique_ptr<test::HelperDaemon> daemon;
        if (activated) {
            // The socket listens before any helper exists, so the stranger's connection waits in
            // its queue.
            listening = sandbox.listenForActivation();
            ASSERT_TRUE(listening.isValid());
        } else {
            daemon = sandbox.start({ "--app-exe", app });
            ASSERT_TRUE(daemon->isListening());
        }
        Stranger stranger({ "fork-exec", socket, app, result });
        ASSERT_GT(stranger.pid, 0);
        if (activated) {
            // The file appears after the connecting process has become the app and the request was
            // sent. A helper started now finds the app under the pid that connected, which is the
            // case to be refused.
            ASSERT_TRUE(test::waitFor([&] { return std::filesystem::exists(result + ".asked"); }));
            daemon = sandbox.startActivated(listening, { "--app-exe", app });
        }
        // The result is written when the connection has ended or a reply line has come, so text in
        // it means the outcome is settled.
        ASSERT_TRUE(test::waitFor([&] { return !test::readFile(result).empty(); }));
        EXPECT_EQ(test::readFile(result), "closed\n");
        EXPECT_TRUE(daemon->waitForLog("refused a caller: "));
        EXPECT_TRUE(sandbox.pkcheckCalls().empty());
    }
}

TEST_F(HelperDaemonTest, TakesItsSocketFromSystemd)
{
    // Held for the whole test. As the socket already listens, a caller can connect before the
    // helper is ready and simply waits for its answer.
    const UnixSocket listening = sandbox.listenForActivation();
    ASSERT_TRUE(listening.isValid());
    const auto daemon = sandbox.startActivated(listening);
    EXPECT_EQ(Connection(daemon->socketPath()).ask(HelperWire::versionRequest()),
              (Reply { ProductVersion::text(), {}, {}, false }));
}

} // namespace
