// Which processes run an installed app, and the quit request: matching by executable and by the scopes
// launchers, Flatpak and Snap put apps in, on recorded samples; and a real process found by its
// executable in the process table and asked to quit, which ends it.

#include "system/AppProcesses.h"
#include "system/ProcessDiskCounters.h"

#include "tests/support/Processes.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace sorvik;

namespace {

// The rows that set a cgroup append just a scope name to this prefix, so that name is all that
// differs between them.
const std::string kSlice = "0::/user.slice/user-1000.slice/user@1000.service/app.slice/";

// Fills in the two fields the rows vary; the pid is the same throughout and has no bearing on the
// expected results.
ProcessSample process(std::string path, std::string cgroup)
{
    ProcessSample sample;
    sample.pid = 4242;
    sample.path = std::move(path);
    sample.cgroup = std::move(cgroup);
    return sample;
}

} // namespace

// The matching rows cover an equal path, a path inside the app's folder and a scope that carries
// the app's id. The others are near misses, such as a path or an id that merely begins like the
// app's: "spotifyd" must not pass for "spotify".
TEST(AppProcesses, AnAppRunsWhereItsFileOrItsScopeSays)
{
    const AppProcesses::App appImage { "/home/ann/Applications/Obsidian.AppImage", "obsidian" };
    const AppProcesses::App flatpak { "/home/ann/.local/share/flatpak/app/org.gimp.GIMP", "org.gimp.GIMP" };
    const AppProcesses::App launched { "/home/ann/.local/share/applications/code-oss.desktop", "code-oss" };
    const AppProcesses::App snap { "/snap/spotify", "spotify" };
    // Without an id only the path can match, so a scope that names "tool" must not count.
    const AppProcesses::App nameless { "/opt/tool/tool.desktop", std::nullopt };
    struct Case
    {
        const char *name;
        ProcessSample process;
        AppProcesses::App app;
        bool runs;
    };
    // In the escaped row, \x2d is systemd's form of a dash inside a name:
    // app-gnome-code\x2doss-51.scope holds the id "code-oss" and the number 51. The row after it
    // holds plain "code", which must not match "code-oss". The Flatpak scope row has a path as
    // seen inside the sandbox, outside the app's folder, so there the scope has to decide.
    const Case cases[] = {
        { "the AppImage itself", process(appImage.path, kSlice + "app-gnome-obsidian-3321.scope"), appImage, true },
        { "started from a terminal", process(appImage.path, kSlice + "vte-spawn-1d2c.scope"), appImage, true },
        { "a file beside it", process("/home/ann/Applications/Obsidian.AppImage.old", ""), appImage, false },
        { "inside the Flatpak's folder", process(flatpak.path + "/current/active/files/bin/gimp", ""), flatpak, true },
        { "Flatpak's scope", process("/app/bin/gimp-2.10", kSlice + "app-flatpak-org.gimp.GIMP-88120.scope"), flatpak,
          true },
        { "a launcher's scope, its id escaped", process("/opt/code/code", kSlice + "app-gnome-code\\x2doss-51.scope"),
          launched, true },
        { "another app's scope", process("/opt/code/code", kSlice + "app-gnome-code-51.scope"), launched, false },
        { "snap's scope",
          process("/snap/spotify/80/usr/share/spotify/spotify", kSlice + "snap.spotify.spotify-9d2f1c1e.scope"), snap,
          true },
        { "a snap of another name", process("/usr/bin/spot", kSlice + "snap.spotifyd.spotifyd-1.scope"), snap, false },
        { "no id and another file", process("/usr/bin/tool", kSlice + "app-gnome-tool-7.scope"), nameless, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AppProcesses::runs(c.process, c.app), c.runs);
    }
}

TEST(AppProcesses, ARunningAppImageIsFoundAndEndsWhenAskedToQuit)
{
    test::TempDir dir;
    const auto app = dir / "Sleeper.AppImage";
    // A copy of sleep gives a real process whose executable is the app file itself.
    std::filesystem::copy_file("/bin/sleep", app);
    std::filesystem::permissions(app, std::filesystem::perms::owner_all);
    pid_t pid = 0;
    char *argv[] = { const_cast<char *>(app.c_str()), const_cast<char *>("300"), nullptr };
    ASSERT_EQ(::posix_spawn(&pid, app.c_str(), nullptr, nullptr, argv, environ), 0);

    ProcessDiskCounters table;
    std::vector<ProcessSample> found;
    // Each try takes a fresh sample and replaces found, as the child need not show up in the first
    // one.
    ASSERT_TRUE(test::waitFor([&] {
        found = AppProcesses::of({ app.string(), "sleeper" }, table.sample());
        return !found.empty();
    }));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.front().pid, pid);

    EXPECT_EQ(AppProcesses::askToQuit(found), 1u);
    int status = 0;
    // Blocks until the child has ended and reaps it, so the second request below meets a process
    // that is gone and not a zombie.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // sleep leaves SIGTERM at its default action, so the signal itself must show as the cause of
    // death; a normal exit would fail here.
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGTERM) << "a request to quit, never a forced kill";

    // Its life is over: a later request for the same sample reaches nothing, even if the pid comes back.
    EXPECT_EQ(AppProcesses::askToQuit(found), 0u);
}
