#include "engine/clean/SafeDeleter.h"
#include "engine/core/CommandTable.h"
#include "engine/duplicates/DuplicatesStateFile.h"
#include "engine/scan/ScanIndex.h"
#include "engine/scan/ScanRecheck.h"
#include "tests/engine/FixtureScan.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <sys/mount.h>
#include <sys/stat.h>

namespace sorvik::engine {
namespace {
namespace fs = std::filesystem;

// Change times come from a coarse clock: returns once a change made now gets a later one than file's,
// so that a change the test makes next shows.
void waitForTheChangeClock(const fs::path &file)
{
    struct stat seen
    {
    }, now {};
    ASSERT_EQ(::stat(file.c_str(), &seen), 0);
    const fs::path probe = file.parent_path() / ".clock-probe";
    do {
        std::ofstream(probe) << "x";
        ASSERT_EQ(::stat(probe.c_str(), &now), 0);
    } while (now.st_ctim.tv_sec == seen.st_ctim.tv_sec && now.st_ctim.tv_nsec == seen.st_ctim.tv_nsec);
    fs::remove(probe);
}

// A scanned folder of documents, with the engine's data and the home elsewhere.
class ApplyFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir.write("tree/docs/a.txt", std::string(3000, 'a'));
        dir.write("tree/docs/b.txt", std::string(3000, 'b'));
        dir.write("tree/docs/sub/c.txt", std::string(3000, 'c'));
        dir.write("tree/copies/one.bin", std::string(9000, 'd'));
        dir.write("tree/copies/two.bin", std::string(9000, 'd'));
        dir.write(std::string("tree/bad\xff"), "lossy name");
        root = fs::canonical(dir / "tree").string();
        data = (dir / "sorvik").string();
        env.vars = { { "HOME", fs::canonical(dir.mkdir("home")).string() }, { "SORVIK_DATA_DIR", data } };
        test::saveFixtureScan(root, data, test::folderScope(root));
    }

    std::string selection(const std::vector<std::string> &paths)
    {
        const auto file = dir / ("selection-" + std::to_string(++files) + ".json");
        std::ofstream(file) << Json(paths).dump();
        return file.string();
    }

    // path relative to the tree (or as given when outside it) -> "result[:reason]"
    std::map<std::string, std::string> outcomes(const Json &line) const
    {
        std::map<std::string, std::string> out;
        for (const auto &item : line["results"]["items"]) {
            std::string p = item["path"]["display"];
            if (p.rfind(root + "/", 0) == 0)
                p = p.substr(root.size() + 1);
            const Json &o = item["outcome"];
            out[p] =
                o["result"].get<std::string>() + (o.contains("reason") ? ":" + o["reason"].get<std::string>() : "");
        }
        return out;
    }

    test::TempDir dir;
    test::EngineEnv env;
    std::string root, data;
    int files = 0;
};

TEST_F(ApplyFixture, DeletesExactlyTheListedPaths)
{
    const Json line = env.run({ "apply", selection({ root + "/docs/a.txt", root + "/docs/sub" }), "--path", root });
    ASSERT_EQ(line["status"], "ok") << line.dump();
    EXPECT_EQ(outcomes(line),
              (std::map<std::string, std::string> { { "docs/a.txt", "deleted" }, { "docs/sub", "deleted" } }));
    EXPECT_FALSE(fs::exists(dir / "tree/docs/a.txt"));
    EXPECT_FALSE(fs::exists(dir / "tree/docs/sub"));
    EXPECT_TRUE(fs::exists(dir / "tree/docs/b.txt"));
    EXPECT_GE(line["results"]["freed_bytes"].get<std::uint64_t>(), 6000u);
}

// Only what the scan showed goes: a file changed since is skipped, and in a folder only the entries the
// scan saw go, so a file that appeared there stays with the folders that hold it.
TEST_F(ApplyFixture, ItemsChangedSinceTheScanAreSkipped)
{
    dir.write("tree/docs/a.txt", "rewritten after the scan");
    dir.write("tree/docs/sub/new.txt", "new");
    dir.write("tree/docs/late.txt", "appeared after the scan");
    const Json line = env.run(
        { "apply",
          selection({ root + "/docs/a.txt", root + "/docs/sub", root + "/docs/late.txt", root + "/docs/b.txt" }),
          "--path", root });
    EXPECT_EQ(line["status"], "partial");
    EXPECT_EQ(outcomes(line),
              (std::map<std::string, std::string> { { "docs/a.txt", "skipped:changed_since_scan" },
                                                    { "docs/sub", "partial:appeared_since_scan" },
                                                    { "docs/late.txt", "skipped:changed_since_scan" },
                                                    { "docs/b.txt", "deleted" } }));
    EXPECT_TRUE(fs::exists(dir / "tree/docs/a.txt"));
    EXPECT_FALSE(fs::exists(dir / "tree/docs/sub/c.txt"));
    EXPECT_TRUE(fs::exists(dir / "tree/docs/sub/new.txt"));
    EXPECT_TRUE(fs::exists(dir / "tree/docs/late.txt"));
}

// A file written into a folder after the deletion began, in a subfolder it has not reached yet, is not
// one the scan saw: it stays, and so do the folders that hold it.
TEST_F(ApplyFixture, AFileWrittenWhileAFolderIsDeletedStays)
{
    dir.write("tree/docs/sub/deeper/d.txt", "d");
    test::saveFixtureScan(root, data, test::folderScope(root));
    const auto index = ScanIndex::openForScope(data, test::folderScope(root));
    ASSERT_TRUE(index);
    const ScanRecheck recheck(index.get());
    SafeDeleter deleter;
    deleter.beforeOpen = [&](const std::string &, const std::string &name) {
        if (name == "deeper")
            dir.write("tree/docs/sub/deeper/written-meanwhile.txt", "keep me");
    };
    const CleanupOutcome outcome = deleter.remove(root + "/docs", false, recheck.checkFor(root + "/docs"));
    EXPECT_EQ(outcome.result, "partial");
    EXPECT_EQ(outcome.reasonKind, "appeared_since_scan");
    EXPECT_EQ(test::readFile(dir / "tree/docs/sub/deeper/written-meanwhile.txt"), "keep me");
    EXPECT_FALSE(fs::exists(dir / "tree/docs/sub/deeper/d.txt"));
    EXPECT_FALSE(fs::exists(dir / "tree/docs/sub/c.txt"));
    EXPECT_FALSE(fs::exists(dir / "tree/docs/a.txt"));
}

// Every deletion passes the check against the saved scan of its scope: a path the scan does not hold
// is refused, and without a usable saved scan nothing is deleted at all (the app's requests included).
TEST_F(ApplyFixture, PathsTheScanDoesNotHoldAreRefusedAndWithoutAScanNothingIsDeleted)
{
    const fs::path outside = dir.write("elsewhere/keep.txt", "keep");
    const Json line = env.run({ "apply", selection({ outside.string(), root + "/docs/a.txt" }), "--path", root });
    EXPECT_EQ(outcomes(line),
              (std::map<std::string, std::string> { { outside.string(), "refused:path_not_scanned" },
                                                    { "docs/a.txt", "deleted" } }));
    EXPECT_TRUE(fs::exists(outside));

    const std::string b = root + "/docs/b.txt";
    const Json noScan = env.run({ "apply", selection({ b }) }); // the drive, never scanned here
    EXPECT_EQ(noScan["status"], "not_found");
    EXPECT_EQ(noScan["errors"].at(0)["code"], "path_not_scanned");
    std::ofstream(test::folderScope(root).indexFile(data), std::ios::trunc) << "damaged";
    const Json damaged = env.run({ "apply", selection({ b }), "--path", root });
    EXPECT_EQ(damaged["status"], "failed");
    EXPECT_EQ(damaged["errors"].at(0)["code"], "scan_damaged");
    EXPECT_TRUE(fs::exists(b));
}

TEST_F(ApplyFixture, LossyAndProtectedPathsAreRefused)
{
    const std::string home = env.vars["HOME"];
    const Json line =
        env.run({ "apply", selection({ root + "/bad\xEF\xBF\xBD", home, data + "/scans", "/usr" }), "--path", root });
    EXPECT_EQ(outcomes(line),
              (std::map<std::string, std::string> { { "bad\xEF\xBF\xBD", "refused:lossy_path" },
                                                    { home, "refused:protected" },
                                                    { data + "/scans", "refused:protected" },
                                                    { "/usr", "refused:protected" } }));
    EXPECT_TRUE(fs::exists(dir / "tree/bad\xff"));
    EXPECT_TRUE(fs::exists(fs::path(data) / "scans"));
}

TEST_F(ApplyFixture, ItemsAProgramHoldsOpenAreLeftAndTheProgramNamed)
{
    std::ifstream held(dir / "tree/docs/sub/c.txt"); // this test program holds a file in the folder open
    ASSERT_TRUE(held);
    const Json line = env.run({ "apply", selection({ root + "/docs/sub", root + "/docs/b.txt" }), "--path", root });
    const Json &items = line["results"]["items"];
    EXPECT_EQ(items[0]["outcome"]["result"], "skipped");
    EXPECT_EQ(items[0]["outcome"]["reason"], Json({ { "kind", "in_use" }, { "detail", "in use by tests_engine" } }));
    EXPECT_EQ(items[1]["outcome"]["result"], "deleted");
    EXPECT_TRUE(fs::exists(dir / "tree/docs/sub/c.txt"));
}

// The last copy stays, also when later searches looked elsewhere: each search keeps the sets that protect
// its copies, so a search of a subfolder, or of the same folder with a larger minimum size, finding none
// of them never lets both copies go.
TEST_F(ApplyFixture, TheLastCopyOfADuplicateSetIsKept)
{
    const std::string docs = root + "/docs";
    test::saveFixtureScan(docs, data, test::folderScope(docs));
    const std::vector<std::vector<std::vector<std::string>>> searches = {
        { { "1", root } },
        { { "1", root }, { "1", docs }, { "100000", root } },
    };
    for (const auto &runs : searches) {
        SCOPED_TRACE(::testing::PrintToString(runs));
        dir.write("tree/copies/one.bin", std::string(9000, 'd'));
        test::saveFixtureScan(root, data, test::folderScope(root));
        for (const auto &search : runs)
            ASSERT_EQ(env.run({ "duplicates", "--min-size", search[0], "--path", search[1] })["status"], "ok");
        const Json line =
            env.run({ "apply", selection({ root + "/copies/one.bin", root + "/copies/two.bin" }), "--path", root });
        EXPECT_EQ(outcomes(line),
                  (std::map<std::string, std::string> { { "copies/one.bin", "deleted" },
                                                        { "copies/two.bin", "skipped:no_other_copy" } }));
        EXPECT_TRUE(fs::exists(dir / "tree/copies/two.bin"));
    }
}

// Another copy counts as staying only while its own path leads, through no link, to the very file the
// search saw: a folder swapped for a link to the copy being deleted, or a copy edited in place at the
// same size, never lets the last original go.
TEST_F(ApplyFixture, AnotherCopyCountsOnlyWhileItIsTheFileTheSearchSaw)
{
    struct Case
    {
        const char *name;
        std::function<void(const fs::path &set)> change;
        const char *outcome;
    };
    const std::vector<Case> cases = {
        { "untouched", [](const fs::path &) {}, "deleted" },
        { "folder turned into a link",
          [](const fs::path &set) {
              fs::remove_all(set / "backup");
              fs::create_directory_symlink(set / "photos", set / "backup");
          },
          "skipped:no_other_copy" },
        { "edited in place",
          [](const fs::path &set) {
              const fs::path copy = set / "backup/img.jpg";
              const auto when = fs::last_write_time(copy);
              std::fstream(copy, std::ios::in | std::ios::out | std::ios::binary) << "EDITED";
              fs::last_write_time(copy, when + std::chrono::seconds(2));
          },
          "refused:copies_changed" },
        { "edited in place, its time put back",
          [](const fs::path &set) {
              const fs::path copy = set / "backup/img.jpg";
              const auto when = fs::last_write_time(copy);
              waitForTheChangeClock(copy);
              std::fstream(copy, std::ios::in | std::ios::out | std::ios::binary) << "EDITED";
              fs::last_write_time(copy, when);
          },
          "refused:copies_changed" },
        { "gone", [](const fs::path &set) { fs::remove(set / "backup/img.jpg"); }, "skipped:no_other_copy" },
        { "saved before change times were kept",
          [&](const fs::path &) {
              const fs::path file = fs::path(data) / "duplicates.json";
              Json sets = Json::parse(test::readFile(file));
              for (auto &set : sets)
                  for (auto &identity : set["identities"]) {
                      identity.erase("changed_sec");
                      identity.erase("changed_nsec");
                  }
              std::ofstream(file) << sets.dump();
          },
          "refused:copies_changed" },
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const std::string set = "tree/set" + std::to_string(i);
        const std::string content(5000, static_cast<char>('p' + i));
        dir.write(set + "/photos/img.jpg", content);
        dir.write(set + "/backup/img.jpg", content);
        test::saveFixtureScan(root, data, test::folderScope(root));
        ASSERT_EQ(env.run({ "duplicates", "--min-size", "1", "--path", root })["status"], "ok");
        cases[i].change(dir / set);

        const std::string photo = root + "/set" + std::to_string(i) + "/photos/img.jpg";
        const Json line = env.run({ "apply", selection({ photo }), "--path", root });
        const auto got = outcomes(line);
        ASSERT_EQ(got.size(), 1u) << line.dump();
        EXPECT_EQ(got.begin()->second, cases[i].outcome);
        EXPECT_EQ(fs::exists(photo), std::string(cases[i].outcome) != "deleted");
    }
}

// The last-copy rule holds at the moment of deletion, not only when the question was put: while the
// user is asked about one copy, another run deletes the other, and the yes that follows deletes nothing.
TEST_F(ApplyFixture, TheOtherCopyGoingWhileTheUserIsAskedKeepsTheLastCopy)
{
    ASSERT_EQ(env.run({ "duplicates", "--min-size", "1", "--path", root })["status"], "ok");
    const fs::path runtime = dir.mkdir("run");
    ::chmod(runtime.c_str(), 0700);
    CommandContext ctx;
    ctx.environment = env.vars;
    ctx.environment["XDG_RUNTIME_DIR"] = runtime.string();
    ctx.args = { selection({ root + "/copies/one.bin" }), "--path", root };
    Json other;
    ctx.confirm = [&](const std::string &) {
        other = env.run({ "apply", selection({ root + "/copies/two.bin" }), "--path", root });
        return std::optional<bool>(true);
    };
    const Json line = finalLine(runCommand(ctx, "apply"), "apply");
    EXPECT_EQ(outcomes(other), (std::map<std::string, std::string> { { "copies/two.bin", "deleted" } }));
    EXPECT_EQ(outcomes(line), (std::map<std::string, std::string> { { "copies/one.bin", "skipped:no_other_copy" } }));
    EXPECT_TRUE(fs::exists(dir / "tree/copies/one.bin"));
}

// A damaged file of duplicate sets never lets the last copy go: the sets saved before stand in, and
// with none left nothing is deleted until duplicates has looked for them again.
TEST_F(ApplyFixture, ADamagedFileOfDuplicateSetsNeverLetsTheLastCopyGo)
{
    const fs::path file = fs::path(data) / "duplicates.json";
    const std::vector<std::string> both = { root + "/copies/one.bin", root + "/copies/two.bin" };
    ASSERT_EQ(env.run({ "duplicates", "--min-size", "1", "--path", root })["status"], "ok");
    std::ofstream(file) << "[{\"sha256\":";
    Json line = env.run({ "apply", selection(both), "--path", root });
    EXPECT_EQ(outcomes(line),
              (std::map<std::string, std::string> { { "copies/one.bin", "refused:duplicates_damaged" },
                                                    { "copies/two.bin", "refused:duplicates_damaged" } }));
    EXPECT_NE(line["warnings"].dump().find("damaged"), std::string::npos);

    ASSERT_EQ(env.run({ "duplicates", "--min-size", "1", "--path", root })["status"], "ok");
    ASSERT_EQ(env.run({ "duplicates", "--min-size", "1", "--path", root })["status"], "ok");
    std::ofstream(file) << R"([{"sha256":"x","size_bytes":"9000","members":[]}])";
    line = env.run({ "apply", selection(both), "--path", root });
    EXPECT_EQ(outcomes(line),
              (std::map<std::string, std::string> { { "copies/one.bin", "deleted" },
                                                    { "copies/two.bin", "skipped:no_other_copy" } }));
    EXPECT_NE(line["warnings"].dump().find("damaged"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir / "tree/copies/two.bin"));
}

// A folder in the selection takes the copies inside it along: they count as going, not as survivors.
TEST_F(ApplyFixture, ACopyInsideASelectedFolderIsNotTakenForASurvivor)
{
    ASSERT_EQ(env.run({ "duplicates", "--min-size", "1", "--path", root })["status"], "ok");
    Json line = env.run({ "apply", selection({ root + "/copies" }), "--path", root });
    EXPECT_EQ(outcomes(line), (std::map<std::string, std::string> { { "copies", "skipped:no_other_copy" } }));
    EXPECT_TRUE(fs::exists(dir / "tree/copies/one.bin"));
    EXPECT_TRUE(fs::exists(dir / "tree/copies/two.bin"));

    line = env.run({ "apply", selection({ root + "/copies/one.bin", root + "/copies" }), "--path", root });
    EXPECT_EQ(outcomes(line),
              (std::map<std::string, std::string> { { "copies/one.bin", "deleted" },
                                                    { "copies", "skipped:no_other_copy" } }));
    EXPECT_TRUE(fs::exists(dir / "tree/copies/two.bin"));
}

// A cancel that arrives while the run gets ready (reading the selection and the scan) stops it before
// the first item: nothing is deleted after the user cancelled.
TEST_F(ApplyFixture, ACancelBeforeTheFirstItemDeletesNothing)
{
    const std::atomic<bool> cancel { true };
    const Json line =
        env.run({ "apply", selection({ root + "/docs/a.txt", root + "/docs/sub" }), "--path", root }, &cancel);
    EXPECT_EQ(line["status"], "cancelled");
    EXPECT_EQ(outcomes(line),
              (std::map<std::string, std::string> { { "docs/a.txt", "skipped:cancelled" },
                                                    { "docs/sub", "skipped:cancelled" } }));
    EXPECT_TRUE(fs::exists(dir / "tree/docs/a.txt"));
    EXPECT_TRUE(fs::exists(dir / "tree/docs/sub/c.txt"));
}

// Run by hand without --yes and without the app: the terminal decides for the rows, and a refused path
// stays out of the rows without shifting which row stands for which path.
TEST_F(ApplyFixture, RunByHandDeletesWhatTheTerminalApproves)
{
    const fs::path runtime = dir.mkdir("run");
    ::chmod(runtime.c_str(), 0700);
    for (const bool yes : { false, true }) {
        CommandContext ctx;
        ctx.environment = env.vars;
        ctx.environment["XDG_RUNTIME_DIR"] = runtime.string();
        ctx.args = { selection({ "/usr", root + "/docs/a.txt", root + "/docs/sub" }), "--path", root };
        std::string question;
        ctx.confirm = [&](const std::string &q) {
            question = q;
            return std::optional<bool>(yes);
        };
        const Json line = finalLine(runCommand(ctx, "apply"), "apply");
        EXPECT_NE(question.find(root + "/docs/a.txt"), std::string::npos);
        EXPECT_EQ(fs::exists(dir / "tree/docs/a.txt"), !yes);
        EXPECT_EQ(fs::exists(dir / "tree/docs/sub/c.txt"), !yes);
        if (yes) {
            EXPECT_EQ(outcomes(line),
                      (std::map<std::string, std::string> {
                          { "/usr", "refused:protected" }, { "docs/a.txt", "deleted" }, { "docs/sub", "deleted" } }));
        }
    }
    EXPECT_TRUE(fs::exists(dir / "tree/docs/b.txt"));
}

// A name with terminal control characters must not rewrite the question it is asked in (hide its own
// line, or draw another): they are shown escaped, and nothing is deleted on a no.
TEST_F(ApplyFixture, TheTerminalQuestionShowsControlCharactersEscaped)
{
    const fs::path runtime = dir.mkdir("run");
    ::chmod(runtime.c_str(), 0700);
    const std::string hidden = "\x1b[2K\rreport.txt";
    dir.write("tree/docs/" + hidden, "x");
    CommandContext ctx;
    ctx.environment = env.vars;
    ctx.environment["XDG_RUNTIME_DIR"] = runtime.string();
    ctx.args = { selection({ root + "/docs/" + hidden }), "--path", root };
    std::string question;
    ctx.confirm = [&](const std::string &q) {
        question = q;
        return std::optional<bool>(false);
    };
    runCommand(ctx, "apply");
    EXPECT_NE(question.find(root + "/docs/\\x1b[2K\\x0dreport.txt"), std::string::npos) << question;
    EXPECT_EQ(question.find_first_of("\x1b\r"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir / ("tree/docs/" + hidden)));
}

// A folder where another file system is mounted: the scan did not go inside, so nothing it holds was
// ever shown, and the deletion must not empty that file system.
TEST_F(ApplyFixture, AMountPointTheScanDidNotEnterIsLeftAlone)
{
    const fs::path mnt = dir.mkdir("tree/mnt");
    if (::mount("sorvik-test", mnt.c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "mounting needs privileges this run lacks";
    struct Unmount
    {
        fs::path at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount { mnt };
    const fs::path other = dir.write("tree/mnt/on-another-disk.txt", "precious");
    test::saveFixtureScan(root, data, test::folderScope(root));

    const Json line = env.run({ "apply", selection({ root + "/mnt" }), "--path", root });
    EXPECT_EQ(outcomes(line), (std::map<std::string, std::string> { { "mnt", "skipped:changed_since_scan" } }));
    EXPECT_EQ(test::readFile(other), "precious");
}

// A folder of the same file system mounted again inside a folder that is cleaned (a bind mount) has the
// device of its surroundings: the scan still marks it as it marks other file systems, without counting
// what it shows, and the deletion leaves it, and the folder outside that it shows, alone.
TEST_F(ApplyFixture, ABindMountInsideACleanedFolderIsNeitherWalkedNorEmptied)
{
    const fs::path precious = dir.write("outside/precious.txt", std::string(50000, 'p'));
    const fs::path bound = dir.mkdir("tree/docs/sub/bound");
    if (::mount((dir / "outside").c_str(), bound.c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "mounting needs privileges this run lacks";
    struct Unmount
    {
        fs::path at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount { bound };
    test::saveFixtureScan(root, data, test::folderScope(root));

    const Json listing = env.run({ "ls", root + "/docs/sub", "--path", root });
    ASSERT_EQ(listing["status"], "ok") << listing.dump();
    for (const auto &entry : listing["results"]["entries"]) {
        if (entry["name"]["display"] == "bound") {
            EXPECT_EQ(entry["state"], "excluded");
            EXPECT_LT(entry["allocated_bytes"].get<std::uint64_t>(), 50000u);
        }
    }
    EXPECT_LT(listing["results"]["directory"]["allocated_bytes"].get<std::uint64_t>(), 50000u);

    const Json line = env.run({ "apply", selection({ root + "/docs/sub" }), "--path", root });
    EXPECT_EQ(outcomes(line), (std::map<std::string, std::string> { { "docs/sub", "partial" } }));
    EXPECT_EQ(test::readFile(precious), std::string(50000, 'p'));
    EXPECT_FALSE(fs::exists(dir / "tree/docs/sub/c.txt"));

    // The deleter on its own: a mount point asked for is not emptied either.
    SafeDeleter deleter;
    EXPECT_EQ(deleter.remove(bound.string(), true).result, "refused");
    EXPECT_EQ(test::readFile(precious), std::string(50000, 'p'));
}

TEST_F(ApplyFixture, ASelectionThatIsNotAListOfPathsDeletesNothing)
{
    for (const std::string &contents :
         std::vector<std::string> { "{\"paths\":[]}", "[\"" + root + "/docs/a.txt\", 3]", "not json" }) {
        const auto file = dir / "broken.json";
        std::ofstream(file) << contents;
        const Json line = env.run({ "apply", file.string(), "--path", root });
        EXPECT_EQ(line["status"], "failed") << contents;
        EXPECT_EQ(line["errors"][0]["code"], "invalid_selection");
    }
    EXPECT_EQ(env.run({ "apply", (dir / "missing.json").string() })["status"], "failed");
    ASSERT_EQ(::mkfifo((dir / "pipe.json").c_str(), 0600), 0);
    EXPECT_EQ(env.run({ "apply", (dir / "pipe.json").string(), "--path", root })["errors"][0]["code"],
              "invalid_selection");
    EXPECT_EQ(env.run({ "apply", "/dev/zero", "--path", root })["errors"][0]["code"], "invalid_selection");
    EXPECT_TRUE(fs::exists(dir / "tree/docs/a.txt"));
}

// The real program confirmed with --yes, as a script runs it: progress lines, then the final line.
TEST_F(ApplyFixture, ProgramPrintsDeletingProgressAndTheCleanupAnswer)
{
    const std::string command = "SORVIK_DATA_DIR='" + data + "' HOME='" + env.vars["HOME"] + "' '" +
        test::TestPaths::engine().string() + "' apply '" + selection({ root + "/docs/b.txt" }) +
        "' --yes --progress --path '" + root + "' --json";
    FILE *out = ::popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::vector<Json> lines;
    char buf[65536];
    while (std::fgets(buf, sizeof buf, out))
        lines.push_back(Json::parse(buf));
    EXPECT_EQ(::pclose(out), 0);
    ASSERT_GE(lines.size(), 2u);
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        EXPECT_EQ(lines[i]["event"], "progress");
        EXPECT_EQ(lines[i]["phase"], "deleting");
    }
    const Json &last = lines.back();
    EXPECT_EQ(last["schema_version"], 5);
    EXPECT_EQ(last["command"], "apply");
    EXPECT_EQ(last["results"]["items"][0]["outcome"]["result"], "deleted");
    EXPECT_FALSE(fs::exists(dir / "tree/docs/b.txt"));
}

// The saved sets are what keeps the last copy: a save the disk could not hold must say so (the
// duplicates answer then warns) and leave the sets saved before, never a cut file that reads as none.
TEST(DuplicatesStateFile, ASaveTheDiskCannotHoldFailsAndKeepsTheSavedSets)
{
    test::TempDir dir;
    const fs::path data = dir.mkdir("data");
    if (::mount("sorvik-test", data.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "mounting needs privileges this run lacks";
    struct Unmount
    {
        fs::path at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount { data };
    const DuplicatesStateFile state(data);
    ASSERT_TRUE(state.save({ { "aa", 5, { "/x/a", "/x/b" } } }));
    {
        std::ofstream fill(data / "fill", std::ios::binary);
        const std::string block(4096, 'f');
        while (fill.write(block.data(), static_cast<std::streamsize>(block.size())))
            ;
    }

    EXPECT_FALSE(state.save({ { "bb", 7, { "/y/a", "/y/b" } } }));
    const auto groups = state.load().groups;
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].sha256, "aa");
}

// A search replaces the sets of the searches it looked over (a folder inside its own at no smaller
// minimum size) and keeps the others; sets saved before searches were recorded give way to any search.
TEST(DuplicatesStateFile, ASearchReplacesOnlyTheSetsOfSearchesItCovers)
{
    test::TempDir dir;
    const DuplicatesStateFile state(dir.mkdir("data"));
    const auto save = [&](std::string root, std::uint64_t minSize, std::string sha) {
        DuplicatesStateFile::Group g { std::move(sha), 5, { { "/x/a" }, { "/x/b" } }, {} };
        ASSERT_TRUE(state.save({ std::move(root), minSize }, 1, [&](std::size_t) { return g; }));
    };
    const auto saved = [&] {
        std::set<std::string> shas;
        for (const auto &g : state.load().groups)
            shas.insert(g.sha256);
        return shas;
    };
    ASSERT_TRUE(state.save({ { "old", 5, { "/x/a", "/x/b" }, {} } }));
    save("/home/me", 1, "home");
    EXPECT_EQ(saved(), (std::set<std::string> { "home" }));
    save("/home/me/docs", 1, "docs");
    save("/home/me", 1000, "large");
    save("/home/meadow", 1, "meadow");
    EXPECT_EQ(saved(), (std::set<std::string> { "home", "docs", "large", "meadow" }));
    save("/home/me", 1, "again");
    EXPECT_EQ(saved(), (std::set<std::string> { "again", "meadow" }));
    save("/", 1, "drive");
    EXPECT_EQ(saved(), (std::set<std::string> { "drive" }));
}

} // namespace
} // namespace sorvik::engine
