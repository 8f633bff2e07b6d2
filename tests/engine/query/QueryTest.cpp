#include "engine/clean/SafeDeleter.h"
#include "tests/engine/FixtureScan.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <atomic>
#include <condition_variable>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>

namespace sorvik::engine {
namespace {
namespace fs = std::filesystem;

constexpr std::int64_t kDay = 86400;

void setTimes(const fs::path &p, std::int64_t atimeAgoDays, std::int64_t mtimeAgoDays)
{
    const std::time_t now = std::time(nullptr);
    const timespec times[2] = { { now - atimeAgoDays * kDay, 0 }, { now - mtimeAgoDays * kDay, 0 } };
    ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

std::vector<std::string> names(const Json &items, const std::string &root)
{
    std::vector<std::string> out;
    for (const auto &i : items)
        out.push_back(i["path"]["display"].get<std::string>().substr(root.size() + 1));
    return out;
}

class QueryFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = fs::canonical(dir.mkdir("tree")).string();
        data = (dir / "sorvik").string();
        env.vars = { { "HOME", root },
                     { "SORVIK_DATA_DIR", data },
                     { "SORVIK_MOUNTINFO", (dir / "mountinfo").string() } };
        std::ofstream(dir / "mountinfo") << "";
    }

    void scan() { test::saveFixtureScan(root, data, test::folderScope(root)); }

    Json run(std::vector<std::string> args)
    {
        args.insert(args.end(), { "--path", root });
        return env.run(args);
    }

    test::TempDir dir;
    test::EngineEnv env;
    std::string root, data;
};

TEST_F(QueryFixture, LargeListsTheBiggestFirstWithTotalsOverEverythingThatPassed)
{
    dir.write("tree/media/film.mkv", std::string(400000, 'f'));
    dir.write("tree/media/song.mp3", std::string(100000, 's'));
    dir.write("tree/old/archive.tar", std::string(200000, 'a'));
    dir.write("tree/.cache/pip/wheel.whl", std::string(300000, 'w'));
    dir.write("tree/small.txt", "tiny");
    dir.write(std::string("tree/bad\xff.bin"), std::string(50000, 'b'));
    setTimes(dir / "tree/old/archive.tar", 400, 400);
    scan();

    Json r = run({ "large", "--min-size", "60000", "--limit", "2" })["results"];
    EXPECT_EQ(names(r["items"], root), (std::vector<std::string> { "media/film.mkv", ".cache/pip/wheel.whl" }));
    EXPECT_EQ(r["total"]["count"], 4);
    EXPECT_EQ(r["truncated"], 2);
    EXPECT_EQ(r["filters"], Json({ { "folders", false }, { "min_size_bytes", 60000 } }));
    EXPECT_EQ(r["folder_opened_dates"], "unavailable");
    EXPECT_EQ(r["items"][1]["rule"]["id"], "pip_cache");
    EXPECT_EQ(r["items"][1]["rule"]["safety"], "safe");
    EXPECT_TRUE(r["items"][0].contains("opened_unix_ms"));
    std::uint64_t sum = 0;
    for (const char *f : { "media/film.mkv", "media/song.mp3", "old/archive.tar", ".cache/pip/wheel.whl" }) {
        struct stat st
        {
        };
        ::lstat((root + "/" + f).c_str(), &st);
        sum += static_cast<std::uint64_t>(st.st_blocks) * 512;
    }
    EXPECT_EQ(r["total"]["allocated_bytes"], sum);

    r = run({ "large", "--min-size", "0", "--not-modified", "365", "--not-opened", "365" })["results"];
    EXPECT_EQ(names(r["items"], root), (std::vector<std::string> { "old/archive.tar" }));
    EXPECT_EQ(r["filters"]["not_modified_days"], 365);

    r = run({ "large", "--min-size", "0", "--limit", "0" })["results"];
    for (const auto &item : r["items"])
        EXPECT_EQ(item["selectable"].get<bool>(), !item["path"]["lossy"].get<bool>()) << item.dump();

    r = run({ "large", "--folders", "--min-size", "0", "--limit", "1" })["results"];
    EXPECT_EQ(names(r["items"], root), (std::vector<std::string> { "media" }));
    EXPECT_EQ(r["items"][0]["kind"], "folder");
    EXPECT_FALSE(r["items"][0].contains("opened_unix_ms"));
}

TEST_F(QueryFixture, OpenedDatesAreUnavailableOnNoatimeMounts)
{
    dir.write("tree/a.bin", std::string(9000, 'a'));
    setTimes(dir / "tree/a.bin", 1, 1); // opened yesterday, but the mount keeps no access times
    scan();
    struct stat st
    {
    };
    ::lstat(root.c_str(), &st);
    std::ofstream(dir / "mountinfo") << "50 1 " << ::major(st.st_dev) << ":" << ::minor(st.st_dev) << " / " << root
                                     << " rw,noatime - ext4 /dev/x rw\n";
    const Json r = run({ "large", "--min-size", "0", "--not-opened", "30" })["results"];
    ASSERT_EQ(r["items"].size(), 1u);
    EXPECT_FALSE(r["items"][0].contains("opened_unix_ms"));
}

TEST_F(QueryFixture, SearchMatchesEveryWordInNamesIgnoringCase)
{
    dir.write("tree/pics/Holiday Photo.JPG", std::string(8000, 'p'));
    dir.write("tree/pics/holiday-notes.txt", "notes");
    dir.write("tree/docs/\xC3\x9Cn\xC3\xAF"
              "code Stra\xC3\x9F"
              "e.pdf",
              "pdf"); // Ünïcode Straße.pdf
    dir.write("tree/docs/Holiday plans/list.md", "list");
    scan();

    Json r = run({ "search", "holiday", "PHOTO", "--no-save" })["results"];
    ASSERT_EQ(r["items"].size(), 1u);
    EXPECT_EQ(r["items"][0]["name"]["display"], "Holiday Photo.JPG");
    EXPECT_EQ(r["items"][0]["match"], Json::parse("[[0,7],[8,13]]"));
    EXPECT_EQ(r["items"][0]["kind"], "images");
    EXPECT_EQ(r["items"][0]["type"], "file");

    // Ranges count Unicode scalars; capital sharp s folds to the small one.
    r = run({ "search", "\xC3\xBCn\xC3\x8F",
              "STRA\xE1\xBA\x9E"
              "E",
              "--no-save" })["results"];
    ASSERT_EQ(r["items"].size(), 1u);
    EXPECT_EQ(r["items"][0]["match"], Json::parse("[[0,3],[8,14]]"));

    r = run({ "search", "holiday", "--sort", "name", "--no-save" })["results"];
    EXPECT_EQ(names(r["items"], root),
              (std::vector<std::string> { "pics/Holiday Photo.JPG", "docs/Holiday plans", "pics/holiday-notes.txt" }));
    EXPECT_EQ(r["items"][1]["type"], "folder");
    EXPECT_EQ(r["items"][1]["files"], 1);
    EXPECT_EQ(r["total"]["count"], 3);
    EXPECT_EQ(r["searched"]["entries"], 8);

    r = run({ "search", "holiday", "--kind", "documents", "--no-save" })["results"];
    EXPECT_EQ(names(r["items"], root), (std::vector<std::string> { "pics/holiday-notes.txt" }));
    r = run({ "search", "holiday", "--folders", "--no-save" })["results"];
    EXPECT_EQ(names(r["items"], root), (std::vector<std::string> { "docs/Holiday plans" }));
    r = run({ "search", "--under", root + "/docs", "--limit", "1", "--sort", "size", "--no-save" })["results"];
    EXPECT_EQ(r["items"].size(), 1u);
    EXPECT_EQ(r["total"]["count"], 3);
    EXPECT_EQ(r["truncated"], 2);

    const Json outside = run({ "search", "x", "--under", dir.path().string(), "--no-save" });
    EXPECT_EQ(outside["status"], "not_found");
    EXPECT_EQ(outside["errors"][0]["code"], "path_not_scanned");
}

// Search words longer than any name can match are refused rather than compared with every entry, and a
// cancel stops a search between chunks of entries.
TEST_F(QueryFixture, SearchRefusesOverlongWordsAndHonoursCancel)
{
    dir.write("tree/notes.txt", "n");
    scan();
    for (const std::vector<std::string> &args :
         { std::vector<std::string> { "search", std::string(100000, 'a'), "--no-save" },
           std::vector<std::string> { "search", "notes", std::string(2000, 'b'), "--no-save" } }) {
        const Json line = run(args);
        EXPECT_EQ(line["status"], "failed");
        EXPECT_EQ(line["errors"].at(0)["code"], "invalid_argument");
    }
    std::vector<std::string> many = { "search" };
    for (int i = 0; i < 100; ++i)
        many.push_back("w" + std::to_string(i));
    EXPECT_EQ(run(many)["status"], "failed");

    const std::atomic<bool> cancelled { true };
    for (const std::vector<std::string> &args :
         { std::vector<std::string> { "search", "notes", "--no-save" },
           std::vector<std::string> { "search", "--under", root, "--no-save" } }) {
        std::vector<std::string> scoped = args;
        scoped.insert(scoped.end(), { "--path", root });
        EXPECT_EQ(env.run(scoped, &cancelled)["status"], "cancelled") << args[1];
    }
}

// Every walk over a saved scan looks at cancel: a cancelled request ends as cancelled, never with figures.
TEST_F(QueryFixture, WalksOverASavedScanHonourCancel)
{
    dir.write("tree/a/notes.txt", "n");
    dir.write("tree/a/node_modules/x.js", "x");
    dir.write("tree/a/package.json", "{}");
    scan();
    const std::atomic<bool> cancelled { true };
    for (const std::vector<std::string> &args :
         { std::vector<std::string> { "breakdown" }, std::vector<std::string> { "large" },
           std::vector<std::string> { "large", "--folders" }, std::vector<std::string> { "top" },
           std::vector<std::string> { "findings" } }) {
        std::vector<std::string> scoped = args;
        scoped.insert(scoped.end(), { "--path", root });
        EXPECT_EQ(env.run(scoped, &cancelled)["status"], "cancelled") << args.back();
    }
}

// Day filters beyond what a date can hold mean "before any date": nothing is that old, and everything
// was modified within that many days. They never wrap around into the future.
TEST_F(QueryFixture, DayFiltersBeyondAnyDateNeverWrapAround)
{
    dir.write("tree/today.txt", std::string(5000, 't'));
    scan();
    for (const char *days : { "200000", "106752", "99999999999", "18446744073709551615" }) {
        EXPECT_EQ(run({ "large", "--not-modified", days })["results"]["total"]["count"], 0) << days;
        EXPECT_EQ(run({ "large", "--not-opened", days })["results"]["total"]["count"], 0) << days;
        EXPECT_EQ(run({ "search", "--not-modified", days, "--no-save" })["results"]["total"]["count"], 0) << days;
        EXPECT_EQ(run({ "search", "today", "--modified-within", days, "--no-save" })["results"]["total"]["count"], 1)
            << days;
    }
}

// Folders hold one another: the total of the listed folders counts each byte once, however deeply the
// folders that passed the filters are nested.
TEST_F(QueryFixture, LargeFoldersTotalCountsEachByteOnce)
{
    dir.write("tree/a/b/c/deep.bin", std::string(200000, 'd'));
    dir.write("tree/a/b/mid.bin", std::string(100000, 'm'));
    dir.write("tree/x/other.bin", std::string(50000, 'o'));
    scan();
    // Every folder passes: the total is what the two top folders, a and x, hold.
    const Json top = env.run({ "ls", root, "--path", root })["results"]["entries"];
    ASSERT_EQ(top.size(), 2u);
    const Json r = run({ "large", "--folders", "--min-size", "0", "--limit", "0" })["results"];
    EXPECT_EQ(r["total"]["count"], 4); // a, a/b, a/b/c, x
    EXPECT_EQ(r["total"]["allocated_bytes"].get<std::uint64_t>(),
              top[0]["allocated_bytes"].get<std::uint64_t>() + top[1]["allocated_bytes"].get<std::uint64_t>());
    // Only the nested folders pass: they still count once, not once per level.
    const Json nested = run({ "large", "--folders", "--min-size", "250000", "--limit", "0" })["results"];
    EXPECT_EQ(nested["total"]["count"], 2); // a and a/b
    EXPECT_EQ(nested["total"]["allocated_bytes"], nested["items"][0]["allocated_bytes"]);
}

// A copy that has another name elsewhere frees nothing when deleted: the set's reclaimable bytes come
// from keeping that copy and deleting the others.
TEST_F(QueryFixture, DuplicatesKeepTheCopyThatFreesLeast)
{
    dir.write("tree/one.bin", std::string(30000, 'z'));
    dir.write("tree/two.bin", std::string(30000, 'z'));
    fs::create_hard_link(dir / "tree/one.bin", dir / "elsewhere-name.bin"); // outside the scan
    scan();
    const Json r = run({ "duplicates", "--min-size", "1" })["results"];
    ASSERT_EQ(r["groups"].size(), 1u);
    const Json &set = r["groups"][0];
    std::uint64_t twoBytes = 0;
    for (const auto &m : set["members"]) {
        if (m["path"]["display"] == root + "/two.bin")
            twoBytes = m["allocated_bytes"];
        EXPECT_EQ(m["other_names"], m["path"]["display"] == root + "/one.bin");
    }
    EXPECT_GT(twoBytes, 0u);
    EXPECT_EQ(set["reclaimable_bytes"], twoBytes);
    EXPECT_EQ(r["reclaimable_bytes"], twoBytes);
}

// The home's standard folders (as user-dirs.dirs names them, and the usual names) are never offered for
// deletion, though what they hold is; a deletion asked for anyway is refused.
TEST_F(QueryFixture, TheHomesStandardFoldersAreProtected)
{
    dir.write("tree/.config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
    dir.write("tree/Papers/thesis/draft.odt", std::string(90000, 'p'));
    dir.write("tree/Downloads/big.iso", std::string(90000, 'i'));
    dir.write("tree/Music/song.ogg", std::string(90000, 'm'));
    dir.write("tree/projects/old/build.log", std::string(90000, 'b'));
    scan();
    std::map<std::string, bool> selectable;
    const Json large = run({ "large", "--folders", "--min-size", "0", "--limit", "0" });
    for (const auto &item : large["results"]["items"])
        selectable[item["path"]["display"].get<std::string>().substr(root.size() + 1)] = item["selectable"];
    EXPECT_FALSE(selectable.at("Papers"));
    EXPECT_FALSE(selectable.at("Downloads"));
    EXPECT_FALSE(selectable.at("Music"));
    EXPECT_TRUE(selectable.at("Papers/thesis"));
    EXPECT_TRUE(selectable.at("projects"));

    const auto file = dir / "selection.json";
    std::ofstream(file) << Json({ root + "/Papers", root + "/Music" }).dump();
    const Json line = run({ "apply", file.string() });
    for (const auto &item : line["results"]["items"])
        EXPECT_EQ(item["outcome"]["reason"], "protected") << item.dump();
    EXPECT_TRUE(fs::exists(dir / "tree/Papers/thesis/draft.odt"));
    EXPECT_TRUE(fs::exists(dir / "tree/Music/song.ogg"));
}

// A name that really holds U+FFFD reads exactly like one a conversion produced: it is listed lossy, as
// it is refused, so the app never offers what the engine will not act on.
TEST_F(QueryFixture, NamesHoldingTheReplacementCharacterAreListedLossy)
{
    dir.write("tree/odd\xEF\xBF\xBDname.bin", std::string(40000, 'o'));
    scan();
    const Json items = run({ "large", "--min-size", "0" })["results"]["items"];
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]["path"]["lossy"], true);
    EXPECT_EQ(items[0]["selectable"], false);
}

// A scanned file that has become a pipe (or anything but a regular file) is skipped: opening it for
// reading would wait for a writer for ever, deaf to cancel.
TEST_F(QueryFixture, DuplicatesSkipWhatIsNoLongerARegularFile)
{
    for (const char *name : { "a.bin", "b.bin", "c.bin" })
        dir.write(std::string("tree/") + name, std::string(9000, 'q'));
    scan();
    fs::remove(dir / "tree/b.bin");
    ASSERT_EQ(::mkfifo((dir / "tree/b.bin").c_str(), 0600), 0);

    // Were the search stuck on the pipe, this lets it go after a while, so the test ends and says so.
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false, hadToStepIn = false;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        while (!finished.wait_for(lock, std::chrono::seconds(10), [&] { return done; })) {
            const int fd = ::open((dir / "tree/b.bin").c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                hadToStepIn = true;
                ::close(fd);
            }
        }
    });
    const Json line = run({ "duplicates", "--min-size", "1" });
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    finished.notify_all();
    watchdog.join();
    EXPECT_FALSE(hadToStepIn);
    ASSERT_EQ(line["status"], "ok");
    ASSERT_EQ(line["results"]["groups"].size(), 1u);
    EXPECT_EQ(line["results"]["groups"][0]["members"].size(), 2u);
}

// Files deeper than the longest path the system opens by name are still compared: they are opened
// folder by folder, as the deleter does.
TEST_F(QueryFixture, DuplicatesDeeperThanTheLongestPathAreFound)
{
    int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    const std::string level(200, 'd');
    for (int i = 0; i < 25; ++i) { // about 5,000 bytes of path
        ASSERT_EQ(::mkdirat(fd, level.c_str(), 0700), 0);
        const int next = ::openat(fd, level.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
        ASSERT_GE(fd, 0);
    }
    for (const char *name : { "deep1.bin", "deep2.bin" }) {
        const int file = ::openat(fd, name, O_WRONLY | O_CREAT, 0600);
        const std::string content(7000, 'w');
        EXPECT_EQ(::write(file, content.data(), content.size()), static_cast<ssize_t>(content.size()));
        ::close(file);
    }
    ::close(fd);
    struct RemoveDeepTree
    {
        std::string top;
        ~RemoveDeepTree() { SafeDeleter().remove(top, false); }
    } cleanup { root + "/" + level };
    scan();

    const Json r = run({ "duplicates", "--min-size", "1" })["results"];
    ASSERT_EQ(r["groups"].size(), 1u);
    for (const auto &m : r["groups"][0]["members"])
        EXPECT_GT(m["path"]["display"].get<std::string>().size(), 4096u);
}

TEST_F(QueryFixture, QueriesWithoutASavedScanAnswerNotFound)
{
    for (const char *command : { "large", "search", "duplicates" })
        EXPECT_EQ(run({ command })["status"], "not_found") << command;
}

std::string sha256Hex(const std::string &s)
{
    unsigned char d[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char *>(s.data()), s.size(), d);
    char out[65];
    for (int i = 0; i < SHA256_DIGEST_LENGTH; ++i)
        std::snprintf(out + 2 * i, 3, "%02x", d[i]);
    return out;
}

TEST_F(QueryFixture, DuplicatesAreFoundByContentWithHardLinksOnceAndEmptyFilesNever)
{
    const std::string same(20000, 'x');
    std::string middle = same;
    middle[10000] = 'y'; // same size, same first and last bytes, other content
    dir.write("tree/a/one", same);
    dir.write("tree/b/two", same);
    dir.write("tree/c/three", same);
    fs::create_hard_link(dir / "tree/a/one", dir / "tree/a/one-link");
    dir.write("tree/d/near-miss", middle);
    dir.write("tree/e/empty1", "");
    dir.write("tree/e/empty2", "");
    dir.write("tree/f/small1", "tiny");
    dir.write("tree/f/small2", "tiny");
    scan();

    const Json line = run({ "duplicates", "--min-size", "1000", "--limit", "0", "--progress" });
    ASSERT_EQ(line["status"], "ok") << line.dump();
    const Json &r = line["results"];
    EXPECT_EQ(r["roots"][0]["display"], root);
    EXPECT_EQ(r["min_size_bytes"], 1000);
    ASSERT_EQ(r["groups"].size(), 1u) << r.dump();
    const Json &g = r["groups"][0];
    EXPECT_EQ(g["sha256"], sha256Hex(same));
    EXPECT_EQ(g["size_bytes"], 20000);
    ASSERT_EQ(g["members"].size(), 3u); // one name of the linked file
    std::set<std::string> found;
    std::uint64_t plain = 0;
    for (const auto &m : g["members"]) {
        const std::string p = m["path"]["display"].get<std::string>().substr(root.size() + 1);
        found.insert(p.substr(0, 2));
        EXPECT_EQ(m["other_names"].get<bool>(), p[0] == 'a') << p;
        EXPECT_FALSE(m["clone"].get<bool>());
        if (p[0] != 'a')
            plain = m["allocated_bytes"];
    }
    EXPECT_EQ(found, (std::set<std::string> { "a/", "b/", "c/" }));
    // Deleting the linked name frees nothing, so it is the copy kept: both plain copies can go.
    EXPECT_EQ(g["reclaimable_bytes"], 2 * plain);
    EXPECT_EQ(r["reclaimable_bytes"], 2 * plain);

    ASSERT_FALSE(env.progress.empty());
    for (const auto &p : env.progress)
        EXPECT_EQ(p["phase"], "hashing");
    EXPECT_EQ(env.progress.back()["files_done"], env.progress.back()["files_total"]);

    std::atomic<bool> cancel { true };
    EXPECT_EQ(env.run({ "duplicates", "--path", root }, &cancel)["status"], "cancelled");
}

} // namespace
} // namespace sorvik::engine
