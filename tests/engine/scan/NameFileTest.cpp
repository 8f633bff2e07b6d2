#include "engine/scan/NameFile.h"
#include "engine/core/CommandTable.h"
#include "engine/scan/ScanIndex.h"
#include "engine/scan/ScanScope.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <mutex>
#include <random>
#include <set>
#include <sys/resource.h>
#include <thread>

namespace sorvik::engine {
namespace {

namespace fs = std::filesystem;

std::string recordBytes(std::uint64_t seed, std::size_t size)
{
    std::mt19937_64 rng(seed);
    std::string bytes(size, '\0');
    for (char &c : bytes)
        c = static_cast<char>(rng());
    return bytes;
}

// Workers append records of every length, from none to longer than a buffer and than a read window,
// each flushing into its own stretches while the others do; read back in the order they were added
// across all workers (as the index writer reads them), every record comes back exactly.
TEST(NameFile, RecordsOfManyWorkersReadBackExactlyInTheOrderTheyWereAdded)
{
    test::TempDir dir;
    auto file = NameFile::create({ (dir / "missing").string(), dir.path().string() }, 256);
    ASSERT_TRUE(file);
    struct Added
    {
        std::uint64_t seed, offset;
        std::size_t size;
    };
    std::mutex mutex;
    std::vector<Added> added;
    std::vector<NameFile::Appender> appenders;
    for (int w = 0; w < 8; ++w)
        appenders.emplace_back(*file);
    std::vector<std::thread> workers;
    for (unsigned w = 0; w < appenders.size(); ++w) {
        workers.emplace_back([&, w] {
            std::mt19937 rng(w);
            for (std::uint64_t i = 0; i < 3000; ++i) {
                const std::size_t size = i % 97 == 0 ? 700 + rng() % 300 : rng() % 40;
                const std::uint64_t seed = w * 100000 + i;
                const std::string bytes = recordBytes(seed, size);
                std::lock_guard lock(mutex); // the order of adding, as ids are handed out
                std::uint64_t offset = 0;
                ASSERT_TRUE(appenders[w].add(bytes.data(), size, offset));
                added.push_back({ seed, offset, size });
            }
            ASSERT_TRUE(appenders[w].flush());
        });
    }
    for (auto &t : workers)
        t.join();
    EXPECT_EQ(file->error(), "");
    EXPECT_EQ(file->appenders(), 8u);

    // Windows enough for every worker's stretch, and too few, both smaller than some records.
    for (const auto &[streams, window] : { std::pair<std::size_t, std::size_t> { 9, 512 }, { 1, 64 } }) {
        NameFile::Reader reader(*file, streams, window);
        for (std::size_t i = 0; i < added.size(); ++i) {
            const Added &a = added[i];
            const char *bytes = reader.get(a.offset, a.size);
            ASSERT_TRUE(bytes) << i;
            ASSERT_EQ(std::string(bytes, a.size), recordBytes(a.seed, a.size))
                << "record " << i << " of " << a.seed / 100000;
        }
    }
}

struct ScanRun
{
    test::TempDir dir, data;
    fs::path root = dir.mkdir("tree");

    Answer scan(std::map<std::string, std::string> env = {})
    {
        CommandContext ctx;
        ctx.args = { "--path", root.string() };
        ctx.environment = { { "SORVIK_DATA_DIR", data.path().string() }, { "HOME", root.string() } };
        ctx.environment.insert(env.begin(), env.end());
        return runCommand(ctx, "scan");
    }
    fs::path index() const { return ScanScope { ScanScope::Kind::Path, root.string() }.indexFile(data.path()); }
};

// Many folders read by eight workers whose names are written out every few records: every saved
// path is one on disk, each name in the folder it belongs to.
TEST(NameFile, AScanWhoseWorkersFlushOftenSavesEveryNameInItsFolder)
{
    ScanRun run;
    std::set<std::string> onDisk;
    for (int d = 0; d < 300; ++d) {
        const fs::path folder = run.root / ("d" + std::to_string(d)) / (d % 3 ? "photos" : "notes");
        fs::create_directories(folder);
        for (int f = 0; f <= d % 9; ++f)
            std::ofstream(folder / ("IMG_" + std::to_string(d * 100 + f) + ".JPG")) << "x";
    }
    for (const auto &entry : fs::recursive_directory_iterator(run.root))
        onDisk.insert(entry.path().string());

    const Answer a = run.scan({ { "SORVIK_SCAN_THREADS", "8" }, { "SORVIK_TEST_NAME_BUFFER", "64" } });
    ASSERT_EQ(a.status, "complete") << (a.errors.empty() ? "" : a.errors[0].message);
    std::string error;
    const auto index = ScanIndex::open(run.index(), &error);
    ASSERT_TRUE(index) << error;
    std::set<std::string> saved;
    for (NodeId id = 1; id < index->size(); ++id)
        saved.insert(index->path(id));
    EXPECT_EQ(saved, onDisk);
}

// The names' file cannot be written (here: no file may grow past zero bytes): the scan fails saying
// so, and the index of the scan before stays as it was.
TEST(NameFile, ANamesFileThatCannotBeWrittenFailsTheScanAndKeepsTheSavedIndex)
{
    ScanRun run;
    std::ofstream(run.root / "kept.txt") << "k";
    ASSERT_EQ(run.scan().status, "complete");
    const std::string before = test::readFile(run.index());
    ASSERT_FALSE(before.empty());
    std::ofstream(run.root / "new.txt") << "n";

    struct rlimit saved
    {
    };
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit none = saved;
    none.rlim_cur = 0;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &none), 0);
    const Answer a = run.scan();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(a.status, "failed");
    ASSERT_FALSE(a.errors.empty());
    EXPECT_EQ(a.errors[0].code, "scan_failed");
    EXPECT_NE(a.errors[0].message.find("Cannot write the scan's names to a temporary file in "), std::string::npos)
        << a.errors[0].message;
    EXPECT_NE(a.errors[0].message.find("File too large"), std::string::npos) << a.errors[0].message;
    EXPECT_EQ(test::readFile(run.index()), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(run.index().parent_path()), fs::directory_iterator()), 1);
}

} // namespace
} // namespace sorvik::engine
