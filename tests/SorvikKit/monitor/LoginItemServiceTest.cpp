/*
 * Runs the login item service against real files in a temporary home and checks what it writes,
 * reads back, starts and removes. Home puts a small shell script in the monitor's place and hands
 * the service that path, a folder for the autostart entry and the shared container. Registering
 * writes the entry and may start the script, which appends a line to a file that the tests poll;
 * the status is worked out from the entry's text.
 */
#include "SorvikKit/monitor/LoginItemService.h"
#include "shared/files/MonitorLock.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>

using namespace sorvik;
using namespace std::chrono_literals;

namespace {

// A home of its own with a stand-in monitor that notes each start, at a path that needs quoting.
struct Home
{
    test::TempDir dir;
    std::string monitor;
    SharedFiles container { dir / "state" };
    LoginItemService service;

    Home()
        : monitor(dir.mkdir("prefix $HOME/\"odd\" 100%/libexec").string() + "/disk-sorvik-monitor")
        , service(monitor, dir / "config" / "autostart", container)
    {
        // The single quotes in the script keep the shell from expanding anything in the path of
        // the starts file. It appends with >>, so two starts leave two lines and a test can count
        // them.
        dir.write("prefix $HOME/\"odd\" 100%/libexec/disk-sorvik-monitor",
                  "#!/bin/sh\necho started >> '" + (dir / "starts").string() + "'\n");
        ::chmod(monitor.c_str(), 0755);
    }

    std::string entry() const { return test::readFile(*service.entryPath()); }
    bool started() const
    {
        // The monitor runs as a process of its own, so its file can appear some time after
        // registerItem returns. A monitor that doesn't start costs the full 20 s before this gives
        // false.
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (!std::filesystem::exists(dir / "starts") && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(20ms);
        return std::filesystem::exists(dir / "starts");
    }
};

bool validates(const std::filesystem::path &entry)
{
    const std::string command = "desktop-file-validate '" + entry.string() + "'";
    return std::system(command.c_str()) == 0;
}

} // namespace

TEST(LoginItemService, RegisterWritesAValidAutostartEntryAndStartsTheMonitor)
{
    if (std::system("command -v desktop-file-validate >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "desktop-file-validate is not installed (make deps installs it)";
    Home home;
    ASSERT_TRUE(home.service.isSupported());
    EXPECT_EQ(home.service.status(), MonitorStatus::notRegistered);
    ASSERT_EQ(home.service.registerItem(), std::nullopt);
    EXPECT_TRUE(validates(*home.service.entryPath()));
    // Two escapes lie on top of each other here: quoting puts a backslash before $ and ", and the
    // entry's string format doubles that backslash. A percent sign would begin a field code in
    // Exec, so 100% becomes 100%%.
    EXPECT_NE(home.entry().find("\nExec=\"" + home.dir.path().string() +
                                "/prefix \\\\$HOME/\\\\\"odd\\\\\" 100%%/libexec/disk-sorvik-monitor\"\n"),
              std::string::npos)
        << home.entry();
    EXPECT_EQ(home.service.status(), MonitorStatus::enabled);
    EXPECT_TRUE(home.started());
}

TEST(LoginItemService, StatusComesFromTheEntry)
{
    struct Case
    {
        const char *name;
        std::optional<std::string> entry; // none: no file
        MonitorStatus status;
    };
    const std::string program = "TryExec=@MONITOR@\n";
    // A switch-off flag gives requiresApproval, but only inside [Desktop Entry]: Hidden=true under
    // the action group leaves the item enabled. A file without the [Desktop Entry] header is
    // notFound rather than notRegistered, which is the answer for an absent file.
    const Case cases[] = {
        { "no entry", std::nullopt, MonitorStatus::notRegistered },
        { "enabled", "[Desktop Entry]\nType=Application\n" + program, MonitorStatus::enabled },
        { "hidden", "[Desktop Entry]\n" + program + "Hidden=true\n", MonitorStatus::requiresApproval },
        { "switched off", "[Desktop Entry]\n" + program + "X-GNOME-Autostart-enabled=false\n",
          MonitorStatus::requiresApproval },
        { "program gone", "[Desktop Entry]\nTryExec=/nowhere/disk-sorvik-monitor\n", MonitorStatus::notFound },
        { "not an entry", "Exec=@MONITOR@\n", MonitorStatus::notFound },
        { "flags of another group", "[Desktop Entry]\n" + program + "[Desktop Action x]\nHidden=true\n",
          MonitorStatus::enabled },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Home home;
        if (c.entry) {
            std::string text = *c.entry;
            // Nine is the length of @MONITOR@. The search restarts at the front after each
            // replacement and ends once no marker is left.
            for (auto at = text.find("@MONITOR@"); at != std::string::npos; at = text.find("@MONITOR@"))
                text.replace(at, 9, home.monitor);
            home.dir.write("config/autostart/com.qetra.DiskSorvik.Monitor.desktop", text);
        }
        EXPECT_EQ(home.service.status(), c.status);
    }
}

TEST(LoginItemService, UsersOwnSwitchSurvivesRegistering)
{
    for (const char *flag : { "Hidden=true", "X-GNOME-Autostart-enabled=false" }) {
        SCOPED_TRACE(flag);
        Home home;
        home.dir.write("config/autostart/com.qetra.DiskSorvik.Monitor.desktop",
                       std::string("[Desktop Entry]\nType=Application\nExec=/old/monitor\n") + flag + "\n");
        ASSERT_EQ(home.service.registerItem(), std::nullopt);
        // The entry is rewritten for the current program, yet the flag line is carried over from
        // the old text, so the status stays requiresApproval.
        EXPECT_NE(home.entry().find(std::string("\n") + flag + "\n"), std::string::npos);
        EXPECT_EQ(home.entry().find("/old/monitor"), std::string::npos);
        EXPECT_EQ(home.service.status(), MonitorStatus::requiresApproval);
        // Turning it back on is the user's step; the app does not start what they switched off.
        home.dir.write("config/autostart/com.qetra.DiskSorvik.Monitor.desktop",
                       *LoginItemService::entryText(home.monitor, false, false));
        ASSERT_EQ(home.service.registerItem(), std::nullopt);
        ASSERT_TRUE(home.started());
        // Exactly one line shows that the first registration, with the flag set, started nothing;
        // otherwise there would be two.
        EXPECT_EQ(test::readFile(home.dir / "starts"), "started\n");
    }
}

TEST(LoginItemService, UnregisterRemovesTheEntryAndSignalsOnlyOurMonitor)
{
    Home home;
    ASSERT_EQ(home.service.registerItem(), std::nullopt);
    // This test program holds the lock as if it were the monitor: its own program is another, so it
    // must not be sent the stop signal (it would end the test).
    MonitorLock lock(home.container);
    ASSERT_EQ(lock.claim(), MonitorLock::Claim::Acquired);
    ASSERT_EQ(MonitorLock::holder(home.container), ::getpid());

    // The lock's holder runs another program than the one this service was given, so unregistering
    // removes the entry, sends no signal and still reports success.
    EXPECT_EQ(home.service.unregisterItem(), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(*home.service.entryPath()));
    EXPECT_EQ(home.service.status(), MonitorStatus::notRegistered);
    EXPECT_TRUE(MonitorLock::isHeld(home.container));
    EXPECT_EQ(home.service.unregisterItem(), std::nullopt); // nothing left to remove is no failure
}

TEST(LoginItemService, StampNamesTheProgramAndItsModificationTime)
{
    struct Case
    {
        timespec mtime;
        std::string seconds;
    };
    // The fraction is cut, not rounded, to seven digits and loses its trailing zeros, with one
    // digit kept: 500,000,000 ns gives .5, zero gives .0 and 123,456,789 ns gives .1234567, where
    // rounding would give .1234568.
    const Case cases[] = {
        { { 1'700'000'000, 500'000'000 }, "1700000000.5" },
        { { 1'700'000'000, 0 }, "1700000000.0" },
        { { 1'712'345'678, 123'456'789 }, "1712345678.1234567" },
    };
    Home home;
    for (const auto &c : cases) {
        // utimensat takes the access time first and the modification time second; the stamp is
        // built from the second.
        const timespec times[2] = { c.mtime, c.mtime };
        ASSERT_EQ(::utimensat(AT_FDCWD, home.monitor.c_str(), times, 0), 0);
        EXPECT_EQ(home.service.bundleStamp(), home.monitor + "|" + c.seconds);
    }
    EXPECT_EQ(LoginItemService("/nowhere/monitor", std::nullopt, std::nullopt).bundleStamp(), std::nullopt);
}

TEST(LoginItemService, WhereTheEntryAndTheMonitorAre)
{
    struct Case
    {
        Environment environment;
        std::optional<std::filesystem::path> folder;
    };
    // A relative XDG_CONFIG_HOME is treated as if it were unset, so the folder falls back to
    // .config below HOME. With neither variable there is no folder at all.
    const Case cases[] = {
        { { { "XDG_CONFIG_HOME", "/c" }, { "HOME", "/h" } }, "/c/autostart" },
        { { { "XDG_CONFIG_HOME", "relative" }, { "HOME", "/h" } }, "/h/.config/autostart" },
        { { { "HOME", "/h" } }, "/h/.config/autostart" },
        { {}, std::nullopt },
    };
    for (const auto &c : cases)
        EXPECT_EQ(LoginItemService::autostartFolderIn(c.environment), c.folder);
    EXPECT_EQ(LoginItemService::monitorBeside("/usr/bin/disk-sorvik"), "/usr/libexec/disk-sorvik/disk-sorvik-monitor");
    EXPECT_FALSE(LoginItemService("/x", std::nullopt, std::nullopt).isSupported());
    // An entry holds one key per line, so a path with a line break gives no text, and neither does
    // a relative path.
    EXPECT_FALSE(LoginItemService::entryText("/x/line\nbreak", false, false));
    EXPECT_FALSE(LoginItemService::entryText("relative/monitor", false, false));
}
