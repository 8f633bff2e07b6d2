#include "engine/clean/Exclusions.h"
#include "engine/core/CommandTable.h"
#include "shared/core/OwnedFd.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <string>
#include <sys/file.h>

namespace sorvik::engine {
namespace {

// Many paths at once go into the list a batch at a time: between two batches the list's lock is free,
// so a request waiting on it (findings, a deletion) gets its turn and sees the batches done so far, and
// a cancel stops the rest while keeping what was saved.
TEST(Exclude, ManyPathsGoInBatchesWithTheLockFreeAndACancelSeenBetweenThem)
{
    constexpr std::size_t kPaths = 20000;
    test::TempDir dir;
    const auto data = dir / "data";
    CommandContext ctx;
    ctx.args = { "--" };
    for (std::size_t i = 0; i < kPaths; ++i)
        ctx.args.push_back("/home/me/cache/p" + std::to_string(i));
    ctx.environment = { { "SORVIK_DATA_DIR", data.string() }, { "HOME", dir.path().string() } };
    std::atomic<bool> cancel { false };
    ctx.cancelFlag = &cancel;
    const Exclusions exclusions(data);
    bool lockFree = false;
    std::size_t seen = 0;
    ctx.onCancelCheck = [&] {
        if (cancel || !std::filesystem::exists(exclusions.file()))
            return; // before the first batch
        OwnedFd lock(::open((exclusions.file().string() + ".lock").c_str(), O_RDWR | O_CLOEXEC));
        lockFree = lock.isValid() && ::flock(lock.get(), LOCK_EX | LOCK_NB) == 0;
        lock.reset();
        seen = exclusions.load().paths.size();
        cancel = true;
    };
    const Answer answer = runCommand(ctx, "exclude");
    EXPECT_EQ(answer.status, "cancelled");
    EXPECT_TRUE(lockFree);
    EXPECT_GT(seen, 0u);
    EXPECT_LT(seen, kPaths);
    EXPECT_EQ(exclusions.load().paths.size(), seen);
}

// Paths given twice, or already listed, are kept once; removal takes out exactly the paths given.
TEST(Exclude, AddingKeepsEachPathOnceAndRemovingTakesOutExactlyThoseGiven)
{
    test::TempDir dir;
    const auto data = dir / "data";
    const auto run = [&](std::vector<std::string> args) {
        CommandContext ctx;
        ctx.args = std::move(args);
        ctx.environment = { { "SORVIK_DATA_DIR", data.string() }, { "HOME", dir.path().string() } };
        return runCommand(ctx, "exclude");
    };
    ASSERT_EQ(run({ "--", "/a", "/b", "/a" }).status, "ok");
    ASSERT_EQ(run({ "--", "/b", "/c/", "/c" }).status, "ok");
    EXPECT_EQ(Exclusions(data).load().paths, (std::vector<std::string> { "/a", "/b", "/c" }));
    ASSERT_EQ(run({ "--remove", "--", "/a", "/c", "/d" }).status, "ok");
    EXPECT_EQ(Exclusions(data).load().paths, (std::vector<std::string> { "/b" }));
}

} // namespace
} // namespace sorvik::engine
