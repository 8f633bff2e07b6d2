#include "platform/instance/AppOpener.h"
#include "platform/instance/SingleInstance.h"
#include "tests/support/TempDir.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using namespace sorvik;
using namespace sorvik::platform;
using namespace std::chrono_literals;

namespace {

class AppOpenerTest : public ::testing::Test
{
protected:
    AppOpenerTest()
    {
        static int argc = 1;
        static char name[] = "tests_platform_instance";
        static char *argv[] = { name, nullptr };
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
        ::chmod(dir.path().c_str(), 0700);
        // Stands in for the app: notes the links it was started with.
        app = dir.write("bin/disk-sorvik", "#!/bin/sh\necho \"$@\" >> '" + (dir / "started").string() + "'\n");
        ::chmod(app.c_str(), 0755);
    }

    template<typename Condition> static bool waitFor(Condition condition)
    {
        QTimer tick;
        tick.start(10);
        const auto limit = std::chrono::steady_clock::now() + 20s;
        while (!condition() && std::chrono::steady_clock::now() < limit)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return condition();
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
    EXPECT_TRUE(waitFor([&] { return !received.isEmpty(); }));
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
        EXPECT_TRUE(waitFor([&] { return !started().empty(); }));
        EXPECT_EQ(started(), "disksorvik://overview\n");
    }
}

TEST(AppOpener, TheAppIsInTheBinFolderOfTheSamePrefix)
{
    EXPECT_EQ(AppOpener::appBeside("/usr/libexec/disk-sorvik/disk-sorvik-monitor"), "/usr/bin/disk-sorvik");
    EXPECT_EQ(AppOpener::appBeside("/opt/ds/build/libexec/disk-sorvik/disk-sorvik-widgets"),
              "/opt/ds/build/bin/disk-sorvik");
}
