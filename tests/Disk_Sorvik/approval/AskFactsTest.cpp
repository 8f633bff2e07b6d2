// Who asked, read from a process table: the engine's ancestors and the app scopes they run in.

#include "tests/Disk_Sorvik/approval/ConfirmFixture.h"
#include "tests/support/TempDir.h"

#include "Disk_Sorvik/approval/AskFacts.h"

#include <gtest/gtest.h>

using namespace sorvik;
using namespace sorvik::test;

namespace {

// "0::" opens a line of the unified cgroup hierarchy; the path after it leads to the user's
// service manager.
const std::string kUser = "0::/user.slice/user-1000.slice/user@1000.service";
// The scope's name carries the application id between the launcher's prefix and the trailing
// number, here org.gnome.Terminal, the key that names() knows.
const std::string kTerminal = kUser + "/app.slice/app-gnome-org.gnome.Terminal-1180.scope";

// A process table with a terminal, a shell in it, an agent started from that shell and the shell the
// agent runs commands in.
struct Table
{
    // The parent chain is 1000, 1180, 1201, and splits there: 1300, 1310, 1320 is the engine run
    // by the agent, 1400 the engine started straight from the shell. Everything from 1180 down
    // shares one scope, so the cgroup alone cannot tell the two engines apart.
    Table()
    {
        add(1000, 1, "systemd", "/usr/lib/systemd/systemd", kUser + "/init.scope");
        add(1180, 1000, "gnome-terminal-", "/usr/libexec/gnome-terminal-server", kTerminal);
        add(1201, 1180, "bash", "/usr/bin/bash", kTerminal);
        // The executable's file name is a mere version number, so the last part of the path does
        // not identify the agent; the process name and the folders above it do.
        add(1300, 1201, "claude", "/home/ana/.local/share/claude/versions/2.0.14", kTerminal);
        add(1310, 1300, "bash", "/usr/bin/bash", kTerminal);
        add(1320, 1310, "sorvik", "/usr/libexec/disk-sorvik/sorvik", kTerminal);
        add(1400, 1201, "sorvik", "/usr/libexec/disk-sorvik/sorvik", kTerminal);
    }

    // Writes one process the way /proc lays it out: a folder named by the pid with stat, cgroup,
    // cmdline and the exe link.
    void add(int pid, int parent, const std::string &name, const std::string &exe, const std::string &cgroup)
    {
        const std::string folder = "proc/" + std::to_string(pid) + "/";
        // In stat the parent's pid is the fourth field, after the pid, the name in parentheses and
        // the state. The pid is repeated as process group and session, and the remaining numbers
        // are the same for each process.
        dir.write(folder + "stat",
                  std::to_string(pid) + " (" + name + ") S " + std::to_string(parent) + " " + std::to_string(pid) +
                      " " + std::to_string(pid) + " 0 -1 4194560 1520 0 12 0 4 2 0 0 20 0 1 0 5000 23494656 2781\n");
        dir.write(folder + "cgroup", cgroup + "\n");
        // Arguments in cmdline end with a NUL byte. It is built as a one-character string because
        // appending the literal "\0" would add nothing.
        dir.write(folder + "cmdline", exe + std::string(1, '\0'));
        // The link may dangle: creating it does not require the executable to exist on the test
        // machine.
        std::filesystem::create_symlink(exe, dir / (folder + "exe"));
    }

    // Replaces the lookup of installed applications, so the result does not depend on what the
    // machine has installed. Any id but the terminal's has no name.
    static std::optional<std::string> names(const std::string &key)
    {
        return key == "org.gnome.Terminal" ? std::optional<std::string>("Terminal") : std::nullopt;
    }
    Requester requesterOf(pid_t peer) const { return AskFacts::requesterOf(peer, dir / "proc", names); }

    TempDir dir;
};

} // namespace

TEST(AskFacts, NamesTheAskerFromTheProcessTable)
{
    const Table table;
    // Going up from 1320, the shell 1310 comes first and then the agent 1300, which is reached
    // before the terminal 1180. From 1400 the way up is 1201 and 1180, with no agent on it, so the
    // terminal is named.
    EXPECT_EQ(table.requesterOf(1320), (Requester { "Claude Code", "claude", std::nullopt }))
        << "the agent, though it runs in the terminal's scope";
    EXPECT_EQ(table.requesterOf(1400), (Requester { "Terminal", std::nullopt, "org.gnome.Terminal.desktop" }))
        << "typed into the terminal";
    EXPECT_EQ(table.requesterOf(0), Requester::unknown) << "a peer the system did not name";
    EXPECT_EQ(table.requesterOf(4242), Requester::unknown) << "a peer already gone";
}

// The flags come back one per row, in the order of the rows. A link to a folder counts as a file,
// since it is the link itself that the row names, while a real folder and a missing path both give
// false.
TEST(AskFacts, RowsThatAreFiles)
{
    TempDir dir;
    dir.write("cache/entry.bin", "x");
    std::filesystem::create_directory_symlink(dir / "cache", dir / "link");
    auto asked = request({ row("a", Tier::safe, 1, true), row("b", Tier::safe, 1, true), row("c", Tier::safe, 1, true),
                           row("d", Tier::safe, 1, true) });
    asked.rows[0].path = (dir / "cache").string();
    asked.rows[1].path = (dir / "cache/entry.bin").string();
    asked.rows[2].path = (dir / "link").string();
    asked.rows[3].path = (dir / "gone").string();
    EXPECT_EQ(AskFacts::rowKinds(asked), std::vector<bool>({ false, true, true, false }));
}
