/*
 * Checks how a system monitor is chosen and started from desktop entries: splitting an Exec line,
 * ordering the candidates for a desktop, and launching the first one that is installed. The first
 * two are compared as plain values. The last writes entries and a small script into a temporary
 * folder, points the XDG data variables there and starts a real process, whose arguments come back
 * through a file.
 */
#include "platform/DesktopLauncher.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

using namespace sorvik;
using namespace sorvik::platform;

TEST(DesktopLauncher, SplitsExecLinesByTheDesktopEntryRules)
{
    struct Case
    {
        const char *exec;
        QStringList arguments;
    };
    // An empty list means the line cannot be used. No files are passed, so %U disappears and
    // --open=%f keeps only its fixed part. %i turns into two arguments, --icon and the icon's
    // name, and %% into a percent sign.
    const Case cases[] = {
        { "gnome-system-monitor", { "gnome-system-monitor" } },
        { "plasma-systemmonitor %U", { "plasma-systemmonitor" } },
        { "app --open=%f --x", { "app", "--open=", "--x" } },
        { "\"/opt/My Apps/tool\" \"a \\\"q\\\" b\" 100%%", { "/opt/My Apps/tool", "a \"q\" b", "100%" } },
        // The string escape turns \\\\ into \\, which the quoting then reads as one backslash.
        { "sh -c \"echo \\\\\\\\$HOME\"", { "sh", "-c", "echo \\$HOME" } },
        { "tool\\sone two", { "tool", "one", "two" } }, // "\s" is a space before the words are split
        { "app %c %k %i", { "app", "Monitor", "/x/app.desktop", "--icon", "utilities-system-monitor" } },
        { "  spaced   out  ", { "spaced", "out" } },
        { "\"\" empty", { "", "empty" } },
        { "app \"open", {} }, // an open quote
        { "app %z", {} }, // an unknown field code
        { "", {} },
    };
    // Name, icon and path are the same for every case; they are what %c, %i and %k expand to.
    for (const Case &test : cases)
        EXPECT_EQ(DesktopLauncher::arguments(test.exec, "Monitor", "utilities-system-monitor", "/x/app.desktop"),
                  test.arguments)
            << test.exec;
}

TEST(DesktopLauncher, TheCurrentDesktopsMonitorComesFirst)
{
    // The value may list several desktops; here the GNOME part decides the order.
    const QStringList gnome = DesktopLauncher::systemMonitors("ubuntu:GNOME");
    EXPECT_EQ(gnome.mid(0, 2), (QStringList { "org.gnome.SystemMonitor", "gnome-system-monitor" }));
    const QStringList kde = DesktopLauncher::systemMonitors("KDE");
    EXPECT_EQ(kde.mid(0, 2), (QStringList { "org.kde.plasma-systemmonitor", "org.kde.ksysguard" }));
    EXPECT_EQ(DesktopLauncher::systemMonitors("xfce").first(), "xfce4-taskmanager");
    // Every desktop's own monitors are still tried, each once.
    const QStringList none = DesktopLauncher::systemMonitors("");
    // With no desktop named, the GNOME monitors lead.
    EXPECT_EQ(none.first(), "org.gnome.SystemMonitor");
    for (const QStringList &list : { gnome, kde, none }) {
        // Equal sizes show that the desktop changes only the order and drops no candidate.
        EXPECT_EQ(list.size(), none.size());
        // removeDuplicates returns how many it removed; it works on a copy because the list is
        // const.
        EXPECT_EQ(QStringList(list).removeDuplicates(), 0);
    }
}

TEST(DesktopLauncher, StartsTheFirstInstalledEntry)
{
    test::ensureCoreApplication();
    test::TempDir dir;
    // The script writes its arguments into the file "started", which shows both that it ran and
    // what it was given.
    const auto program =
        dir.write("bin/monitor-app", "#!/bin/sh\necho \"$@\" > '" + (dir / "started").string() + "'\n");
    ::chmod(program.c_str(), 0755);
    // Installed in name only: its program is missing.
    dir.write("data/applications/first.desktop",
              "[Desktop Entry]\nType=Application\nName=First\nExec=missing-monitor\n");
    // The Exec program exists, but TryExec names one that does not, so the entry counts as not
    // installed.
    dir.write("data/applications/second.desktop",
              "[Desktop Entry]\nType=Application\nName=Second\nTryExec=not-here\nExec=" + program.string() + "\n");
    // The quotes belong to the Exec syntax and %U has no files to stand for, so the script should
    // receive just --tab=processes.
    dir.write("data/applications/third.desktop",
              "[Desktop Entry]\nType=Application\nName=Third\nExec=" + program.string() + " --tab=\"processes\" %U\n");
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    ::setenv("XDG_DATA_DIRS", (dir / "none").c_str(), 1);

    // Each candidate fails in its own way: a missing program, a failed TryExec and no entry at
    // all.
    EXPECT_FALSE(DesktopLauncher::launchFirst({ "first", "second", "absent" }));
    ASSERT_TRUE(DesktopLauncher::launchFirst({ "absent", "first", "second", "third" }));
    // The script runs on its own after the launch returns. The content is compared because the
    // shell creates the file before echo has written to it.
    EXPECT_TRUE(test::runEventsUntil([&] { return test::readFile(dir / "started") == "--tab=processes\n"; }));
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("XDG_DATA_DIRS");
}
