#include "platform/instance/AppOpener.h"
#include "platform/instance/SingleInstance.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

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
    const std::optional<std::string> sockets[] = { (dir.mkdir("empty") / "app.sock").string(), std::nullopt };
    for (const auto &socket : sockets) {
        std::filesystem::remove(dir / "started");
        {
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
