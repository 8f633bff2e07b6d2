/*
 * Checks how a snapshot of processes is sorted into the apps, tools, services and plain processes
 * that their activity counts under. A made-up desktop session goes through ProcessGroups::assign
 * in one call, because a process's group can depend on its ancestors as well as on its own path
 * and cgroup. The later tests call the smaller steps directly: the app key read from a cgroup, and
 * the names taken from executable and script paths.
 */
#include "shared/activity/ProcessGroups.h"

#include <gtest/gtest.h>

using namespace sorvik;
using Kind = ProcessGroup::Kind;

namespace {

const std::string kUser = "/user.slice/user-1000.slice/user@1000.service";
const std::string kTerminal = kUser + "/app.slice/app-org.gnome.Terminal.slice";
const std::string kCode = kUser + "/app.slice/app-gnome-code-4000.scope";

// The name is the last part of the path, or the whole path if it has no slash. It must be taken
// before the path is moved into the sample. Each process is its own responsible process, so
// grouping across processes has to come from the parent or the cgroup.
ProcessSample proc(std::int32_t pid, std::int32_t parent, std::string path, std::string cgroup = {},
                   std::optional<std::string> script = std::nullopt)
{
    ProcessSample s;
    s.pid = pid;
    s.parentPID = parent;
    s.responsiblePID = pid;
    const auto slash = path.rfind('/');
    s.name = slash == std::string::npos ? path : path.substr(slash + 1);
    s.path = std::move(path);
    s.cgroup = std::move(cgroup);
    s.script = std::move(script);
    return s;
}

// Our engine, running the command given.
ProcessSample engine(std::int32_t pid, std::int32_t parent, std::string cgroup, std::string command)
{
    // The path is the same for every engine process, so only the command and the place in the tree
    // can tell a scan typed by the user from an engine run by the app.
    ProcessSample s = proc(pid, parent, "/usr/libexec/disk-sorvik/sorvik", std::move(cgroup));
    s.command = std::move(command);
    return s;
}

// The scope names the Monitor, yet its processes are expected under the app's id without that last
// part.
const std::string kMonitor = kUser + "/app.slice/app-gnome-com.qetra.DiskSorvik.Monitor-8200.scope";

// A desktop session: a terminal with a shell running a node tool that runs rg, an editor with its
// own terminal, a Flatpak and a Snap app, user and system services.
std::vector<ProcessSample> desktop()
{
    // Each is the other's parent, so a walk up the tree never reaches a root. Their paths are
    // empty, which leaves proc() no name to derive; it is set by hand.
    auto loopA = proc(7001, 7002, "");
    loopA.name = "a";
    auto loopB = proc(7002, 7001, "");
    loopB.name = "b";
    return {
        proc(1, 0, "/usr/lib/systemd/systemd", "/init.scope"),
        proc(600, 1, "/usr/sbin/cupsd", "/system.slice/cups.service"),
        proc(610, 1, "/usr/sbin/getty", "/system.slice/system-getty.slice/getty@tty1.service"),
        proc(900, 1, "/usr/lib/systemd/systemd", kUser + "/init.scope"),
        proc(1000, 900, "/usr/libexec/gnome-terminal-server", kTerminal + "/gnome-terminal-server.service"),
        proc(1010, 1000, "/usr/bin/bash", kTerminal + "/vte-spawn-1a2b.scope"),
        proc(1020, 1010, "/usr/bin/node", kTerminal + "/vte-spawn-1a2b.scope",
             "/usr/lib/node_modules/claude-code/cli.js"),
        proc(1030, 1020, "/usr/bin/rg", kTerminal + "/vte-spawn-1a2b.scope"),
        proc(1040, 1010, "/usr/bin/git", kTerminal + "/vte-spawn-1a2b.scope"),
        proc(1050, 1010, "/home/u/.local/share/claude/versions/2.0.14", kTerminal + "/vte-spawn-1a2b.scope"),
        engine(1060, 1010, kTerminal + "/vte-spawn-1a2b.scope", "scan"),
        proc(2000, 900, "/usr/bin/bwrap", kUser + "/app.slice/app-flatpak-org.mozilla.firefox-2000.scope"),
        proc(2010, 2000, "/app/lib/firefox/firefox", kUser + "/app.slice/app-flatpak-org.mozilla.firefox-2000.scope"),
        proc(3000, 900, "/snap/spotify/80/usr/share/spotify/spotify",
             kUser + "/app.slice/snap.spotify.spotify-4f1e.scope"),
        proc(3100, 1010, "/var/lib/flatpak/app/org.gimp.GIMP/x86_64/stable/abc/files/bin/gimp",
             kTerminal + "/vte-spawn-1a2b.scope"),
        proc(4000, 900, "/usr/share/code/code", kCode),
        proc(4010, 4000, "/usr/share/code/code", kCode),
        proc(4020, 4010, "/usr/bin/zsh", kCode),
        proc(4030, 4020, "/usr/bin/python3", kCode, "/home/u/proj/src/main.py"),
        proc(5000, 900, "/usr/lib/firefox-esr/firefox-esr", kUser + "/app.slice/app-gnome-firefox\\x2desr-5000.scope"),
        proc(6000, 900, "/usr/libexec/tracker-miner-fs-3", kUser + "/app.slice/tracker-miner-fs-3.service"),
        proc(6010, 900, "/usr/libexec/gsd-housekeeping", kUser + "/session.slice/org.gnome.SettingsDaemon.service"),
        proc(6020, 900, "/usr/bin/pipewire", kUser + "/session.slice/pipewire.service"),
        loopA,
        loopB,
        proc(8000, 1, "/usr/bin/bash"),
        proc(8100, 0, "/opt/tools/bin/rg"),
        proc(8200, 900, "/usr/libexec/disk-sorvik/disk-sorvik-monitor", kMonitor),
        proc(8210, 8200, "/usr/bin/disk-sorvik", kMonitor),
        engine(8220, 8210, kMonitor, "serve"),
        engine(8230, 8200, kMonitor, "history"),
        proc(9000, 1, "/usr/bin/rg"),
        proc(9000, 1, "/usr/sbin/thermald"), // the later sample of a pid decides
    };
}

} // namespace

TEST(ProcessGroups, DesktopSessionTree)
{
    // Knows just two keys, so the other apps show the fallback: org.gimp.GIMP becomes "GIMP", its
    // last part, and code stays "code". "Disk Sorvik" isn't answered here either, so that name,
    // with its space, has to come from assign itself.
    const auto names = [](const std::string &key) -> std::optional<std::string> {
        if (key == "org.gnome.Terminal")
            return "Terminal";
        if (key == "org.mozilla.firefox")
            return "Firefox";
        return std::nullopt;
    };
    const auto groups = ProcessGroups::assign(desktop(), names);

    const ProcessGroup terminal { "app:org.gnome.Terminal", "Terminal", Kind::app, "org.gnome.Terminal.desktop",
                                  std::nullopt };
    const ProcessGroup code { "app:code", "code", Kind::app, "code.desktop", std::nullopt };
    const ProcessGroup firefox { "app:org.mozilla.firefox", "Firefox", Kind::app, "org.mozilla.firefox.desktop",
                                 std::nullopt };
    // The host is the display name of the app the tool runs in, not its id. It isn't part of the
    // group's id, so the same tool under two apps would differ only in the host.
    const auto tool = [](std::string name, std::optional<std::string> host) {
        return ProcessGroup { "tool:" + name, name, Kind::tool, std::nullopt, std::move(host) };
    };
    const auto process = [](std::string name) {
        return ProcessGroup { "process:" + name, name, Kind::process, std::nullopt, std::nullopt };
    };
    const auto service = [](std::string id, std::string name) {
        return ProcessGroup { std::move(id), std::move(name), Kind::service, std::nullopt, std::nullopt };
    };
    const ProcessGroup system = service("system:", "System");
    const ProcessGroup diskSorvik { "app:com.qetra.DiskSorvik", "Disk Sorvik", Kind::app,
                                    "com.qetra.DiskSorvik.desktop", std::nullopt };

    // Several rules compete here, and the rows fix which one wins. 3100 is started from a
    // terminal's shell and sits in the terminal's cgroup, but its Flatpak path makes it GIMP. 1030
    // takes its parent's tool, while 1040, started by the plain shell, is a tool of its own. 1060
    // and 8220 run the same engine: under the terminal's shell it is a tool, under our own program
    // it belongs to the app. 8100 has no app above it, so rg is a process there and not a tool.
    const std::map<std::int32_t, ProcessGroup> expected = {
        { 1, system },
        { 600, service("service:cups", "cups") },
        { 610, service("service:getty", "getty") },
        { 900, system },
        { 1000, terminal }, // the terminal's own top process
        { 1010, terminal }, // a shell in a terminal counts under the terminal
        { 1020, tool("claude-code", "Terminal") }, // node named by its script
        { 1030, tool("claude-code", "Terminal") }, // rg started by that tool
        { 1040, tool("git", "Terminal") },
        { 1050, tool("claude", "Terminal") }, // .../claude/versions/2.0.14
        { 1060, tool("sorvik scan", "Terminal") }, // our engine typed into a terminal, named by its command
        { 2000, firefox }, // Flatpak, from its scope
        { 2010, firefox },
        { 3000, { "app:snap.spotify", "spotify", Kind::app, std::nullopt, std::nullopt } },
        { 3100, { "app:org.gimp.GIMP", "GIMP", Kind::app, "org.gimp.GIMP.desktop", std::nullopt } }, // Flatpak path
        { 4000, code },
        { 4010, code }, // a child of the app
        { 4020, code }, // the editor's own terminal shell
        { 4030, tool("proj", "code") }, // python .../proj/src/main.py
        { 5000, { "app:firefox-esr", "firefox-esr", Kind::app, "firefox-esr.desktop", std::nullopt } },
        { 6000, service("service:file-index", "File index") },
        { 6010, system },
        { 6020, process("pipewire") },
        { 7001, process("a") }, // a parent loop ends after 64 steps
        { 7002, process("b") },
        { 8000, process("bash") }, // a shell with no app above it
        { 8100, process("rg") },
        { 8200, diskSorvik }, // our programs, wherever the session placed them,
        { 8210, diskSorvik },
        { 8220, diskSorvik }, // and the engine they run
        { 8230, diskSorvik },
        { 9000, system },
    };
    // The loop below only looks up expected pids, so the size check is what catches an extra
    // group. There is one sample more than there are groups, since pid 9000 comes twice.
    EXPECT_EQ(groups.size(), expected.size());
    for (const auto &[pid, group] : expected) {
        // Ends the test at a missing pid, before at() would throw.
        ASSERT_TRUE(groups.contains(pid)) << pid;
        const auto &got = groups.at(pid);
        EXPECT_EQ(got, group) << pid << ": got " << got.id << " \"" << got.name << "\" host " << got.host.value_or("-");
    }
}

TEST(ProcessGroups, AppIdentityFromCgroups)
{
    // The key is what remains of the unit name once the "app-" prefix, a launcher such as "gnome",
    // and the trailing number or "@" instance are gone; "\x2d" is then read as "-". So
    // app-gnome-org.gnome.Nautilus-31.scope gives org.gnome.Nautilus. Snap scopes keep only the
    // first name after "snap.". Being in app.slice isn't enough: pipewire.service there has no app
    // key.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        { "0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-gnome-org.gnome.Nautilus-31.scope",
          "org.gnome.Nautilus" },
        { "/user.slice/u/app.slice/app-org.kde.konsole-8812.scope", "org.kde.konsole" },
        { "/user.slice/u/app.slice/app-gnome-org.gnome.Evolution\\x2dalarm\\x2dnotify-2.scope",
          "org.gnome.Evolution-alarm-notify" },
        { "/user.slice/u/app.slice/app-org.gnome.Calendar@autostart.service", "org.gnome.Calendar" },
        { "/user.slice/u/app.slice/app-dbus\\x2d:1.6\\x2dorg.gnome.Nautilus.slice/"
          "dbus-:1.6-org.gnome.Nautilus@0.service",
          "org.gnome.Nautilus" },
        { "/user.slice/u/app.slice/snap.firefox.firefox-5e1f.scope", "snap.firefox" },
        { "/user.slice/u/app.slice/pipewire.service", std::nullopt },
        { "/user.slice/u/session.slice/org.gnome.Shell@wayland.service", std::nullopt },
        { "/system.slice/cups.service", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto &[cgroup, key] : cases) {
        const auto app = ProcessGroups::appFromCgroup(cgroup);
        EXPECT_EQ(app ? std::optional<std::string>(app->key) : std::nullopt, key) << cgroup;
    }
}

TEST(ProcessGroups, ToolAndScriptNames)
{
    // Version numbers and folders such as "versions" and "bin" are passed over towards the root,
    // whatever their case: from /opt/x/Versions/1.0/bin/9 only "x" is left. Where nothing is left,
    // as in /1.2, the file name stands.
    const std::pair<std::string, std::string> tools[] = {
        { "/home/u/.local/share/claude/versions/2.0.14", "claude" },
        { "/1.2", "1.2" },
        { "/opt/x/Versions/1.0/bin/9", "x" },
        { "/usr/bin/rg", "rg" },
    };
    for (const auto &[path, name] : tools)
        EXPECT_EQ(ProcessGroups::toolName(proc(1, 0, path)), name) << path;
    // Without a path, the sample's own name is used.
    auto unnamed = proc(1, 0, "");
    unnamed.name = "kworker";
    EXPECT_EQ(ProcessGroups::toolName(unnamed), "kworker");

    // File names like index, main and cli say nothing about the tool, so the nearest telling
    // folder names it, skipping src, dist and bin. With no such folder, the file name is used
    // without its extension: /main.py gives "main". Extensions match in any case, but .sh stays
    // part of the name.
    const std::pair<std::string, std::string> scripts[] = {
        { "/usr/lib/node_modules/foo/dist/index.js", "foo" },
        { "/x/src/main.py", "x" },
        { "/home/u/bin/cli.js", "u" },
        { "/srv/tool.sh", "tool.sh" },
        { "/srv/Deploy.PY", "Deploy" },
        { "/main.py", "main" },
        { "cli.mjs", "cli" },
    };
    for (const auto &[script, name] : scripts)
        EXPECT_EQ(ProcessGroups::scriptToolName(script), name) << script;

    // Digits with a separator pass; a single letter, or no text at all, doesn't.
    EXPECT_TRUE(ProcessGroups::isVersionLike("20-1"));
    EXPECT_FALSE(ProcessGroups::isVersionLike(""));
    EXPECT_FALSE(ProcessGroups::isVersionLike("2.0b"));
}
