#include "system/ProcessDiskCounters.h"

#include "shared/activity/GroupDeltas.h"
#include "shared/activity/ProcessGroups.h"

#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/magic.h>
#include <map>
#include <sys/vfs.h>
#include <unistd.h>

using namespace sorvik;

namespace {

namespace fs = std::filesystem;

const fs::path kProc = test::TestPaths::fixtures() / "system/proc";
const std::string kTerminal =
    "/user.slice/user-1000.slice/user@1000.service/app.slice/app-gnome-org.gnome.Terminal-1180.scope";

std::map<std::int32_t, ProcessSample> byPid(const std::vector<ProcessSample> &rows)
{
    std::map<std::int32_t, ProcessSample> out;
    for (const auto &row : rows)
        out[row.pid] = row;
    return out;
}

// A writable copy of the fixture process table, for processes that change between samples.
struct LiveTable
{
    test::TempDir dir;
    fs::path root = dir / "proc";

    LiveTable() { fs::copy(kProc, root, fs::copy_options::recursive | fs::copy_options::copy_symlinks); }

    void relink(const std::string &pid, const std::string &executable) const
    {
        fs::remove(root / pid / "exe");
        fs::create_symlink(executable, root / pid / "exe");
    }
    void write(const std::string &relative, std::string_view text) const { dir.write("proc/" + relative, text); }
    std::string read(const std::string &relative) const { return test::readFile(root / relative); }
    void replace(const std::string &relative, const std::string &from, const std::string &to) const
    {
        std::string text = read(relative);
        text.replace(text.find(from), from.size(), to);
        write(relative, text);
    }
};

} // namespace

TEST(ProcessDiskCountersTest, OneRowPerReadableProcessOfTheUser)
{
    ProcessDiskCounters counters(kProc);
    const auto rows = byPid(counters.sample());

    const struct
    {
        std::int32_t pid;
        std::string name;
        std::string path;
        std::int32_t parent;
        std::uint64_t start;
        std::uint64_t read;
        std::uint64_t written;
        std::optional<std::string> script;
        std::string cgroup;
    } expected[] = {
        { 1, "systemd", "/usr/lib/systemd/systemd", 0, 2, 734003200, 104857600, {}, "/init.scope" },
        { 1002,
          "(sd-pam)",
          "/usr/lib/systemd/systemd",
          1000,
          3112,
          0,
          0,
          {},
          "/user.slice/user-1000.slice/user@1000.service/init.scope" },
        { 1180, "gnome-terminal-", "/usr/libexec/gnome-terminal-server", 1000, 5120, 5242880, 1048576, {}, kTerminal },
        { 1400, "python3", "/usr/bin/python3.11", 1201, 9020, 104857600, 52428800, "/home/ana/bin/backup.py",
          kTerminal },
        { 1500,
          "gnome-builder",
          "/app/bin/gnome-builder",
          1000,
          7000,
          3145728,
          2097152,
          {},
          "/user.slice/user-1000.slice/user@1000.service/app.slice/app-flatpak-org.gnome.Builder-1500.scope" },
        { 1600, "kworker/0:1-events", "", 2, 40, 0, 0, {}, "/" },
        { 1850, "a) R 1 (b", "/usr/local/bin/odd", 1201, 9100, 0, 8192, {}, kTerminal },
    };
    for (const auto &e : expected) {
        SCOPED_TRACE(e.pid);
        ASSERT_TRUE(rows.contains(e.pid));
        const auto &row = rows.at(e.pid);
        EXPECT_EQ(row.name, e.name);
        EXPECT_EQ(row.path, e.path);
        EXPECT_EQ(row.parentPID, e.parent);
        EXPECT_EQ(row.responsiblePID, e.pid);
        EXPECT_EQ(row.startTime, e.start);
        EXPECT_EQ(row.readBytes, e.read);
        EXPECT_EQ(row.writtenBytes, e.written);
        EXPECT_EQ(row.script, e.script);
        EXPECT_EQ(row.cgroup, e.cgroup);
    }
    // 1700 ended before its counters were read, 1701 before its status was.
    EXPECT_FALSE(rows.contains(1700));
    EXPECT_FALSE(rows.contains(1701));
    EXPECT_EQ(rows.size(), 12u);

    ProcessDiskCounters otherUser(kProc, ::getuid() + 1);
    EXPECT_TRUE(otherUser.sample().empty());
    ProcessDiskCounters noTable(kProc / "missing");
    EXPECT_TRUE(noTable.sample().empty());
}

TEST(ProcessDiskCountersTest, SamplesFeedTheProcessGroups)
{
    ProcessDiskCounters counters(kProc);
    const auto groups = ProcessGroups::assign(counters.sample());
    const std::pair<std::int32_t, std::string> cases[] = {
        { 1180, "app:org.gnome.Terminal" },
        { 1201, "app:org.gnome.Terminal" }, // a shell counts under its terminal
        { 1400, "tool:backup" }, // an interpreter is named after its script
        { 1850, "tool:odd" },
        { 1500, "app:org.gnome.Builder" },
    };
    for (const auto &[pid, id] : cases)
        EXPECT_EQ(groups.at(pid).id, id) << pid;
    EXPECT_EQ(groups.at(1400).host, "Terminal");
}

TEST(ProcessDiskCountersTest, KeepsWhatItLearntForOneLifeOfAProcess)
{
    LiveTable table;
    ProcessDiskCounters counters(table.root);
    counters.sample();

    // 1400 survives with its executable moved; it keeps its path and script. 1180 ran and moved
    // its counters.
    table.relink("1400", "/opt/moved/python3.11");
    table.write("1400/cmdline", std::string("python3\0other.py\0", 17));
    table.replace("1180/io", "read_bytes: 5242880", "read_bytes: 6291456");
    table.replace("1180/stat", " 4 2 0 0 20 ", " 5 2 0 0 20 ");
    // 1500 reuses its pid for another program; 1201 ran another program (a new name) in place.
    table.replace("1500/stat", " 7000 ", " 9900 ");
    table.relink("1500", "/usr/bin/node");
    table.write("1500/cmdline", std::string("node\0--require\0ts-node/register\0server.ts\0", 42));
    table.replace("1201/stat", "(bash)", "(python3)");
    table.relink("1201", "/usr/bin/python3.11");
    table.write("1201/cmdline", std::string("python3\0-m\0http.server\0", 24));
    // A launcher moved 1600 into an app scope after the first sighting.
    table.write("1600/cgroup", "0::/user.slice/app.slice/app-org.kde.konsole-1600.scope\n");

    const auto second = byPid(counters.sample());
    EXPECT_EQ(second.at(1400).path, "/usr/bin/python3.11");
    EXPECT_EQ(second.at(1400).script, "/home/ana/bin/backup.py");
    EXPECT_EQ(second.at(1180).readBytes, 6291456u);
    EXPECT_EQ(second.at(1500).startTime, 9900u);
    EXPECT_EQ(second.at(1500).path, "/usr/bin/node");
    EXPECT_EQ(second.at(1500).script, "server.ts");
    EXPECT_EQ(second.at(1201).path, "/usr/bin/python3.11");
    EXPECT_EQ(second.at(1201).script, "http.server");
    EXPECT_EQ(second.at(1600).cgroup, "/user.slice/app.slice/app-org.kde.konsole-1600.scope");

    // A process that is gone is forgotten: back under the same pid and start time, it is described
    // afresh.
    fs::rename(table.root / "1400", table.root / "gone");
    counters.sample();
    fs::rename(table.root / "gone", table.root / "1400");
    EXPECT_EQ(byPid(counters.sample()).at(1400).path, "/opt/moved/python3.11");
}

TEST(ProcessDiskCountersTest, AncestryWalksParentsNearestFirst)
{
    const ProcessDiskCounters counters(kProc);
    const struct
    {
        std::int32_t pid;
        std::size_t limit;
        std::vector<std::int32_t> chain;
    } cases[] = {
        { 1400, 32, { 1201, 1180, 1000 } },
        { 1400, 1, { 1201 } },
        { 1400, 0, {} },
        { 1000, 32, {} }, // its parent is the init process
        { 1, 32, {} },
        { 4242, 32, {} }, // no such process
        { 7001, 32, { 7002, 7001 } }, // a loop ends at the first repeated pid
        { 1710, 32, { 1700 } }, // an ancestor that cannot be read ends the walk
    };
    for (const auto &c : cases) {
        std::vector<std::int32_t> chain;
        for (const auto &row : counters.ancestry(c.pid, c.limit))
            chain.push_back(row.pid);
        EXPECT_EQ(chain, c.chain) << c.pid << " limit " << c.limit;
    }

    const auto rows = counters.ancestry(1850, 32);
    ASSERT_EQ(rows.size(), 3u);
    ProcessSample bash;
    bash.pid = 1201;
    bash.path = "/usr/bin/bash";
    bash.name = "bash";
    bash.parentPID = 1180;
    bash.responsiblePID = 1201;
    bash.cgroup = kTerminal;
    EXPECT_EQ(rows[0], bash);
    EXPECT_EQ(rows[1].name, "gnome-terminal-");
    EXPECT_EQ(rows[2].path, "/usr/lib/systemd/systemd");
    EXPECT_EQ(counters.ancestry(1710, 32).at(0), (ProcessSample { 1700, 0, "", "", 0, 0, 0, 1700, {}, "" }));
}

TEST(ProcessDiskCountersMachineTest, SeesTheBytesThisProcessWrote)
{
    const fs::path folder = fs::current_path();
    struct statfs info = {};
    ASSERT_EQ(::statfs(folder.c_str(), &info), 0);
    if (info.f_type == TMPFS_MAGIC || info.f_type == RAMFS_MAGIC)
        GTEST_SKIP() << folder << " is in memory, so nothing written there reaches a disk";
    if (!fs::exists("/proc/self/io"))
        GTEST_SKIP() << "this kernel keeps no per-process disk counters";

    ProcessDiskCounters counters;
    const auto before = byPid(counters.sample());
    ASSERT_TRUE(before.contains(::getpid()));

    const fs::path file = folder / ("disk-counters-" + std::to_string(::getpid()) + ".bin");
    const std::string block(1 << 20, 'x');
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const bool written = ::write(fd, block.data(), block.size()) == static_cast<ssize_t>(block.size());
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    fs::remove(file);
    ASSERT_TRUE(written && synced);

    // A write that took less than a clock tick of processor time shows within the passes that read
    // every process's counters at least once.
    std::map<std::int32_t, ProcessSample> after;
    for (unsigned pass = 0; pass < ProcessDiskCounters::kReadCountersAtLeastEvery; ++pass) {
        after = byPid(counters.sample());
        ASSERT_TRUE(after.contains(::getpid()));
        if (after.at(::getpid()).writtenBytes >= before.at(::getpid()).writtenBytes + block.size())
            break;
    }
    const auto &self = after.at(::getpid());
    EXPECT_GE(self.writtenBytes, before.at(::getpid()).writtenBytes + block.size());
    EXPECT_EQ(self.path, fs::read_symlink("/proc/self/exe").string());
    EXPECT_EQ(self.parentPID, ::getppid());
}

// The disk counters of a process that has not run since the last pass cannot have moved: a pass
// reads its stat file alone, until it runs, the table has been read that way for a while, or a
// child of it ended (whose counters the kernel has just added to its own).
TEST(ProcessDiskCountersTest, ReadsTheCountersOfProcessesThatRan)
{
    LiveTable table;
    ProcessDiskCounters counters(table.root);
    counters.sample();
    const auto written = [&] {
        return byPid(counters.sample()).at(1201).writtenBytes;
    };
    const std::uint64_t first = written();

    // Counters that moved while the processor time stayed (a fixture's liberty) show the skipped read.
    table.replace("1201/io", "write_bytes: ", "write_bytes: 1");
    EXPECT_EQ(written(), first);
    table.replace("1201/stat", " (bash) S 1180 ", " (bash) R 1180 ");
    EXPECT_EQ(written(), first) << "a new state alone is no processor time";
    table.replace("1201/stat", " 0 0 20 ", " 0 1 20 "); // a child it reaped had run
    const std::uint64_t ran = written();
    EXPECT_GT(ran, first);

    table.replace("1201/io", "write_bytes: ", "write_bytes: 2");
    EXPECT_EQ(written(), ran);
    fs::remove_all(table.root / "1400"); // its child ended
    const std::uint64_t reaped = written();
    EXPECT_GT(reaped, ran);

    table.replace("1201/io", "write_bytes: ", "write_bytes: 3");
    std::uint64_t later = reaped;
    for (unsigned pass = 0; pass < ProcessDiskCounters::kReadCountersAtLeastEvery && later == reaped; ++pass)
        later = written();
    EXPECT_GT(later, reaped);
}

namespace {

// A process table written pass by pass: a shell in a terminal, and what it runs.
struct ProcTree
{
    test::TempDir dir;

    struct Process
    {
        std::int32_t pid;
        std::string name;
        std::int32_t parent;
        std::uint64_t start;
        std::uint64_t read;
        std::uint64_t written;
    };

    void pass(const std::vector<Process> &processes)
    {
        fs::remove_all(dir / "proc");
        for (const auto &p : processes) {
            const std::string at = "proc/" + std::to_string(p.pid) + "/";
            dir.write(at + "stat",
                      std::to_string(p.pid) + " (" + p.name + ") S " + std::to_string(p.parent) +
                          " 1 1 0 -1 0 0 0 0 0 " + std::to_string(p.read + p.written) + " 0 0 0 20 0 1 0 " +
                          std::to_string(p.start) + " 0 0\n");
            dir.write(at + "io",
                      "rchar: 0\nwchar: 0\nread_bytes: " + std::to_string(p.read) +
                          "\nwrite_bytes: " + std::to_string(p.written) + "\ncancelled_write_bytes: 0\n");
            dir.write(at + "cgroup", "0::" + kTerminal + "\n");
            fs::create_symlink("/usr/bin/" + p.name, dir / (at + "exe"));
        }
    }
};

} // namespace

// The kernel adds a reaped child's bytes to its parent's counters: a 500 MB dd run from a shell is
// dd's, once, and not the shell's as well; a command too short to be seen is caught in the shell's.
TEST(ProcessDiskCountersTest, EachByteCountsOnceForTheProcessThatMovedIt)
{
    constexpr std::uint64_t MB = 1'000'000;
    ProcTree table;
    ProcessDiskCounters counters(table.dir / "proc");
    GroupDeltas deltas;
    // dd's row, and the shell's (the terminal's app row, where a shell's own bytes go).
    std::pair<std::uint64_t, std::uint64_t> ddRow {}, shell {}; // read, written
    const auto pass = [&](const std::vector<ProcTree::Process> &processes) {
        table.pass(processes);
        const auto samples = counters.sample();
        for (const auto &change : deltas.next(samples, ProcessGroups::assign(samples))) {
            auto &row = change.group.name == "dd" ? ddRow : shell;
            row.first += change.read;
            row.second += change.written;
        }
    };
    const ProcTree::Process terminal { 900, "gnome-terminal-", 1, 50, 0, 0 };
    const auto bash = [&](std::uint64_t read, std::uint64_t written) {
        return ProcTree::Process { 1000, "bash", 900, 100, read, written };
    };
    const auto dd = [&](std::uint64_t written) {
        return ProcTree::Process { 1100, "dd", 1000, 200, 0, written };
    };

    pass({ terminal, bash(0, 1000) }); // the baseline
    pass({ terminal, bash(0, 1000) }); // the shell waits at its prompt
    pass({ terminal, bash(0, 1000), dd(200 * MB) }); // dd started since: all of its bytes count
    pass({ terminal, bash(0, 1000), dd(350 * MB) });
    pass({ terminal, bash(0, 1000 + 500 * MB) }); // dd ended and was reaped
    EXPECT_EQ(ddRow.second, 500 * MB);
    EXPECT_EQ(shell.second, 0u);

    pass({ terminal, bash(0, 1010 + 500 * MB) }); // the shell's own bytes stay its own
    EXPECT_EQ(shell.second, 10u);
    // A 1.1 s read between two passes: never seen, yet not lost.
    pass({ terminal, bash(1100 * MB, 1010 + 500 * MB) });
    EXPECT_EQ(shell.first, 1100 * MB);
    EXPECT_EQ(ddRow.second, 500 * MB);
}
