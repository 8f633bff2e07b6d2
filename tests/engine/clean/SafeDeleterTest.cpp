#include "engine/clean/SafeDeleter.h"
#include "shared/core/OwnedFd.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace sorvik::engine {
namespace {
namespace fs = std::filesystem;

std::string real(const fs::path &p)
{
    return fs::canonical(p).string();
}

// A chain of folders, `depth` deep, each named "d", with a file at the bottom; names is what the first
// folder below the top holds besides the chain.
void makeChain(const fs::path &top, int depth, const std::vector<std::string> &names = {})
{
    fs::create_directories(top);
    OwnedFd fd(::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (int level = 1; level <= depth && fd.isValid(); ++level) {
        ASSERT_EQ(::mkdirat(fd.get(), "d", 0755), 0);
        fd = OwnedFd(::openat(fd.get(), "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        for (const auto &name : level == 1 ? names : std::vector<std::string>())
            ::close(::openat(fd.get(), name.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
    }
    ASSERT_TRUE(fd.isValid());
    ::close(::openat(fd.get(), "bottom", O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
}

std::size_t openDescriptors()
{
    std::size_t n = 0;
    for ([[maybe_unused]] const auto &entry : fs::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

// Runs work on a thread whose stack holds a few hundred KiB, far less than a walk that recursed per
// folder would need for the chains below.
void onSmallStack(const std::function<void()> &work)
{
    pthread_attr_t attr;
    ASSERT_EQ(::pthread_attr_init(&attr), 0);
    ASSERT_EQ(::pthread_attr_setstacksize(&attr, 256 * 1024), 0);
    pthread_t thread;
    auto run = [](void *arg) -> void * {
        (*static_cast<const std::function<void()> *>(arg))();
        return nullptr;
    };
    ASSERT_EQ(::pthread_create(&thread, &attr, run, const_cast<std::function<void()> *>(&work)), 0);
    ::pthread_join(thread, nullptr);
    ::pthread_attr_destroy(&attr);
}

TEST(SafeDeleter, AChainDeeperThanTheStackGoesWholeWithFewDescriptorsOpen)
{
    constexpr int kDepth = 4000;
    test::TempDir dir;
    dir.write("kept/file", "x");
    makeChain(dir / "chain", kDepth);
    const std::size_t before = openDescriptors();
    std::size_t removed = 0, openAtBottom = 0;
    SafeDeleter deleter;
    deleter.onRemoved = [&](std::uint64_t) {
        if (removed++ == 0)
            openAtBottom = openDescriptors(); // the file at the bottom goes first
    };
    CleanupOutcome outcome;
    onSmallStack([&] { outcome = deleter.remove(real(dir / "chain"), false); });
    EXPECT_EQ(outcome.result, "deleted") << outcome.error;
    EXPECT_EQ(removed, kDepth + 2u); // every folder, the top and the file
    EXPECT_FALSE(fs::exists(dir / "chain"));
    EXPECT_TRUE(fs::exists(dir / "kept/file"));
    EXPECT_LT(openAtBottom, before + 64);
}

// Folders above the deepest ones are opened again on the way back up, and only when they are still the
// folders entered on the way down: a folder moved out from under the walk takes the walk no further, so
// the folder it now lies in is never emptied.
TEST(SafeDeleter, AFolderMovedAwayDuringADeepWalkLeavesItsNewSurroundingsAlone)
{
    std::vector<std::string> names;
    for (int i = 0; i < 50; ++i)
        names.push_back("f" + std::to_string(i));
    test::TempDir dir;
    makeChain(dir / "chain", 100, names);
    for (const auto &name : names)
        dir.write("outside/" + name, "precious");
    SafeDeleter deleter;
    int opened = 0;
    deleter.beforeOpen = [&](const std::string &, const std::string &) {
        if (++opened == 90)
            fs::rename(dir / "chain/d/d", dir / "outside/d");
    };
    const auto outcome = deleter.remove(real(dir / "chain"), false);
    EXPECT_NE(outcome.result, "deleted");
    for (const auto &name : names)
        EXPECT_TRUE(fs::exists(dir / "outside" / name)) << name;
    EXPECT_TRUE(fs::exists(dir / "chain/d"));
}

TEST(SafeDeleter, DeletesAFolderTreeAndCountsEachInodeOnce)
{
    test::TempDir dir;
    dir.write("t/a/one", std::string(10000, 'x'));
    dir.write("t/a/b/two", std::string(5000, 'y'));
    fs::create_hard_link(dir / "t/a/one", dir / "t/a/b/one-again");
    fs::create_directory_symlink("/", dir / "t/a/to-root");

    struct stat one
    {
    };
    ASSERT_EQ(::lstat((dir / "t/a/one").c_str(), &one), 0);
    SafeDeleter deleter;
    const auto outcome = deleter.remove(real(dir / "t"), false);
    EXPECT_EQ(outcome.result, "deleted");
    EXPECT_FALSE(fs::exists(dir / "t"));
    // The hard-linked file frees its blocks once, when its last name goes.
    EXPECT_GE(outcome.bytes, static_cast<std::uint64_t>(one.st_blocks) * 512);
    EXPECT_TRUE(fs::exists("/etc")); // the link to / was removed, not followed
}

TEST(SafeDeleter, ContentsOnlyKeepsTheFolder)
{
    test::TempDir dir;
    dir.write("thumbs/large/a.png", "png");
    dir.write("thumbs/normal/b.png", "png");
    const auto outcome = SafeDeleter().remove(real(dir / "thumbs"), true);
    EXPECT_EQ(outcome.result, "deleted");
    EXPECT_TRUE(fs::is_directory(dir / "thumbs"));
    EXPECT_TRUE(fs::is_empty(dir / "thumbs"));
}

TEST(SafeDeleter, RefusesPathsItMustNotActOn)
{
    test::TempDir dir;
    const std::string base = real(dir.path());
    dir.write("bad\xff", "x");
    const struct
    {
        std::string path;
        std::string result;
        std::string reason;
    } cases[] = {
        { base + "/bad\xff", "refused", "lossy_path" },
        { base + "/bad\xEF\xBF\xBD", "refused", "lossy_path" }, // what the lossy display text reads
        { base + "/../etc", "refused", "invalid_path" },
        { "relative/path", "refused", "invalid_path" },
        { "/", "refused", "invalid_path" },
        { base + "/missing", "skipped", "not_found" },
    };
    for (const auto &c : cases) {
        const auto outcome = SafeDeleter().remove(c.path, false);
        EXPECT_EQ(outcome.result, c.result) << c.path;
        EXPECT_EQ(outcome.reasonKind, c.reason) << c.path;
    }
    EXPECT_TRUE(fs::exists(dir / "bad\xff"));
}

// A folder on the way to the item is replaced by a link to another folder just before it is opened:
// the deletion must fail rather than delete the same name inside the link's target.
TEST(SafeDeleter, LinkSwappedIntoThePathIsNotFollowed)
{
    test::TempDir dir;
    dir.write("work/cache/data", "mine");
    dir.write("victim/cache/data", "precious");
    const std::string base = real(dir.path());

    SafeDeleter deleter;
    deleter.beforeOpen = [&](const std::string &, const std::string &name) {
        if (name != "work" || fs::is_symlink(dir / "work"))
            return;
        fs::rename(dir / "work", dir / "work.moved");
        fs::create_directory_symlink(dir / "victim", dir / "work");
    };
    const auto outcome = deleter.remove(base + "/work/cache", false);
    EXPECT_EQ(outcome.result, "failed");
    EXPECT_EQ(outcome.reasonKind, "symlink_in_path");
    EXPECT_EQ(test::readFile(dir / "victim/cache/data"), "precious");
}

// While a folder is being emptied, one of its subfolders is replaced by a link to another folder.
TEST(SafeDeleter, LinkSwappedInDuringTheWalkIsNotFollowed)
{
    test::TempDir dir;
    dir.write("tree/sub/file", "mine");
    dir.write("tree/other", "mine");
    dir.write("victim/keep", "precious");

    SafeDeleter deleter;
    deleter.beforeOpen = [&](const std::string &, const std::string &name) {
        if (name != "sub" || fs::is_symlink(dir / "tree/sub"))
            return;
        fs::rename(dir / "tree/sub", dir / "sub.moved");
        fs::create_directory_symlink(dir / "victim", dir / "tree/sub");
    };
    const auto outcome = deleter.remove(real(dir / "tree"), false);
    EXPECT_EQ(test::readFile(dir / "victim/keep"), "precious");
    EXPECT_NE(outcome.result, "deleted");
    EXPECT_FALSE(fs::exists(dir / "tree/other"));
}

TEST(SafeDeleter, ReadOnlyFoldersWeOwnAreDeleted)
{
    test::TempDir dir;
    dir.write("mod/pkg@v1/go.mod", "module x");
    ::chmod((dir / "mod/pkg@v1").c_str(), 0555);
    ::chmod((dir / "mod").c_str(), 0555);
    const auto outcome = SafeDeleter().remove(real(dir / "mod"), false);
    EXPECT_EQ(outcome.result, "deleted");
    EXPECT_FALSE(fs::exists(dir / "mod"));
}

// Write access is lent to a read-only folder of ours only while its entries go: a folder that stays
// (the folder whose contents were asked for, one a cancel left, the item's parent) keeps its mode.
TEST(SafeDeleter, FoldersThatStayKeepTheirMode)
{
    const struct
    {
        const char *item;
        const char *readOnly;
        bool contentsOnly;
        bool cancelAfterOne;
    } cases[] = {
        { "ro", "ro", true, false },
        { "top", "top/ro", false, true },
        { "ro/file", "ro", false, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item);
        test::TempDir dir;
        dir.write("ro/file", "x");
        dir.write("top/ro/a", "x");
        dir.write("top/ro/b", "x");
        ::chmod((dir / c.readOnly).c_str(), 0555);
        SafeDeleter deleter;
        int removed = 0;
        deleter.onRemoved = [&](std::uint64_t) {
            ++removed;
        };
        deleter.cancelled = [&] {
            return c.cancelAfterOne && removed >= 1;
        };
        deleter.remove(real(dir / c.item), c.contentsOnly);
        struct stat st
        {
        };
        ASSERT_EQ(::stat((dir / c.readOnly).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0555u);
        ::chmod((dir / c.readOnly).c_str(), 0755);
    }
}

TEST(SafeDeleter, CancelStopsBetweenEntries)
{
    test::TempDir dir;
    for (int i = 0; i < 20; ++i)
        dir.write("many/f" + std::to_string(i), "x");
    int removed = 0;
    SafeDeleter deleter;
    deleter.onRemoved = [&](std::uint64_t) {
        ++removed;
    };
    deleter.cancelled = [&] {
        return removed >= 5;
    };
    const auto outcome = deleter.remove(real(dir / "many"), false);
    EXPECT_EQ(outcome.result, "partial");
    EXPECT_EQ(outcome.reasonKind, "cancelled");
    EXPECT_EQ(removed, 5);
    EXPECT_TRUE(fs::exists(dir / "many"));
}

} // namespace
} // namespace sorvik::engine
