/*
 * Runs the helper client against a helper daemon that each test starts in its own sandbox, with
 * scripts in place of the engine and of pkcheck, the program that asks for the password. A request
 * goes from the client over a Unix socket to the daemon, and its result comes back through the
 * manual executor, so a test has to keep running that executor while it waits. Holding a script
 * freezes a request at a known step. The status and registration tests need no daemon: they use a
 * temporary install prefix and a fake pkexec.
 */
#include "SorvikKit/maintenance/HelperClient.h"
#include "shared/helper/HelperWire.h"
#include "shared/ipc/UnixSocket.h"
#include "tests/support/FakeScript.h"
#include "tests/support/HelperSandbox.h"
#include "tests/support/ManualExecutor.h"
#include "tests/support/Processes.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace sorvik;
using namespace std::chrono_literals;
using Kind = HelperRunError::Kind;
namespace fs = std::filesystem;

namespace {

// Looked up once, before any test runs, and dereferenced without a check, so dns has to remain a
// known task name.
const PrivilegedHelper::Task kDNS = *PrivilegedHelper::task("dns");

HelperRunResult failed(Kind kind)
{
    return HelperRunResult::failed(HelperRunError::of(kind));
}

struct HelperClientTest : ::testing::Test
{
    // Delivers the results of all clients in a test. The clients are locals of the test bodies, so
    // they are gone before it is destroyed.
    test::ManualExecutor executor;

    // Sets the socket and the user the client expects the helper to run as, and leaves the rest at
    // its defaults. With another user id the client does not accept the helper, as the "helper not
    // run by root" case shows.
    HelperClient::Setup setupFor(const test::HelperDaemon &daemon) const
    {
        HelperClient::Setup setup;
        setup.socketPath = daemon.socketPath();
        setup.systemUID = ::geteuid(); // the test build runs as us
        return setup;
    }

    // Runs the executor until the value arrives.
    template<typename T> std::optional<T> await(std::optional<T> &value)
    {
        // The daemon answers in real time, so one pass of the executor may find nothing to do yet;
        // this repeats it until the callback has filled the value. If the wait runs out the test
        // fails here and an empty value is returned.
        EXPECT_TRUE(test::waitFor([&] {
            executor.runUntilIdle();
            return value.has_value();
        }));
        return value;
    }

    // Turns the callback into a return value. An empty result means that no answer came, and it
    // equals none of the expected ones.
    std::optional<HelperRunResult> run(HelperClient &client, const PrivilegedHelper::Task &task)
    {
        std::optional<HelperRunResult> result;
        client.run(task, [&](HelperRunResult r) { result = std::move(r); });
        return await(result);
    }
};

TEST_F(HelperClientTest, EachReplyShape)
{
    // One request from start to end. Several causes give the same noReply, so asksForPassword also
    // records how far the request got: a refusal by the client, or of an unknown task, must come
    // before any password dialog.
    struct Case
    {
        const char *name;
        std::string engineBody;
        // Called when the daemon is already listening but before the client exists, so it can
        // change the sandbox under a running helper as well as the client's setup.
        std::function<void(const test::HelperSandbox &, HelperClient::Setup &)> prepare;
        PrivilegedHelper::Task task;
        HelperRunResult expected;
        bool asksForPassword;
    };
    const auto nothing = [](const test::HelperSandbox &, HelperClient::Setup &) {
    };
    // Sets the exit status of the fake pkcheck: 3 stands for a dismissed dialog and 1 for a
    // refusal, and the client must report the two differently.
    const auto pkcheckSays = [](int status) {
        return [status](const test::HelperSandbox &sandbox, HelperClient::Setup &) {
            sandbox.answer(status);
        };
    };
    const std::vector<Case> cases = {
        { "answered", "echo '{\"status\":\"ok\"}'", nothing, kDNS, HelperRunResult::answered("{\"status\":\"ok\"}\n"),
          true },
        { "dialog dismissed", "echo '{}'", pkcheckSays(3), kDNS, HelperRunResult::dismissed(), true },
        { "not allowed", "echo '{}'", pkcheckSays(1), kDNS, failed(Kind::notAuthorized), true },
        { "engine changed", "echo '{}'",
          [](const test::HelperSandbox &sandbox, HelperClient::Setup &) {
              // One more byte is enough for the helper to reject the engine, even though it was in
              // order when the daemon started. The password has been asked for by then.
              std::ofstream(sandbox.engine.path, std::ios::app) << '#';
          },
          kDNS, failed(Kind::engineInvalid), true },
        { "engine silent", "exit 0", nothing, kDNS, failed(Kind::noReply), true },
        { "task the helper does not know",
          "echo '{}'",
          nothing,
          { "defrag", "com.qetra.DiskSorvik.defrag", "" },
          failed(Kind::noReply),
          false },
        { "another build", "echo '{}'",
          [](const test::HelperSandbox &, HelperClient::Setup &setup) { setup.versionText = "0.0.9 (7)"; }, kDNS,
          failed(Kind::versionMismatch), false },
        { "helper not run by root", "echo '{}'",
          [](const test::HelperSandbox &, HelperClient::Setup &setup) { setup.systemUID = ::geteuid() + 1; }, kDNS,
          failed(Kind::noReply), false },
        { "no helper listening", "echo '{}'",
          [](const test::HelperSandbox &sandbox, HelperClient::Setup &setup) {
              setup.socketPath = (sandbox.folder / "absent.sock").string();
          },
          kDNS, failed(Kind::noReply), false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new sandbox for each case, so the pkcheck calls counted below are those of this case
        // alone.
        test::HelperSandbox sandbox(test::TestPaths::helperTestBuild().string(), c.engineBody);
        auto daemon = sandbox.start();
        ASSERT_TRUE(daemon->isListening());
        auto setup = setupFor(*daemon);
        c.prepare(sandbox, setup);
        HelperClient client(setup, executor);
        EXPECT_EQ(run(client, c.task), c.expected);
        EXPECT_EQ(sandbox.pkcheckCalls().size(), c.asksForPassword ? 1u : 0u);
    }
}

TEST_F(HelperClientTest, BusyWhileAnotherRunWaitsForItsPassword)
{
    test::HelperSandbox sandbox(test::TestPaths::helperTestBuild().string());
    auto daemon = sandbox.start();
    ASSERT_TRUE(daemon->isListening());
    HelperClient client(setupFor(*daemon), executor);

    test::HelperSandbox::hold(sandbox.pkcheck);
    std::optional<HelperRunResult> first;
    client.run(kDNS, [&](HelperRunResult r) { first = std::move(r); });
    // Without this wait the second run could reach the helper first, and the wrong one of the two
    // would be told that it is busy.
    ASSERT_TRUE(test::waitFor([&] { return !sandbox.pkcheckCalls().empty(); }));
    // The helper does not queue a second request; it answers at once while the first still waits
    // for its password.
    EXPECT_EQ(run(client, *PrivilegedHelper::task("icon-cache")), failed(Kind::busy));
    test::HelperSandbox::release(sandbox.pkcheck);
    ASSERT_TRUE(await(first));
    EXPECT_TRUE(first->output);
}

TEST_F(HelperClientTest, StopsWaitingAfterItsReplyWait)
{
    test::HelperSandbox sandbox(test::TestPaths::helperTestBuild().string());
    auto daemon = sandbox.start();
    ASSERT_TRUE(daemon->isListening());
    auto setup = setupFor(*daemon);
    // Shortened so that the test does not sit out the default wait. The held engine makes sure
    // that no reply can come earlier.
    setup.replyWait = 1s;
    test::HelperSandbox::hold(sandbox.engine);
    {
        HelperClient client(setup, executor);
        EXPECT_EQ(run(client, kDNS), failed(Kind::noReply));
    }
    // The client is already destroyed at this point, so the log line shows that the helper's run
    // does not depend on anyone waiting for it.
    test::HelperSandbox::release(sandbox.engine);
    EXPECT_TRUE(daemon->waitForLog("ran dns")); // the run itself went on to its end
}

TEST_F(HelperClientTest, ClosingTheClientAbandonsItsCalls)
{
    test::HelperSandbox sandbox(test::TestPaths::helperTestBuild().string());
    auto daemon = sandbox.start();
    ASSERT_TRUE(daemon->isListening());
    test::HelperSandbox::hold(sandbox.pkcheck);
    bool completed = false;
    {
        HelperClient client(setupFor(*daemon), executor);
        client.run(kDNS, [&](HelperRunResult) { completed = true; });
        // Makes sure that the call has reached the password step before the client is closed;
        // otherwise there might be nothing to abandon.
        ASSERT_TRUE(test::waitFor([&] { return !sandbox.pkcheckCalls().empty(); }));
    }
    // Runs anything the closed client may have left queued, so a late callback would be caught by
    // the check below.
    executor.runUntilIdle();
    EXPECT_FALSE(completed);
    // The helper hears the hang-up and stops asking for the password.
    EXPECT_TRUE(daemon->waitForLog("the caller left while its password was asked for dns"));
}

// A prefix laid out as the package installs it, with files the test can make right or wrong.
struct Installed
{
    // Has to stay the first member, because the initialisers below write their files into it.
    test::TempDir root;
    fs::path app = root.write("bin/disk-sorvik", "app");
    fs::path helper = root.write("libexec/disk-sorvik/disk-sorvik-helper", "helper");
    // Just a path: no file is created, and each case decides what lies there.
    fs::path socket = root / "helper.sock";
};

TEST_F(HelperClientTest, Status)
{
    // The cases marked unsupported have no socket either, yet they expect unsupported and not
    // notRegistered. The installed files are therefore judged before the socket.
    struct Case
    {
        const char *name;
        std::function<void(Installed &, HelperClient::Setup &)> prepare;
        HelperStatus expected;
    };
    // A bound socket's file stays after the socket is closed, as systemd's stays while it listens.
    const auto listen = [](Installed &installed, HelperClient::Setup &) {
        const UnixSocket socket = UnixSocket::stream();
        const auto address = UnixSocket::address(installed.socket.string());
        // Bound but never listened on, and closed when the lambda returns. The status must come
        // from the socket's file, because a connection would be refused here.
        ASSERT_EQ(::bind(socket.fd(), reinterpret_cast<const sockaddr *>(&*address), sizeof *address), 0);
    };
    std::vector<Case> cases = {
        { "enabled", listen, HelperStatus::enabled },
        { "socket unit not enabled", [](Installed &, HelperClient::Setup &) {}, HelperStatus::notRegistered },
        { "a plain file where the socket goes",
          [](Installed &installed, HelperClient::Setup &) { installed.root.write("helper.sock", ""); },
          HelperStatus::notRegistered },
        { "app in the build tree",
          [](Installed &installed, HelperClient::Setup &setup) { setup.buildTree = installed.root.path().string(); },
          HelperStatus::unsupported },
        { "app writable by others",
          [](Installed &installed, HelperClient::Setup &) { ::chmod(installed.app.c_str(), 0777); },
          HelperStatus::unsupported },
        { "no helper beside the app", [](Installed &installed, HelperClient::Setup &) { fs::remove(installed.helper); },
          HelperStatus::unsupported },
        { "files of another user", [](Installed &, HelperClient::Setup &setup) { setup.systemUID = ::geteuid() + 1; },
          HelperStatus::unsupported },
    };
    // Only root may give a file to another user, so this case is left out for everyone else.
    if (::geteuid() == 0) {
        cases.push_back({ "socket of another user",
                          [&](Installed &installed, HelperClient::Setup &setup) {
                              listen(installed, setup);
                              // The group id of -1 leaves the group unchanged. The installed files
                              // still belong to the expected user, so the socket's owner alone
                              // decides the result.
                              ASSERT_EQ(::chown(installed.socket.c_str(), 65534, static_cast<gid_t>(-1)), 0);
                          },
                          HelperStatus::notRegistered });
    }
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Installed installed;
        HelperClient::Setup setup;
        setup.program = installed.app.string();
        setup.socketPath = installed.socket.string();
        setup.systemUID = ::geteuid();
        // A folder that does not contain the prefix, so that the build tree check does not decide
        // the other cases.
        setup.buildTree = "/nowhere";
        c.prepare(installed, setup);
        EXPECT_EQ(HelperClient(setup, executor).status(), c.expected);
    }
    // The test program itself lies in the build tree.
    HelperClient::Setup here;
    // Two levels up from the libexec folder: /b/x/libexec gives /b. The path is made canonical
    // first, because the parent of a path with links in it can be a different folder.
    here.buildTree = fs::canonical(test::TestPaths::libexec()).parent_path().parent_path().string();
    EXPECT_EQ(HelperClient(here, executor).status(), HelperStatus::unsupported);
}

TEST_F(HelperClientTest, RegisterAndUnregisterThroughPkexec)
{
    // Adds its arguments as a line to the calls file and exits with the number in the answer file,
    // or with 0 while that file does not exist.
    const test::FakeScript pkexec("echo \"$*\" >> @DIR@/calls\nexit \"$(cat @DIR@/answer 2>/dev/null || echo 0)\"",
                                  "pkexec");
    HelperClient::Setup setup;
    setup.pkexec = pkexec.path;
    HelperClient client(setup, executor);
    const auto change = [&](bool enable) {
        // The outer optional says whether the callback was called, the inner one holds the failure
        // text and is empty on success. A missing call becomes "no answer", which matches none of
        // the expectations.
        std::optional<std::optional<std::string>> failure;
        const auto done = [&](std::optional<std::string> f) {
            failure = std::move(f);
        };
        enable ? client.registerHelper(done) : client.unregisterHelper(done);
        return await(failure).value_or("no answer");
    };

    EXPECT_EQ(change(true), std::nullopt);
    EXPECT_EQ(change(false), std::nullopt);
    pkexec.dir.write("answer", "126"); // the password dialog was dismissed
    // On failure the client hands back the full command as text, with pkexec in front, instead of
    // an error description.
    EXPECT_EQ(change(true), "pkexec systemctl enable --now disk-sorvik-helper.socket");
    EXPECT_EQ(change(false), "pkexec systemctl disable --now disk-sorvik-helper.socket");
    // Four lines for four changes: the refused ones reached pkexec too, and the client did not try
    // any of them again.
    EXPECT_EQ(test::readFile(pkexec.dir / "calls"),
              "systemctl enable --now disk-sorvik-helper.socket\nsystemctl disable --now disk-sorvik-helper.socket\n"
              "systemctl enable --now disk-sorvik-helper.socket\nsystemctl disable --now disk-sorvik-helper.socket\n");

    // A pkexec that cannot be started has to end in the same text as a refused one, and the
    // callback must still be called.
    setup.pkexec = pkexec.file("missing");
    HelperClient without(setup, executor);
    std::optional<std::optional<std::string>> failure;
    without.registerHelper([&](std::optional<std::string> f) { failure = std::move(f); });
    EXPECT_EQ(await(failure).value_or("no answer"), HelperClient::registerCommand());
}

} // namespace
