#include "shared/helper/HelperRequests.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

using namespace sorvik;

namespace {

HelperRequests::Authorize allowAll()
{
    return [](const PrivilegedHelper::Task &, std::string_view) {
        return true;
    };
}

TEST(HelperRequestsTest, TwoConcurrentRunsLaunchExactlyOnce)
{
    std::atomic<int> launches { 0 };
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> entered;
    HelperRequests gate(allowAll(), [&](const PrivilegedHelper::Task &task, uid_t) -> HelperRequests::Outcome {
        ++launches;
        entered.set_value();
        released.wait();
        return std::string("{\"task\":\"" + task.id + "\"}");
    });

    auto first = std::async(std::launch::async, [&] { return gate.run("dns", "auth", 1000); });
    entered.get_future().wait(); // the first run holds the gate
    auto second = std::async(std::launch::async, [&] { return gate.run("icon-cache", "auth", 1000); });
    EXPECT_EQ(second.get(), HelperRequests::Outcome(HelperError::busy));
    EXPECT_TRUE(gate.isRunning());
    release.set_value();
    EXPECT_EQ(first.get(), HelperRequests::Outcome(std::string("{\"task\":\"dns\"}")));
    EXPECT_EQ(launches.load(), 1);
    EXPECT_FALSE(gate.isRunning());
}

TEST(HelperRequestsTest, FailedLaunchClearsTheFlag)
{
    int launches = 0;
    HelperRequests failing(allowAll(), [&](const PrivilegedHelper::Task &, uid_t) -> HelperRequests::Outcome {
        ++launches;
        return HelperError::engineFailed;
    });
    EXPECT_EQ(failing.run("dns", "", 0), HelperRequests::Outcome(HelperError::engineFailed));
    EXPECT_FALSE(failing.isRunning());
    EXPECT_EQ(failing.run("dns", "", 0), HelperRequests::Outcome(HelperError::engineFailed));
    EXPECT_EQ(launches, 2);

    HelperRequests throwing(allowAll(), [](const PrivilegedHelper::Task &, uid_t) -> HelperRequests::Outcome {
        throw std::runtime_error("spawn failed");
    });
    EXPECT_EQ(throwing.run("spotlight", "", 0), HelperRequests::Outcome(HelperError::engineFailed));
    EXPECT_FALSE(throwing.isRunning());
}

TEST(HelperRequestsTest, ChecksComeInOrder)
{
    int authorizations = 0;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> entered;
    HelperRequests gate(
        [&](const PrivilegedHelper::Task &, std::string_view authorization) {
            ++authorizations;
            return authorization == "granted";
        },
        [&](const PrivilegedHelper::Task &, uid_t) -> HelperRequests::Outcome {
            entered.set_value();
            released.wait();
            return std::string("ok");
        });

    EXPECT_EQ(gate.run("DNS", "granted", 0), HelperRequests::Outcome(HelperError::unknownTask));
    EXPECT_EQ(authorizations, 0); // the task is checked before the authorisation
    auto running = std::async(std::launch::async, [&] { return gate.run("dns", "granted", 0); });
    entered.get_future().wait();
    // A refused caller hears not_authorized even while another task runs.
    EXPECT_EQ(gate.run("dns", "denied", 0), HelperRequests::Outcome(HelperError::notAuthorized));
    release.set_value();
    EXPECT_EQ(running.get(), HelperRequests::Outcome(std::string("ok")));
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
    EXPECT_EQ(environment.at("SUDO_UID"), "501");
    EXPECT_EQ(environment.at("HOME"), "/root");
    EXPECT_EQ(environment.size(), 3u);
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
