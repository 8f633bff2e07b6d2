// The cleanup store against the real engine on a small home folder: after a scan, a safe clean and a
// deletion of chosen files remove exactly what was asked, and each is followed by a rescan.

#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"

#include "SorvikKit/channel/StdioTransport.h"
#include "SorvikKit/cleaning/CleanupStore.h"
#include "SorvikKit/overview/ScanStore.h"
#include "platform/QtExecutor.h"
#include "shared/settings/MemorySettingsStore.h"
#include "tests/support/TestPaths.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace sorvik;
namespace fs = std::filesystem;

namespace {

// Gives the test a throwaway home folder for a real engine process, a separate folder for list
// files, and the Qt application that the event loop needs.
class CleanupStoreEngineTest : public ::testing::Test
{
protected:
    CleanupStoreEngineTest()
    {
        // Six files of 40,000 bytes each: two under one cache folder, one under another, two
        // videos and a document. The freed bytes and the file count checked at the end follow from
        // these.
        for (const char *file : { ".cache/pip/wheels/a.whl", ".cache/pip/http/b", ".npm/_cacache/index/c",
                                  "Videos/big.mkv", "Videos/keep.mkv", "Documents/notes.txt" })
            tree.write(std::string("home/") + file, std::string(40'000, 'x'));
        // Saved before the test builds its ScanStore on the same settings, so that the scan covers
        // the temporary home folder.
        ScanScope::forFolder(home().string()).save(settings);
    }

    fs::path home() const { return tree / "home"; }

    std::unique_ptr<EngineClient> makeClient()
    {
        // The engine really deletes files, so its home, cache, config and data folders all have to
        // point into the temporary tree and not at the account running the tests.
        const std::map<std::string, std::string> env {
            { "HOME", home().string() },
            { "XDG_CACHE_HOME", (home() / ".cache").string() },
            { "XDG_CONFIG_HOME", (home() / ".config").string() },
            { "XDG_DATA_HOME", (home() / ".local/share").string() },
            { "SORVIK_DATA_DIR", (tree / "data").string() },
        };
        // The environment is captured by copy because the client may call this factory after
        // makeClient has returned.
        return std::make_unique<EngineClient>([env] {
            StdioTransport::Options options;
            options.environment = env;
            return std::make_unique<StdioTransport>(test::TestPaths::engine().string(),
                                                    std::vector<std::string> { "serve" }, options);
        });
    }

    // The deletion ended and the rescan it started has ended too.
    static bool waitForTheRescan(CleanupStore &cleanup, ScanStore &scan, std::optional<SystemTime> scanBefore)
    {
        // The end of the deletion is not enough, since the rescan comes after it. The finish time
        // must also differ from scanBefore, which therefore has to be read before the deletion
        // starts.
        return test::runEventsUntil(
            [&] { return !cleanup.isRunning() && scan.scanFinishedAt() != scanBefore && scan.jobs().isIdle(); });
    }

    static std::vector<std::string> deletedPaths(const CleanupState &state)
    {
        std::vector<std::string> paths;
        // Without a result the loop runs over an empty one, so the caller sees an empty list in
        // its comparison instead of a failed access.
        for (const auto &item : state.result.value_or(CleanupResult {}).items) {
            if (item.outcome.result == CleanupResult::Outcome::Result::deleted)
                paths.push_back(item.path.display);
        }
        return paths;
    }

    // QCoreApplication keeps references to argc and argv, so these three members must stay
    // declared before it and outlive it.
    int argc = 1;
    char name[5] = "test";
    char *argv[2] = { name, nullptr };
    QCoreApplication app { argc, argv };
    QtExecutor main;
    SystemClock clock;
    test::TempDir tree;
    test::TempDir lists;
    MemorySettingsStore settings;
};

} // namespace

TEST_F(CleanupStoreEngineTest, SafeCleanAndChosenFilesDeleteExactlyWhatWasAsked)
{
    const auto client = makeClient();
    ScanStore scan(*client, settings, main, clock);
    CleanupStore cleanup(*client, scan, main, lists.path());
    scan.scan();
    // The report alone will not do: a deletion is refused while the scan still holds the job
    // centre.
    ASSERT_TRUE(test::runEventsUntil([&] { return scan.report() && scan.jobs().isIdle(); }));

    const std::string pip = (home() / ".cache/pip").string();
    auto scannedAt = scan.scanFinishedAt();
    ASSERT_TRUE(cleanup.applyReview({ pip }, {}, {}));
    ASSERT_TRUE(waitForTheRescan(cleanup, scan, scannedAt));
    ASSERT_EQ(cleanup.state().is, CleanupState::Case::finished) << cleanup.state().message;
    EXPECT_EQ(deletedPaths(cleanup.state()), std::vector<std::string> { pip });
    // Two files of 40,000 bytes make 80,000. It is a lower bound because space on disk can be
    // counted in whole blocks.
    EXPECT_GE(cleanup.state().result->freedBytes, 80'000u);
    EXPECT_FALSE(fs::exists(pip));
    EXPECT_TRUE(fs::exists(home() / ".npm/_cacache/index/c"));
    EXPECT_TRUE(fs::exists(home() / "Videos/big.mkv"));

    const std::string big = (home() / "Videos/big.mkv").string();
    // Read again, because the first rescan has already changed the finish time and the old value
    // would satisfy that part of the wait at once.
    scannedAt = scan.scanFinishedAt();
    ASSERT_TRUE(cleanup.deleteItems({ big }, CleanupStore::Kind::large));
    ASSERT_TRUE(waitForTheRescan(cleanup, scan, scannedAt));
    ASSERT_EQ(cleanup.state().is, CleanupState::Case::finished) << cleanup.state().message;
    EXPECT_EQ(deletedPaths(cleanup.state()), std::vector<std::string> { big });
    EXPECT_FALSE(fs::exists(big));
    for (const char *kept : { "Videos/keep.mkv", "Documents/notes.txt", ".npm/_cacache/index/c" })
        EXPECT_TRUE(fs::exists(home() / kept)) << kept;
    EXPECT_TRUE(fs::is_empty(lists.path()));
    // The rescan saw the deletions.
    ASSERT_TRUE(scan.report());
    // Six files less the two in the cache folder and the one video leave three.
    EXPECT_EQ(scan.report()->metrics.filesSeen, 3u);
}
