// A saved scan that another program changes while a request walks it (cp over it, rsync --inplace, a
// restore, or our own rename): the request answers from the scan as it was checked when it began, never
// from bytes that changed under it, and the next request sees the change.
#include "engine/core/CommandTable.h"
#include "tests/engine/FixtureScan.h"
#include "tests/engine/TestTree.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace sorvik::engine {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// More entries than one stretch between two looks at the cancel flag, so the second look falls inside
// the walk over the names.
constexpr int kFiles = 20000;

// Holds a command at its second look at the cancel flag, well inside its walk, until released.
class MidWalk
{
public:
    void attach(CommandContext &ctx)
    {
        ctx.onCancelCheck = [this] {
            std::unique_lock lock(m_mutex);
            if (++m_checks != 2)
                return;
            m_arrived = true;
            m_wake.notify_all();
            m_wake.wait(lock, [&] { return m_released; });
        };
    }
    bool waitArrived()
    {
        std::unique_lock lock(m_mutex);
        return m_wake.wait_for(lock, 30s, [&] { return m_arrived; });
    }
    void release()
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_wake.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    int m_checks = 0;
    bool m_arrived = false, m_released = false;
};

class ChangedScan : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = fs::canonical(dir.mkdir("tree")).string();
        data = dir / "data";
        file = test::folderScope(root).indexFile(data);
        fs::create_directories(file.parent_path());
        ASSERT_TRUE(writeTree(file, "match"));
        ASSERT_TRUE(writeTree(dir / "other.idx", "other"));
        other = test::readFile(dir / "other.idx");
    }

    // kFiles files below the root, named prefix-00000, ...
    bool writeTree(const fs::path &to, const std::string &prefix) const
    {
        test::TestTree tree(root, std::uint64_t(kFiles) * 4096);
        char name[32];
        for (int i = 0; i < kFiles; ++i) {
            std::snprintf(name, sizeof name, "%s-%05d", prefix.c_str(), i);
            tree.add(0, name, EntryKind::File, 4096);
        }
        return tree.write(to, Json { { "scope", { { "kind", "path" } } } });
    }

    CommandContext context() const
    {
        CommandContext ctx;
        ctx.args = { "match", "--no-save", "--limit", "0", "--path", root };
        ctx.environment = { { "SORVIK_DATA_DIR", data.string() }, { "HOME", root } };
        ctx.fromApp = true;
        return ctx;
    }

    // Searches while `change` runs in the middle of the walk; the answer of that search.
    Json searchWhile(const std::function<void()> &change)
    {
        MidWalk walk;
        CommandContext ctx = context();
        walk.attach(ctx);
        Json line;
        std::thread request([&] { line = finalLine(runCommand(ctx, "search"), "search"); });
        const bool arrived = walk.waitArrived();
        if (arrived)
            change();
        walk.release();
        request.join();
        EXPECT_TRUE(arrived) << "the search never reached the middle of its walk";
        return line;
    }

    Json searchAgain()
    {
        CommandContext ctx = context();
        return finalLine(runCommand(ctx, "search"), "search");
    }

    // Writes bytes over the file's own contents, as cp onto an existing file or rsync --inplace do.
    void overwriteInPlace(const std::string &bytes) const
    {
        const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(fd);
    }

    test::TempDir dir;
    std::string root, other;
    fs::path data, file;
};

TEST_F(ChangedScan, ARunningSearchAnswersFromTheScanItBeganWithAndTheNextSeesTheChange)
{
    const struct
    {
        const char *what;
        std::function<void()> change;
        const char *nextStatus; // of a search after the change
        std::uint64_t nextCount;
    } cases[] = {
        { "cut short in place", [&] { ASSERT_EQ(::truncate(file.c_str(), 4096), 0); }, "failed", 0 },
        { "rewritten in place with another scan", [&] { overwriteInPlace(other); }, "ok", 0 },
        { "zeros written over it in place", [&] { overwriteInPlace(std::string(fs::file_size(file), '\0')); }, "failed",
          0 },
        { "replaced by rename, as the engine saves a scan",
          [&] {
              const fs::path next = file.string() + ".new";
              ASSERT_TRUE(writeTree(next, "other"));
              fs::rename(next, file);
          },
          "ok", 0 },
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(writeTree(file, "match"));
        const Json during = searchWhile(c.change);
        ASSERT_EQ(during["status"], "ok") << c.what << ": " << during.dump().substr(0, 300);
        EXPECT_EQ(during["results"]["total"]["count"], kFiles) << c.what;
        const Json &items = during["results"]["items"];
        ASSERT_EQ(items.size(), std::size_t(kFiles)) << c.what;
        EXPECT_EQ(items.back()["name"]["display"].get<std::string>().substr(0, 6), "match-") << c.what;

        const Json next = searchAgain();
        EXPECT_EQ(next["status"], c.nextStatus) << c.what;
        if (next["status"] == "ok")
            EXPECT_EQ(next["results"]["total"]["count"], c.nextCount) << c.what;
        else
            EXPECT_EQ(next["errors"].at(0)["code"], "scan_damaged") << c.what;
    }
}

} // namespace
} // namespace sorvik::engine
