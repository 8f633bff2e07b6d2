/*
 * Runs the empty-trash command, and once the optimize checkup, against trash folders built on
 * disk, then checks both the JSON answer and what is left in those folders. The fixture sets up
 * the folders, their info files and a mount table before each test, and passes their locations to
 * the engine through env.vars. Tests compare answers with the paths held in home, vol and shared,
 * so those must be the resolved paths the engine reports. Without --yes the command lists; with
 * it, the command deletes.
 */
#include "tests/engine/FixtureScan.h"
#include "tests/support/TempDir.h"

#include "engine/core/ByteText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvik::engine {
namespace {
namespace fs = std::filesystem;

// A home Trash under a temporary XDG_DATA_HOME and three other mounted volumes: one with a
// .Trash-<uid>, one with a shared sticky .Trash, and one whose .Trash is not sticky (not used).
class TrashFixture : public ::testing::Test
{
protected:
    // The time zone is fixed first because a DeletionDate names no zone: the millisecond values
    // the tests expect hold for UTC only.
    void SetUp() override
    {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        const std::string uid = std::to_string(::getuid());
        // canonical() fails on a path that does not exist, so the data folder is made first and
        // "/Trash", which is not there yet, is appended as text.
        home = fs::canonical(dir.mkdir("data")).string() + "/Trash";
        addItem(home, "report.pdf", std::string(5000, 'r'), "2024-03-01T10:00:00");
        // This item is a folder, and its info file has no DeletionDate, which covers the listing
        // of an item without a date.
        dir.write("data/Trash/files/photos/a.jpg", std::string(3000, 'a'));
        dir.write("data/Trash/info/photos.trashinfo", "[Trash Info]\nPath=/home/u/photos\n");
        vol = fs::canonical(dir.mkdir("vol")).string() + "/.Trash-" + uid;
        addItem(vol, "old.iso", std::string(2000, 'i'), "2023-12-31T23:59:59");
        fs::create_directories(dir / "shared/.Trash" / uid);
        ::chmod((dir / "shared/.Trash").c_str(), 01777);
        shared = fs::canonical(dir / "shared/.Trash" / uid).string();
        addItem(shared, "notes.txt", "n", "2024-01-02T03:04:05");
        // Same layout as the shared volume but without the chmod to 01777, so the sticky bit is
        // missing and the item put here must not show up in any count.
        fs::create_directories(dir / "loose/.Trash" / uid);
        addItem(fs::canonical(dir / "loose/.Trash" / uid).string(), "ignored", "x", "2024-01-01T00:00:00");

        // The table is written after the volume folders exist, since their resolved paths go into
        // it. The stream closes when SetUp returns, so the file is complete before a test body
        // runs.
        std::ofstream mounts(dir / "mountinfo");
        for (const char *m : { "vol", "shared", "loose" })
            mounts << "40 1 0:0 / " << fs::canonical(dir / m).string() << " rw,relatime - ext4 /dev/x rw\n";
        mounts << "41 1 0:0 / /proc rw - proc proc rw\n";
        env.vars = { { "HOME", dir.path().string() },
                     { "XDG_DATA_HOME", (dir / "data").string() },
                     { "SORVIK_DATA_DIR", (dir / "sorvik").string() },
                     { "SORVIK_MOUNTINFO", (dir / "mountinfo").string() } };
    }

    // Writes an item and its info file as a pair that shares one name: files/NAME and
    // info/NAME.trashinfo. Both streams are temporaries, closed at the end of their statements, so
    // the contents are on disk when this returns.
    void addItem(const std::string &trash, const std::string &name, const std::string &contents, const char *date)
    {
        fs::create_directories(trash + "/files");
        fs::create_directories(trash + "/info");
        std::ofstream(trash + "/files/" + name) << contents;
        std::ofstream(trash + "/info/" + name + ".trashinfo")
            << "[Trash Info]\nPath=/somewhere/" << name << "\nDeletionDate=" << date << "\n";
    }

    test::TempDir dir;
    test::EngineEnv env;
    std::string home, vol, shared;
};

TEST_F(TrashFixture, ListsEveryTrashWithItemsSizesAndDates)
{
    const Json line = env.run({ "empty-trash" });
    ASSERT_EQ(line["status"], "ok") << line.dump();
    const Json &r = line["results"];
    ASSERT_EQ(r["trashes"].size(), 3u) << r.dump(); // the non-sticky shared .Trash is not used
    // Two items in the home Trash, one in vol and one in shared; a folder counts as one item,
    // whatever it holds.
    EXPECT_EQ(r["count"], 4);

    const Json &h = r["trashes"][0];
    EXPECT_EQ(h["name"], "This Computer");
    EXPECT_EQ(h["path"]["display"], home);
    EXPECT_EQ(h["count"], 2);
    // The fixed indexes rely on the listing putting photos before report.pdf; the linked folder
    // test also takes item 1 to be the file.
    const Json &photos = h["items"][0];
    EXPECT_EQ(photos["path"]["display"], home + "/files/photos");
    EXPECT_EQ(photos["kind"], "folder");
    EXPECT_FALSE(photos.contains("trashed_unix_ms")); // its info file has no date
    const Json &pdf = h["items"][1];
    EXPECT_EQ(pdf["kind"], "file");
    // 2024-03-01T10:00:00 UTC is 1709287200 seconds after the epoch, times 1000.
    EXPECT_EQ(pdf["trashed_unix_ms"], 1709287200000LL);
    struct stat st
    {
    };
    ASSERT_EQ(::lstat((home + "/files/report.pdf").c_str(), &st), 0);
    // st_blocks counts units of 512 bytes, so this is the space taken on disk, which can differ
    // from the file's length of 5000.
    EXPECT_EQ(pdf["allocated_bytes"], static_cast<std::uint64_t>(st.st_blocks) * 512);
    EXPECT_EQ(h["allocated_bytes"],
              photos["allocated_bytes"].get<std::uint64_t>() + pdf["allocated_bytes"].get<std::uint64_t>());

    EXPECT_EQ(r["trashes"][1]["name"], "vol");
    EXPECT_EQ(r["trashes"][1]["path"]["display"], vol);
    EXPECT_EQ(r["trashes"][1]["items"][0]["trashed_unix_ms"], 1704067199000LL);
    EXPECT_EQ(r["trashes"][2]["path"]["display"], shared);
    std::uint64_t sum = 0;
    for (const auto &t : r["trashes"])
        sum += t["allocated_bytes"].get<std::uint64_t>();
    EXPECT_EQ(r["allocated_bytes"], sum);
}

// The checkup's Trash is the Trash the listing shows: the same folders (every volume's too), measured
// the same way (what their files/ hold, not the info files and folder blocks around it).
TEST_F(TrashFixture, TheCheckupCountsTheTrashAsTheListingDoes)
{
    const Json listing = env.run({ "empty-trash" });
    ASSERT_EQ(listing["status"], "ok") << listing.dump();
    const Json checkup = env.run({ "optimize", "--check" });
    ASSERT_EQ(checkup["status"], "ok") << checkup.dump();
    Json trash;
    for (const auto &check : checkup["results"]["checks"])
        if (check["id"] == "trash")
            trash = check;
    // trash stays null when no check has the id, so this stops the test before the fields are
    // read.
    ASSERT_TRUE(trash.is_object()) << checkup.dump();
    EXPECT_EQ(trash["measure"]["bytes"], listing["results"]["allocated_bytes"]);
    EXPECT_EQ(trash["amount"], byteText(listing["results"]["allocated_bytes"].get<std::uint64_t>()));
}

TEST_F(TrashFixture, NothingIsDeletedWithoutYes)
{
    // Three forms: no path, a path given directly, and a path after the separator.
    for (const std::vector<std::string> &args : { std::vector<std::string> { "empty-trash" },
                                                  { "empty-trash", home + "/files/report.pdf" },
                                                  { "empty-trash", "--", home + "/files/report.pdf" } }) {
        EXPECT_EQ(env.run(args)["status"], "ok");
    }
    EXPECT_TRUE(fs::exists(home + "/files/report.pdf"));
    EXPECT_TRUE(fs::exists(home + "/info/report.pdf.trashinfo"));
}

TEST_F(TrashFixture, DeletesChosenItemsWithTheirInfoFiles)
{
    // One path that can be deleted and three that cannot: one with "..", one outside the trash
    // folders and one with a byte that is not valid UTF-8. The mix makes the whole run "partial".
    const Json line =
        env.run({ "empty-trash", "--yes", "--", home + "/files/report.pdf", home + "/../Trash/files/photos",
                  (dir / "vol/outside").string(), home + "/files/\xff" });
    ASSERT_EQ(line["status"], "partial") << line.dump();
    const Json &items = line["results"]["items"];
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0]["outcome"]["result"], "deleted");
    EXPECT_EQ(items[1]["outcome"]["result"], "refused"); // not a plain path
    EXPECT_EQ(items[2]["outcome"]["reason"], "not_in_trash");
    EXPECT_EQ(items[3]["outcome"]["reason"], "lossy_path");
    EXPECT_FALSE(fs::exists(home + "/files/report.pdf"));
    EXPECT_FALSE(fs::exists(home + "/info/report.pdf.trashinfo"));
    // The refused path would have resolved to this folder, so its contents must survive.
    EXPECT_TRUE(fs::exists(home + "/files/photos/a.jpg"));
    EXPECT_GT(line["results"]["freed_bytes"].get<std::uint64_t>(), 0u);
    ASSERT_FALSE(env.progress.empty());
    EXPECT_EQ(env.progress.back()["phase"], "deleting");
    // Refused items count as done too: one deleted and three turned down make 4.
    EXPECT_EQ(env.progress.back()["items_done"], 4);
}

TEST_F(TrashFixture, AnEmptyListIsNeverTakenAsEverything)
{
    // The separator with nothing after it is an explicit empty selection, unlike --yes alone,
    // which empties everything.
    const Json line = env.run({ "empty-trash", "--yes", "--" });
    EXPECT_EQ(line["status"], "failed");
    EXPECT_EQ(line["errors"][0]["code"], "no_paths");
    EXPECT_TRUE(fs::exists(home + "/files/report.pdf"));
}

TEST_F(TrashFixture, YesAloneEmptiesEveryTrash)
{
    // An info file whose item is already gone goes too.
    std::ofstream(home + "/info/gone.txt.trashinfo") << "[Trash Info]\nPath=/x/gone.txt\n";
    const Json line = env.run({ "empty-trash", "--yes" });
    ASSERT_EQ(line["status"], "ok") << line.dump();
    // The info file without an item is removed but not reported as an item, so the count stays at
    // 4.
    EXPECT_EQ(line["results"]["items"].size(), 4u);
    for (const auto &t : { home, vol, shared }) {
        EXPECT_TRUE(fs::is_empty(t + "/files")) << t;
        EXPECT_TRUE(fs::is_empty(t + "/info")) << t;
    }
    EXPECT_EQ(env.run({ "empty-trash" })["results"]["count"], 0);
}

TEST_F(TrashFixture, AChosenItemThatIsAlreadyGoneLeavesNoInfoFile)
{
    fs::remove(home + "/files/report.pdf");
    // The answer is not looked at here; only the info files left on disk matter.
    env.run({ "empty-trash", "--yes", "--", home + "/files/report.pdf" });
    EXPECT_FALSE(fs::exists(home + "/info/report.pdf.trashinfo"));
    EXPECT_TRUE(fs::exists(home + "/info/photos.trashinfo")); // its item is still there
}

// A data folder reached through a link still lists real paths, which the deleter can then open.
TEST_F(TrashFixture, ALinkedDataFolderListsRealPaths)
{
    fs::create_directory_symlink(dir / "data", dir / "data-link");
    env.vars["XDG_DATA_HOME"] = (dir / "data-link").string();
    const Json listed = env.run({ "empty-trash" })["results"]["trashes"][0];
    // home was resolved in SetUp without the link, so equality shows that the listing resolved it.
    EXPECT_EQ(listed["path"]["display"], home);
    const std::string item = listed["items"][1]["path"]["display"];
    EXPECT_EQ(env.run({ "empty-trash", "--yes", "--", item })["results"]["items"][0]["outcome"]["result"], "deleted");
    EXPECT_FALSE(fs::exists(item));
}

} // namespace
} // namespace sorvik::engine
