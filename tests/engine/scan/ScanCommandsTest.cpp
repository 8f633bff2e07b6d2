#include "engine/core/CommandTable.h"
#include "engine/scan/ScanIndex.h"
#include "engine/scan/Volumes.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace sorvik::engine {
namespace {

namespace fs = std::filesystem;

std::string runShell(const std::string &command)
{
    std::string out;
    if (FILE *p = ::popen(command.c_str(), "r")) {
        std::array<char, 4096> buf {};
        std::size_t n = 0;
        while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0)
            out.append(buf.data(), n);
        ::pclose(p);
    }
    return out;
}

std::uint64_t duBytes(const fs::path &p)
{
    return std::stoull(runShell("du -s -B1 -x '" + p.string() + "'"));
}

void writeBytes(const fs::path &p, std::size_t size, char fill = 'x')
{
    std::ofstream(p, std::ios::binary) << std::string(size, fill);
}

// A tree with the cases that trip up size counting: hard links within and across folders, a sparse
// file, a name that is not UTF-8, symlink loops, an empty folder and a deep chain.
struct Fixture
{
    test::TempDir dir;
    test::TempDir data;
    fs::path root = dir / "tree";

    Fixture()
    {
        fs::create_directories(root / "a/b/c/d");
        fs::create_directories(root / "empty");
        fs::create_directories(root / "locked/inner");
        writeBytes(root / "big.bin", 300000);
        writeBytes(root / "a/one.txt", 10);
        writeBytes(root / "a/b/c/d/deep.txt", 5000);
        writeBytes(root / "locked/inner/hidden.bin", 70000);
        writeBytes(root / "locked/x.txt", 100);
        writeBytes(root / "shared.bin", 50000);
        fs::create_hard_link(root / "shared.bin", root / "a/link1.bin");
        fs::create_hard_link(root / "shared.bin", root / "a/b/link2.bin");
        // 8 MiB sparse file with one written block.
        const int fd = ::open((root / "sparse.img").c_str(), O_WRONLY | O_CREAT, 0644);
        EXPECT_EQ(::pwrite(fd, "z", 1, 4 << 20), 1);
        EXPECT_EQ(::ftruncate(fd, 8 << 20), 0);
        ::close(fd);
        writeBytes(root / "bad\xff\xfename.txt", 20);
        fs::create_symlink("loop2", root / "loop1");
        fs::create_symlink("loop1", root / "loop2");
        fs::create_symlink("..", root / "a/up");
    }

    Answer run(std::vector<std::string> args, std::function<void(const Json &)> sink = {},
               const std::atomic<bool> *cancel = nullptr, std::map<std::string, std::string> env = {})
    {
        CommandContext ctx;
        const std::string name = args.front();
        ctx.args.assign(args.begin() + 1, args.end());
        ctx.environment = { { "SORVIK_DATA_DIR", data.path().string() }, { "HOME", root.string() } };
        for (auto &[k, v] : env)
            ctx.environment[k] = v;
        ctx.progressSink = std::move(sink);
        ctx.cancelFlag = cancel;
        return runCommand(ctx, name);
    }
};

std::uint64_t count(const Json &j, const char *group, const char *key)
{
    return j.at(group).at(key).get<std::uint64_t>();
}

TEST(ScanCommand, TotalsMatchDuOnAwkwardTree)
{
    Fixture f;
    // A folder of more sub-folders than a worker keeps to itself while it reads the folder.
    for (int i = 0; i < 150; ++i) {
        fs::create_directories(f.root / "wide" / std::to_string(i) / "in");
        writeBytes(f.root / "wide" / std::to_string(i) / "in" / "f.txt", 10 + i);
    }
    const Answer a = f.run({ "scan", "--path", f.root.string() });
    ASSERT_EQ(a.status, "complete") << (a.errors.empty() ? "" : a.errors[0].message);
    EXPECT_EQ(count(a.payload, "metrics", "allocated_bytes"), duBytes(f.root));
    const auto nonFolders = std::stoull(runShell("find '" + f.root.string() + "' ! -type d | wc -l"));
    EXPECT_EQ(count(a.payload, "metrics", "files_seen"), nonFolders);
    EXPECT_EQ(count(a.payload, "read_errors", "actionable_total"), 0u);
    EXPECT_EQ(a.payload.at("scope"),
              (Json { { "kind", "path" }, { "root", { { "display", f.root.string() }, { "lossy", false } } } }));
    for (const char *key : { "scan_id", "started_at_unix_ms", "elapsed_ms" })
        EXPECT_TRUE(a.payload.contains(key)) << key;
    const Json &cap = a.payload.at("coverage_details").at("capacity");
    EXPECT_GT(cap.at("total_bytes").get<std::uint64_t>(), 0u);
    EXPECT_EQ(cap.at("used_bytes").get<std::uint64_t>() + cap.at("free_bytes").get<std::uint64_t>(),
              cap.at("total_bytes").get<std::uint64_t>());
    EXPECT_FALSE(cap.contains("hidden_bytes")) << "hidden space is only worked out for the whole drive";

    // The final line carries the report keys beside the envelope's own.
    const Json line = finalLine(a, "scan", 7);
    EXPECT_EQ(line.at("schema_version"), 5);
    EXPECT_EQ(line.at("metrics"), a.payload.at("metrics"));
    EXPECT_FALSE(line.contains("results"));
}

TEST(ScanCommand, UnreadableFolderCountsAsReadErrorAndIsLeftOut)
{
    Fixture f;
    // Running as root, modes do not stop reading, so the engine's test switch plays the refusal.
    const Answer a =
        f.run({ "scan", "--path", f.root.string() }, {}, nullptr, { { "SORVIK_TEST_UNREADABLE_NAME", "locked" } });
    ASSERT_EQ(a.status, "partial");
    EXPECT_EQ(count(a.payload, "read_errors", "actionable_total"), 1u);
    // The folder's own entry table still counts, like du does for a folder it cannot list.
    const std::uint64_t lockedOwn = fs::is_directory(f.root / "locked")
        ? std::stoull(runShell("stat -c %b '" + (f.root / "locked").string() + "'")) * 512
        : 0;
    EXPECT_EQ(count(a.payload, "metrics", "allocated_bytes"), duBytes(f.root) - duBytes(f.root / "locked") + lockedOwn);

    const Answer ls = f.run({ "ls", f.root.string(), "--path", f.root.string(), "--limit", "0" });
    ASSERT_EQ(ls.status, "ok");
    bool seen = false;
    for (const auto &e : ls.payload.at("results").at("entries")) {
        if (e.at("name").at("display") == "locked") {
            seen = true;
            EXPECT_EQ(e.at("state"), "unreadable");
        }
    }
    EXPECT_TRUE(seen);
    // The scan root holds an unreadable folder, so it reads as partly read one level up.
    auto index = ScanIndex::openForScope(f.data.path(), ScanScope { ScanScope::Kind::Path, f.root.string() });
    ASSERT_TRUE(index);
    EXPECT_EQ(index->state(ScanIndex::kRoot), EntryState::Partial);
}

TEST(ScanCommand, HardLinksCountOnceAndIndexKeepsEveryName)
{
    Fixture f;
    ASSERT_NE(f.run({ "scan", "--path", f.root.string() }).status, "failed");
    auto index = ScanIndex::openForScope(f.data.path(), ScanScope { ScanScope::Kind::Path, f.root.string() });
    ASSERT_TRUE(index);
    int counted = 0, repeated = 0;
    for (const char *name : { "shared.bin", "a/link1.bin", "a/b/link2.bin" }) {
        const NodeId n = index->lookup((f.root / name).string());
        ASSERT_NE(n, ScanIndex::kNoNode) << name;
        EXPECT_EQ(index->logicalBytes(n), 50000u);
        (index->isRepeatedLink(n) ? repeated : counted)++;
    }
    EXPECT_EQ(counted, 1);
    EXPECT_EQ(repeated, 2);
    const NodeId sparse = index->lookup((f.root / "sparse.img").string());
    EXPECT_EQ(index->logicalBytes(sparse), 8u << 20);
    EXPECT_LT(index->allocatedBytes(sparse), 64u * 1024);
    EXPECT_EQ(index->kind(index->lookup((f.root / "loop1").string())), EntryKind::Symlink);
    EXPECT_EQ(index->kind(index->lookup((f.root / "a/up").string())), EntryKind::Symlink);
    EXPECT_EQ(index->path(index->lookup((f.root / "a/b/c/d/deep.txt").string())),
              (f.root / "a/b/c/d/deep.txt").string());
}

TEST(ScanCommand, FilesOfFourGibibytesAndMoreKeepTheirWholeSize)
{
    Fixture f;
    const std::pair<const char *, std::uint64_t> files[] = {
        { "marker.img", UINT32_MAX },
        { "four.img", std::uint64_t(1) << 32 },
        { "five.img", std::uint64_t(5) << 30 },
    };
    for (const auto &[name, size] : files) {
        std::ofstream(f.root / name).flush();
        fs::resize_file(f.root / name, size); // sparse: nothing is written
    }
    ASSERT_NE(f.run({ "scan", "--path", f.root.string() }).status, "failed");
    auto index = ScanIndex::openForScope(f.data.path(), ScanScope { ScanScope::Kind::Path, f.root.string() });
    ASSERT_TRUE(index);
    for (const auto &[name, size] : files)
        EXPECT_EQ(index->logicalBytes(index->lookup((f.root / name).string())), size) << name;
}

// Times far before 1970 and far ahead (as far as the file system keeps them, and a part of a second
// before a whole one) and the inodes read back as stat gives them.
TEST(ScanCommand, FarTimesAndInodesReadBackAsStatGivesThem)
{
    Fixture f;
    const std::pair<const char *, timespec> times[] = {
        { "past.txt", { -9'000'000'000, 1 } },
        { "before1970.txt", { -1, 999'999'999 } },
        { "future.txt", { 9'000'000'000, 999'999'999 } },
        // Past 2262 seconds in nanoseconds no longer fit 64 bits; ext4 and XFS keep such times.
        { "year2400.txt", { 13'569'465'600, 5'000'000 } },
    };
    for (const auto &[name, time] : times) {
        writeBytes(f.root / name, 1);
        const timespec both[] = { time, time };
        ASSERT_EQ(::utimensat(AT_FDCWD, (f.root / name).c_str(), both, 0), 0) << name;
    }
    ASSERT_NE(f.run({ "scan", "--path", f.root.string() }).status, "failed");
    auto index = ScanIndex::openForScope(f.data.path(), ScanScope { ScanScope::Kind::Path, f.root.string() });
    ASSERT_TRUE(index);
    // Whole milliseconds, cut toward zero as the index keeps them.
    const auto ms = [](const timespec &t) {
        return std::int64_t(t.tv_sec) * 1'000 + t.tv_nsec / 1'000'000 + (t.tv_sec < 0 && t.tv_nsec % 1'000'000 ? 1 : 0);
    };
    for (const auto &[name, time] : times) {
        struct stat st
        {
        };
        ASSERT_EQ(::lstat((f.root / name).c_str(), &st), 0);
        const NodeId id = index->lookup((f.root / name).string());
        EXPECT_EQ(index->modifiedMs(id), ms(st.st_mtim)) << name;
        EXPECT_EQ(index->openedMs(id), ms(st.st_atim)) << name;
        EXPECT_EQ(index->inode(id), st.st_ino) << name;
    }
}

TEST(LsCommand, LargestFirstWithLimitStatesAndLossyNames)
{
    Fixture f;
    const std::string root = f.root.string();
    ASSERT_NE(f.run({ "scan", "--path", root }).status, "failed");

    const Answer all = f.run({ "ls", root, "--path", root, "--limit", "0" });
    ASSERT_EQ(all.status, "ok");
    const Json &r = all.payload.at("results");
    EXPECT_EQ(r.at("truncated"), 0);
    EXPECT_EQ(r.at("directory").at("path").at("display"), root);
    std::uint64_t previous = UINT64_MAX, sum = 0;
    bool lossySeen = false;
    for (const auto &e : r.at("entries")) {
        const auto size = e.at("allocated_bytes").get<std::uint64_t>();
        EXPECT_LE(size, previous);
        previous = size;
        sum += size;
        EXPECT_EQ(e.at("state"), "read");
        if (e.at("name").at("lossy") == true) {
            lossySeen = true;
            EXPECT_EQ(e.at("name").at("display"), "bad\xEF\xBF\xBD\xEF\xBF\xBDname.txt");
            EXPECT_EQ(e.at("kind"), "file");
        }
    }
    EXPECT_TRUE(lossySeen);
    EXPECT_LE(sum, r.at("directory").at("allocated_bytes").get<std::uint64_t>());
    EXPECT_EQ(r.at("entries").size(), std::distance(fs::directory_iterator(f.root), fs::directory_iterator()));
    EXPECT_EQ(r.at("entries")[0].at("name").at("display"), "big.bin");

    const Answer two = f.run({ "ls", root, "--limit", "2", "--path", root });
    EXPECT_EQ(two.payload.at("results").at("entries").size(), 2u);
    EXPECT_EQ(two.payload.at("results").at("truncated"), r.at("entries").size() - 2);
    EXPECT_EQ(two.payload.at("results").at("entries")[1], r.at("entries")[1]);

    const Answer sub = f.run({ "ls", root + "/a/", "--path", root });
    ASSERT_EQ(sub.status, "ok");
    EXPECT_EQ(sub.payload.at("results").at("directory").at("path").at("display"), root + "/a");

    for (const std::string &outside : { std::string("/"), root + "/missing", root + "/big.bin", root + "x" }) {
        const Answer a = f.run({ "ls", outside, "--path", root });
        EXPECT_EQ(a.status, "not_found") << outside;
        ASSERT_FALSE(a.errors.empty());
        EXPECT_EQ(a.errors[0].code, "path_not_scanned");
    }
}

// Without a scope, a path given to ls or to search --under picks the saved scan that holds it, and a
// relative path is taken from the working folder, as in a shell.
TEST(LsCommand, PicksTheSavedScanHoldingThePathAndResolvesRelativePaths)
{
    Fixture f;
    const std::string root = fs::canonical(f.root).string();
    ASSERT_EQ(f.run({ "scan", "--path", root }).status, "complete");
    const auto listed = [](const Answer &a) {
        return a.status == "ok" ? a.payload.at("results").at("directory").at("path").at("display").get<std::string>()
                                : a.status + ": " + (a.errors.empty() ? "" : a.errors[0].message);
    };
    EXPECT_EQ(listed(f.run({ "ls", root + "/a" })), root + "/a");

    struct WorkingFolder
    {
        fs::path before = fs::current_path();
        ~WorkingFolder() { fs::current_path(before); }
    } restore;
    fs::current_path(root + "/a");
    EXPECT_EQ(listed(f.run({ "ls", "b" })), root + "/a/b");
    EXPECT_EQ(listed(f.run({ "ls", "..", "--path", ".." })), root);
    const Answer search = f.run({ "search", "--under", "b/c", "--no-save" });
    ASSERT_EQ(search.status, "ok");
    EXPECT_EQ(finalLine(search, "search").at("results").at("total").at("count"), 2); // d and deep.txt
    const Answer outside = f.run({ "ls", "/" });
    EXPECT_EQ(outside.status, "not_found");
    EXPECT_EQ(outside.errors.at(0).code, "path_not_scanned");
}

TEST(ReportCommand, SavedReportOrNotFoundAndADamagedIndexSaysSo)
{
    Fixture f;
    const std::string root = f.root.string();
    EXPECT_EQ(f.run({ "report", "--path", root }).status, "not_found");

    const Answer scan = f.run({ "scan", "--path", root });
    const Answer report = f.run({ "report", "--path", root });
    ASSERT_EQ(report.status, "ok");
    EXPECT_EQ(report.payload, scan.payload);

    // A cut index (an interrupted copy, a full disk) is never used, and the answer says why.
    const fs::path file = ScanScope { ScanScope::Kind::Path, root }.indexFile(f.data.path());
    fs::resize_file(file, fs::file_size(file) - 10);
    for (const char *command : { "report", "ls" }) {
        const Answer damaged =
            command == std::string("ls") ? f.run({ "ls", root, "--path", root }) : f.run({ "report", "--path", root });
        EXPECT_EQ(damaged.status, "failed") << command;
        ASSERT_FALSE(damaged.errors.empty());
        EXPECT_EQ(damaged.errors[0].code, "scan_damaged") << command;
    }

    const Answer bad = f.run({ "report", "--path", root + "/nope" });
    EXPECT_EQ(bad.status, "failed");
    EXPECT_EQ(bad.exitCode, 2);
}

TEST(ScanCommand, ProgressPhasesInOrderWithCounters)
{
    Fixture f;
    std::vector<Json> lines;
    const Answer a =
        f.run({ "scan", "--progress", "--path", f.root.string() }, [&](const Json &l) { lines.push_back(l); });
    ASSERT_EQ(a.status, "complete");
    ASSERT_GE(lines.size(), 3u);
    std::vector<std::string> phases;
    for (const auto &l : lines) {
        EXPECT_EQ(l.at("event"), "progress");
        EXPECT_TRUE(l.at("elapsed_ms").is_number_unsigned());
        if (phases.empty() || phases.back() != l.at("phase"))
            phases.push_back(l.at("phase"));
        // Every phase carries the counters, so a progress line never drops back to zero at the end.
        for (const char *k : { "directories_read", "files_seen", "allocated_bytes" })
            EXPECT_TRUE(l.contains(k) && l.at(k).is_number_unsigned()) << l.at("phase") << " " << k;
    }
    EXPECT_EQ(phases, (std::vector<std::string> { "walking", "summarizing", "saving" }));
    for (const Json *last : { &lines[lines.size() - 3], &lines.back() }) {
        EXPECT_EQ(last->value("files_seen", Json()), a.payload.at("metrics").at("files_seen"));
        EXPECT_EQ(last->value("allocated_bytes", Json()), a.payload.at("metrics").at("allocated_bytes"));
    }
}

TEST(ScanCommand, CancelStopsTheWalkAndSavesNothing)
{
    Fixture f;
    // 40 folders that take 50 ms each on one thread: a whole walk reports progress for two seconds and
    // reads all 41 folders; a walk that stops at the cancel reads a few.
    for (int d = 0; d < 40; ++d)
        fs::create_directories(f.root / ("w" + std::to_string(d)));
    std::atomic<bool> cancel { false };
    Json lastWalk;
    const Answer a = f.run({ "scan", "--progress", "--path", f.root.string() },
                           [&](const Json &line) {
                               if (line.value("phase", "") == "walking")
                                   lastWalk = line;
                               if (line.value("directories_read", 0) > 0)
                                   cancel = true;
                           },
                           &cancel, { { "SORVIK_TEST_FOLDER_DELAY_MS", "50" }, { "SORVIK_SCAN_THREADS", "1" } });
    EXPECT_EQ(a.status, "cancelled");
    EXPECT_LT(lastWalk.value("directories_read", 0), 20) << "the walk was not cut short";
    const fs::path index = ScanScope { ScanScope::Kind::Path, f.root.string() }.indexFile(f.data.path());
    EXPECT_FALSE(fs::exists(index));
    // Nor a half-built file beside it.
    EXPECT_TRUE(!fs::exists(index.parent_path()) || fs::is_empty(index.parent_path()));
}

// A scan killed before it could clean up leaves its half-built index; the next scan of that scope
// removes it, but never the file of a scan still running.
TEST(ScanCommand, StaleHalfBuiltIndexesAreRemoved)
{
    Fixture f;
    const fs::path index = ScanScope { ScanScope::Kind::Path, f.root.string() }.indexFile(f.data.path());
    fs::create_directories(index.parent_path());
    pid_t gone = 0;
    for (pid_t candidate = 4'000'000; candidate > 3'000'000 && !gone; --candidate) {
        if (::kill(candidate, 0) != 0 && errno == ESRCH)
            gone = candidate;
    }
    ASSERT_NE(gone, 0);
    const fs::path stale = index.string() + ".tmp-" + std::to_string(gone);
    const fs::path running = index.string() + ".tmp-" + std::to_string(::getppid());
    std::ofstream(stale) << std::string(4096, 's');
    std::ofstream(running) << "r";

    EXPECT_EQ(f.run({ "scan", "--path", f.root.string() }).status, "complete");
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(running));
    EXPECT_TRUE(fs::exists(index));
}

TEST(ScanCommand, ScopeArgumentsAreChecked)
{
    Fixture f;
    const struct
    {
        std::vector<std::string> args;
    } cases[] = {
        { { "scan", "--path", "relative/dir" } },
        { { "scan", "--path", (f.root / "big.bin").string() } },
        { { "scan", "--path", (f.root / "nothing").string() } },
        { { "scan", "--scope", "moon" } },
    };
    for (const auto &c : cases) {
        const Answer a = f.run(c.args);
        EXPECT_EQ(a.status, "failed") << c.args.back();
        EXPECT_EQ(a.exitCode, 2);
    }
}

TEST(EngineProgram, ScanPrintsSummaryOrEnvelope)
{
    Fixture f;
    const std::string engine = test::TestPaths::engine().string();
    const std::string env = "SORVIK_DATA_DIR='" + f.data.path().string() + "' ";
    const std::string human = runShell(env + engine + " scan --path '" + f.root.string() + "' </dev/null");
    EXPECT_NE(human.find("Scanned " + f.root.string()), std::string::npos) << human;
    EXPECT_NE(human.find(" files, "), std::string::npos) << human;

    const std::string out = runShell(env + engine + " scan --progress --json --path '" + f.root.string() + "'");
    std::vector<Json> lines;
    std::size_t at = 0;
    while (at < out.size()) {
        const auto nl = out.find('\n', at);
        lines.push_back(Json::parse(out.substr(at, nl - at)));
        at = nl + 1;
    }
    ASSERT_FALSE(lines.empty());
    const Json &last = lines.back();
    EXPECT_EQ(last.at("command"), "scan");
    EXPECT_EQ(last.at("schema_version"), 5);
    EXPECT_EQ(last.at("status"), "complete");
    EXPECT_EQ(last.at("metrics").at("allocated_bytes").get<std::uint64_t>(), duBytes(f.root));
    EXPECT_EQ(lines.front().at("phase"), "walking");
}

} // namespace
} // namespace sorvik::engine

namespace sorvik::engine {
namespace {

// A drive scan in a machine of the test's own making: a private mount namespace whose root is a small
// file system (64 MiB) holding a home and /etc, with beneath it what every root has mounted: the system's
// /usr (another file system, read-only), /proc, a tmpfs at /tmp, the folder of the engine, and a bind mount
// of the root's own /home. The engine runs there, chrooted, and answers from the root's files alone.
// None when the namespace cannot be made (not root, or no mount namespaces here).
std::optional<std::vector<Json>> driveScanOfASmallMachine()
{
    test::TempDir dir;
    const fs::path root = dir.mkdir("root");
    const std::string engine = test::TestPaths::engine().string();
    const std::string setup = R"(set -e
root=$1 engine_dir=$2
mount -t tmpfs -o size=64m sorvik-drive "$root"
mkdir -p "$root/usr" "$root/proc" "$root/tmp" "$root/engine" "$root/again" "$root/etc" "$root/home/ann/Documents"
for link in bin lib lib64 sbin; do ln -s "usr/$link" "$root/$link"; done
head -c 300000 /dev/zero | tr '\0' d >"$root/home/ann/Documents/report.txt"
head -c 5000 /dev/zero | tr '\0' e >"$root/etc/hostname"
mount --bind /usr "$root/usr"
mount -o remount,bind,ro "$root/usr"
mount -t proc proc "$root/proc"
mount -t tmpfs -o size=8m scratch "$root/tmp"
mount --bind "$root/home" "$root/again"
mount --bind "$engine_dir" "$root/engine"
exec chroot "$root" /usr/bin/env -i HOME=/home/ann SORVIK_DATA_DIR=/tmp/data PATH=/usr/bin /bin/sh -c \
    '/engine/sorvik scan --scope drive --json && /engine/sorvik ls / --limit 0 --scope drive --json &&
     /engine/sorvik breakdown --scope drive --json'
)";
    const fs::path script = dir.write("setup.sh", setup);
    if (::geteuid() != 0 || std::system("unshare --mount --propagation private true 2>/dev/null") != 0)
        return std::nullopt;
    const std::string output = runShell("unshare --mount --propagation private sh '" + script.string() + "' '" +
                                        root.string() + "' '" + fs::path(engine).parent_path().string() + "'");
    std::vector<Json> answers;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        answers.push_back(Json::parse(line, nullptr, false));
    return answers;
}

// The drive is the root file system alone: other file systems, pseudo ones, and a bind mount that shows
// again what the root holds are listed as excluded and never walked; the capacity is the root's.
TEST(DriveScan, LeavesPseudoAndOtherFileSystemsAndBindMountsOut)
{
    const auto answers = driveScanOfASmallMachine();
    if (!answers)
        GTEST_SKIP() << "needs root and mount namespaces";
    ASSERT_EQ(answers->size(), 3u);
    const Json &scan = answers->at(0);
    ASSERT_EQ(scan.value("status", ""), "complete") << scan.dump();
    EXPECT_EQ(scan["scope"]["kind"], "drive");
    EXPECT_EQ(scan["scope"]["root"]["display"], "/");
    // Two files and four links: the system's files under /usr and the home shown again are not counted.
    EXPECT_EQ(scan["metrics"]["files_seen"], 6u) << scan["metrics"].dump();
    const std::uint64_t walked = scan["metrics"]["allocated_bytes"];
    EXPECT_GE(walked, 305000u);
    EXPECT_LT(walked, 1u << 20);
    const Json &capacity = scan["coverage_details"]["capacity"];
    EXPECT_EQ(capacity["total_bytes"], 64u << 20) << capacity.dump();

    const Json &ls = answers->at(1);
    ASSERT_EQ(ls.value("status", ""), "ok") << ls.dump();
    std::map<std::string, Json> entries;
    for (const auto &e : ls["results"]["entries"])
        entries[e["name"]["display"]] = e;
    for (const char *mounted : { "usr", "proc", "tmp", "engine", "again" }) {
        ASSERT_TRUE(entries.count(mounted)) << mounted;
        EXPECT_EQ(entries[mounted]["state"], "excluded") << mounted;
        EXPECT_EQ(entries[mounted]["allocated_bytes"], 0) << mounted;
    }
    ASSERT_TRUE(entries.count("home"));
    EXPECT_GE(entries["home"]["allocated_bytes"].get<std::uint64_t>(), 300000u);

    const Json &breakdown = answers->at(2);
    ASSERT_EQ(breakdown.value("status", ""), "ok") << breakdown.dump();
    std::map<std::string, std::uint64_t> buckets;
    for (const auto &b : breakdown["results"]["buckets"])
        buckets[b["bucket"]] = b["allocated_bytes"];
    EXPECT_GE(buckets["system"], 5000u);
    EXPECT_LT(buckets["system"], 1u << 20);
}

// This machine's own drive, without walking it: it starts at the root, leaves the pseudo file systems
// out, and has a capacity.
TEST(DriveScan, TheMachinesDriveStartsAtTheRootAndHasACapacity)
{
    const auto mounts = Volumes::mounts();
    const auto points = Volumes::driveMountPoints(mounts);
    ASSERT_FALSE(points.empty());
    EXPECT_EQ(points.front(), "/");
    for (const auto &point : points) {
        const auto mount = Volumes::mountOf(point, mounts);
        ASSERT_TRUE(mount) << point;
        EXPECT_TRUE(point == "/" || Volumes::isDiskFileSystem(mount->fsType)) << point << " " << mount->fsType;
        EXPECT_NE(point, "/proc");
    }
    const auto capacity = Volumes::driveCapacity(points);
    ASSERT_TRUE(capacity);
    EXPECT_GT(capacity->totalBytes, 0u);
    EXPECT_LE(capacity->usedBytes, capacity->totalBytes);
    EXPECT_FALSE(Volumes::label("/", mounts).empty());
}

} // namespace
} // namespace sorvik::engine

namespace sorvik::engine {
namespace {

// The engine keeps its data in the home it scans: the index being written is not part of what the scan
// finds (it is gone a moment later, and is allocated well ahead of its size), while the indexes
// already saved are real files and are counted.
TEST(ScanCommand, TheIndexBeingWrittenIsNotCounted)
{
    test::TempDir dir;
    const fs::path home = fs::canonical(dir.mkdir("home"));
    std::ofstream(home / "note.txt") << "abc";
    CommandContext ctx;
    ctx.args = { "--path", home.string() };
    ctx.environment = { { "SORVIK_DATA_DIR", (home / ".local/share/sorvik").string() }, { "HOME", home.string() } };
    const Answer first = runCommand(ctx, "scan");
    ASSERT_EQ(first.status, "complete");
    EXPECT_EQ(first.payload.at("metrics").at("files_seen"), 1);
    EXPECT_LT(first.payload.at("metrics").at("allocated_bytes").get<std::uint64_t>(), 1u << 20);

    const Answer second = runCommand(ctx, "scan");
    EXPECT_EQ(second.payload.at("metrics").at("files_seen"), 2); // note.txt and the first index
    ctx.args = { home.string() + "/.local/share/sorvik/scans", "--path", home.string() };
    const Answer listing = runCommand(ctx, "ls");
    ASSERT_EQ(listing.status, "ok");
    for (const auto &entry : listing.payload.at("results").at("entries"))
        EXPECT_EQ(entry.at("name").at("display").get<std::string>().find(".tmp-"), std::string::npos);
}

} // namespace
} // namespace sorvik::engine
