/*
 * Checks how a link reaches the app: over the socket of a running instance, or by starting the
 * program when nobody listens. A shell script takes the app's place and appends its arguments to a
 * file, so a test reads there whether a start took place and with which arguments. The running
 * side is a real SingleInstance inside the test process, so the tests turn the event loop while
 * they wait for links or for the script's output.
 */
#include "platform/instance/AppOpener.h"
#include "platform/instance/SingleInstance.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <sys/stat.h>

using namespace sorvik;
using namespace sorvik::platform;

namespace {

class AppOpenerTest : public ::testing::Test
{
protected:
    AppOpenerTest()
    {
        test::ensureCoreApplication();
        ::chmod(dir.path().c_str(), 0700);
        // Stands in for the app: notes the links it was started with.
        app = dir.write("bin/disk-sorvik", "#!/bin/sh\necho \"$@\" >> '" + (dir / "started").string() + "'\n");
        ::chmod(app.c_str(), 0755);
    }

    // The tests take an empty result to mean that the script has not run.
    std::string started() const { return test::readFile(dir / "started"); }

    test::TempDir dir;
    std::filesystem::path app;
};

} // namespace

TEST_F(AppOpenerTest, HandsTheLinkToTheRunningApp)
{
    SingleInstance instance(dir.mkdir("runtime").string());
    ASSERT_EQ(instance.claim(), SingleInstance::Claim::First);
    QStringList received;
    QObject::connect(&instance, &SingleInstance::linksReceived, [&](const QStringList &urls) { received += urls; });

    AppOpener opener(app.string(), instance.socketPath());
    opener.open("disksorvik://overview");
    EXPECT_TRUE(test::runEventsUntil([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received, QStringList { "disksorvik://overview" });
    EXPECT_EQ(started(), "");
}

TEST_F(AppOpenerTest, StartsTheAppWithTheLinkWhenNoneListens)
{
    // Two ways to have nobody listening: a socket path in a folder where no instance made its
    // claim, and no path at all.
    const std::optional<std::string> sockets[] = { (dir.mkdir("empty") / "app.sock").string(), std::nullopt };
    for (const auto &socket : sockets) {
        // The script appends, so a line left from the round before would end the wait below at
        // once and spoil the comparison.
        std::filesystem::remove(dir / "started");
        {
            // The opener is gone before the wait begins: a link given to it just before its
            // destruction must still start the app.
            AppOpener opener(app.string(), socket);
            opener.open("disksorvik://overview");
        }
        EXPECT_TRUE(test::runEventsUntil([&] { return !started().empty(); }));
        EXPECT_EQ(started(), "disksorvik://overview\n");
    }
}

TEST(AppOpener, TheAppIsInTheBinFolderOfTheSamePrefix)
{
    EXPECT_EQ(AppOpener::appBeside("/usr/libexec/disk-sorvik/disk-sorvik-monitor"), "/usr/bin/disk-sorvik");
    EXPECT_EQ(AppOpener::appBeside("/opt/ds/build/libexec/disk-sorvik/disk-sorvik-widgets"),
              "/opt/ds/build/bin/disk-sorvik");
}

// The monitor's scan request: the running app takes it; without one the app is started without a window.
TEST_F(AppOpenerTest, ABackgroundRequestGoesToTheRunningAppElseStartsItWithoutAWindow)
{
    // Atomic, so the callback may write from another thread while the test reads.
    struct Answer
    {
        std::atomic<bool> done { false };
        std::atomic<bool> delivered { false };
    };
    const std::string link = "disksorvik://scan?background=1&refresh=1";
    const std::optional<std::string> sockets[] = { (dir.mkdir("nobody") / "app.sock").string(), std::nullopt };
    for (const auto &socket : sockets) {
        std::filesystem::remove(dir / "started");
        Answer answer;
        {
            AppOpener opener(app.string(), socket);
            opener.openInBackground(link, [&](bool delivered) {
                // Stored before done, so whoever sees done as true also reads the final value
                // here.
                answer.delivered = delivered;
                answer.done = true;
            });
        }
        // Checked without a wait: the callback must have run by the time the opener's destructor
        // returns.
        EXPECT_TRUE(answer.done);
        // Starting the app with the request counts as delivery too.
        EXPECT_TRUE(answer.delivered);
        EXPECT_TRUE(test::runEventsUntil([&] { return !started().empty(); }));
        EXPECT_EQ(started(), "--background " + link + "\n");
    }

    // An app that cannot be started: not delivered.
    Answer failed;
    {
        AppOpener opener((dir / "bin/missing").string(), std::nullopt);
        opener.openInBackground(link, [&](bool delivered) {
            failed.delivered = delivered;
            failed.done = true;
        });
    }
    EXPECT_TRUE(failed.done);
    EXPECT_FALSE(failed.delivered);

    // Cleared so that the empty check at the end speaks for the running instance alone.
    std::filesystem::remove(dir / "started");
    SingleInstance instance(dir.mkdir("runtime").string());
    ASSERT_EQ(instance.claim(), SingleInstance::Claim::First);
    QStringList received;
    QObject::connect(&instance, &SingleInstance::linksReceived, [&](const QStringList &urls) { received += urls; });
    Answer answer;
    AppOpener opener(app.string(), instance.socketPath());
    opener.openInBackground(link, [&](bool delivered) {
        answer.delivered = delivered;
        answer.done = true;
    });
    EXPECT_TRUE(test::runEventsUntil([&] { return answer.done.load(); }));
    EXPECT_TRUE(answer.delivered);
    EXPECT_EQ(received, QStringList { QString::fromStdString(link) });
    EXPECT_EQ(started(), "");
}
