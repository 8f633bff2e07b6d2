/*
 * Exercises the gate in front of privileged tasks, plus the fixed command lines and texts that go
 * with it. run() looks the task up, turns the request away if another is under way, asks the
 * authorise callback and then calls the launch callback, whose answer becomes the outcome. Both
 * callbacks are supplied by the tests, so no dialog opens and no engine starts. Promises hold a
 * run at a chosen point while a second request arrives.
 */
#include "shared/helper/HelperRequests.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

using namespace sorvik;

namespace {

using Authorization = HelperRequests::Authorization;
using Outcome = HelperRequests::Outcome;

// The first three numbers are the process id, its start time and the user id, the same three that
// authorizationCheck() is given further down.
const HelperRequests::Caller kCaller { 4242, 987654, 1000, -1 };

HelperRequests::Authorize allowAll()
{
    return [](const PrivilegedHelper::Task &, const HelperRequests::Caller &) {
        return Authorization::granted;
    };
}

TEST(HelperRequestsTest, TwoConcurrentRunsLaunchExactlyOnce)
{
    std::atomic<int> launches { 0 };
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> entered;
    HelperRequests gate(allowAll(), [&](const PrivilegedHelper::Task &task, uid_t uid) -> HelperRequests::LaunchResult {
        ++launches;
        // A promise can be set once, so a second launch would throw here as well as raise the
        // count.
        entered.set_value();
        released.wait();
        return "{\"task\":\"" + task.id + "\",\"uid\":" + std::to_string(uid) + "}";
    });

    auto first = std::async(std::launch::async, [&] { return gate.run("dns", kCaller); });
    entered.get_future().wait(); // the first run holds the gate
    // Another task than the first, which shows that the gate is shared by the tasks and not kept
    // for each one.
    auto second = std::async(std::launch::async, [&] { return gate.run("icon-cache", kCaller); });
    // This get() returns while the first run is still held, so a busy gate answers at once and
    // does not queue the request.
    EXPECT_EQ(second.get(), Outcome(HelperError::busy));
    EXPECT_TRUE(gate.isRunning());
    // Has to come before first.get(), or both sides would wait for each other.
    release.set_value();
    EXPECT_EQ(first.get(), Outcome(std::string("{\"task\":\"dns\",\"uid\":1000}")));
    EXPECT_EQ(launches.load(), 1);
    EXPECT_FALSE(gate.isRunning());
}

TEST(HelperRequestsTest, EveryEndingClearsTheFlag)
{
    struct Case
    {
        const char *name;
        HelperRequests::Authorize authorize;
        HelperRequests::Launch launch;
        Outcome expected;
    };
    const auto answer = [](const PrivilegedHelper::Task &, uid_t) -> HelperRequests::LaunchResult {
        return "{}";
    };
    const auto fixed = [](Authorization a) {
        return [a](const PrivilegedHelper::Task &, const HelperRequests::Caller &) {
            return a;
        };
    };
    // Whichever callback throws, the exception stays inside run(): from the authorisation it
    // counts as no permission, from the launch as a failed engine. A dismissed dialog has an
    // outcome of its own, apart from a refusal.
    const std::vector<Case> cases = {
        { "refused", fixed(Authorization::refused), answer, HelperError::notAuthorized },
        { "dismissed", fixed(Authorization::dismissed), answer, HelperRequests::Dismissed {} },
        { "authorisation throws",
          [](const PrivilegedHelper::Task &, const HelperRequests::Caller &) -> Authorization {
              throw std::runtime_error("no bus");
          },
          answer, HelperError::notAuthorized },
        { "launch fails", allowAll(),
          [](const PrivilegedHelper::Task &, uid_t) -> HelperRequests::LaunchResult {
              return HelperError::engineFailed;
          },
          HelperError::engineFailed },
        { "launch throws", allowAll(),
          [](const PrivilegedHelper::Task &, uid_t) -> HelperRequests::LaunchResult {
              throw std::runtime_error("spawn failed");
          },
          HelperError::engineFailed },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        HelperRequests gate(c.authorize, c.launch);
        EXPECT_EQ(gate.run("spotlight", kCaller), c.expected);
        EXPECT_FALSE(gate.isRunning());
        EXPECT_EQ(gate.run("spotlight", kCaller), c.expected); // the next request is not busy
    }
}

TEST(HelperRequestsTest, ChecksComeInOrder)
{
    std::atomic<int> authorizations { 0 };
    std::promise<void> answerDialog;
    std::shared_future<void> answered = answerDialog.get_future().share();
    std::promise<void> dialogShown;
    HelperRequests gate(
        [&](const PrivilegedHelper::Task &task, const HelperRequests::Caller &caller) {
            ++authorizations;
            // These expectations run on the thread of the pending request, inside the callback.
            // The right is the task's id behind a fixed prefix.
            EXPECT_EQ(task.right, "com.qetra.DiskSorvik.dns");
            EXPECT_EQ(caller.pid, kCaller.pid);
            dialogShown.set_value();
            answered.wait();
            return Authorization::granted;
        },
        [](const PrivilegedHelper::Task &, uid_t) -> HelperRequests::LaunchResult { return std::string("ok"); });

    // Task ids are matched with their case, so DNS is not dns.
    EXPECT_EQ(gate.run("DNS", kCaller), Outcome(HelperError::unknownTask));
    EXPECT_EQ(authorizations, 0); // the task is looked up before anyone is asked
    auto running = std::async(std::launch::async, [&] { return gate.run("dns", kCaller); });
    dialogShown.get_future().wait();
    // While the password is being asked for, a second request is busy and asks nobody.
    EXPECT_EQ(gate.run("dns", kCaller), Outcome(HelperError::busy));
    // The lookup comes before the busy check: an unknown id is reported as such even while another
    // run holds the gate.
    EXPECT_EQ(gate.run("nope", kCaller), Outcome(HelperError::unknownTask));
    EXPECT_EQ(authorizations, 1);
    answerDialog.set_value();
    EXPECT_EQ(running.get(), Outcome(std::string("ok")));
}

TEST(PrivilegedHelperTest, TasksCommandLinesAndErrorTexts)
{
    EXPECT_EQ(PrivilegedHelper::task("DNS"), std::nullopt);
    const auto iconCache = PrivilegedHelper::task("icon-cache");
    ASSERT_TRUE(iconCache);
    EXPECT_EQ(iconCache->right, "com.qetra.DiskSorvik.icon-cache");
    EXPECT_EQ(PrivilegedHelper::engineArguments(*iconCache),
              (std::vector<std::string> { "maintain", "icon-cache", "--yes", "--json" }));
    const auto environment = PrivilegedHelper::engineEnvironment(501);
    // The engine runs with root's home, and the user who asked is passed on in SUDO_UID.
    EXPECT_EQ(environment.at("SUDO_UID"), "501");
    EXPECT_EQ(environment.at("HOME"), "/root");
    // The exact size makes the test fail when a further variable slips into the environment.
    EXPECT_EQ(environment.size(), 3u);
    // pkcheck takes the process as id, start time and user id joined by commas; the start time
    // tells the caller from a later process that reuses the id.
    EXPECT_EQ(PrivilegedHelper::authorizationCheck(*iconCache, 4242, 987654, 1000),
              (std::vector<std::string> { "pkcheck", "--action-id", "com.qetra.DiskSorvik.icon-cache", "--process",
                                          "4242,987654,1000", "--allow-user-interaction" }));

    for (HelperError e : { HelperError::unknownTask, HelperError::notAuthorized, HelperError::busy,
                           HelperError::engineInvalid, HelperError::engineFailed })
        EXPECT_EQ(helpererror::fromRaw(helpererror::rawValue(e)), e);
    EXPECT_EQ(helpererror::rawValue(HelperError::notAuthorized), "not_authorized");
    EXPECT_EQ(helpererror::fromRaw("Busy"), std::nullopt);
}

TEST(PrivilegedHelperTest, TaskTextInLogsIsEscapedAndCut)
{
    // A line break becomes \n, other control characters and invalid bytes become \x with two
    // upper-case hex digits, and a backslash is doubled so that typed text cannot pass for an
    // escape. Printable letters beyond ASCII stay. The limit of 64 counts characters before
    // escaping: 100 line breaks give 64 times \n, 128 characters, and then the ellipsis. The
    // length 8 in the third case keeps the zero byte, which would otherwise end the string after
    // "a".
    const std::pair<std::string, std::string> cases[] = {
        { "dns", "dns" },
        { "dns\nFAKE LOG LINE", "dns\\nFAKE LOG LINE" },
        { std::string("a\0b\x1b[31m", 8), "a\\x00b\\x1B[31m" },
        { "back\\slash", "back\\\\slash" },
        { "\xC2\x85next", "\\xC2\\x85next" }, // U+0085, a C1 line break
        { "bad \xFF byte", "bad \\xFF byte" },
        { "ünïcödé", "ünïcödé" },
        { std::string(64, 'x'), std::string(64, 'x') },
        { std::string(65, 'x'), std::string(64, 'x') + "…" },
        { std::string(100, '\n'),
          [] {
              std::string s;
              for (int i = 0; i < 64; ++i)
                  s += "\\n";
              return s + "…";
          }() },
    };
    for (const auto &[text, logged] : cases)
        EXPECT_EQ(PrivilegedHelper::loggableTaskText(text), logged);
}

} // namespace
