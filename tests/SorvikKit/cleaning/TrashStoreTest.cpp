// The Trash store against a scripted engine: what a load publishes, stale and failed answers, the
// emptying that holds reloads back, the Trash folders it finds on volumes, and its watcher noticing a
// file trashed into a fixture Trash (one reload per burst).

#include "tests/SorvikKit/EngineFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ManualExecutor.h"
#include "tests/support/ScriptedEngine.h"
#include "tests/support/TempDir.h"

#include "SorvikKit/cleaning/CleanupStore.h"
#include "SorvikKit/cleaning/TrashStore.h"
#include "SorvikKit/cleaning/TrashWatcher.h"
#include "SorvikKit/overview/ScanStore.h"
#include "shared/settings/MemorySettingsStore.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

using namespace sorvik;
using test::ScriptedEngine;
namespace fs = std::filesystem;

namespace {

// The stores and the engine share one executor, and work queued on it waits until run() is called,
// so a test decides when requests go out and answers arrive. Member order matters: the executor,
// engine, clock, settings and jobs are built before the stores that take them, and are destroyed
// after them.
struct Rig
{
    void run() { executor.runUntilIdle(); }

    test::ManualExecutor executor;
    ScriptedEngine engine { executor };
    test::FakeClock clock;
    MemorySettingsStore settings;
    JobCenter jobs;
    ScanStore scan { engine.client(), settings, executor, clock, &jobs };
    CleanupStore cleanup { engine.client(), scan, executor };
    TrashStore store { engine.client(), executor };
};

json::Json listingLine()
{
    return test::engineLine("empty-trash-list.json");
}

// The listing requests, not the deletions (those carry --yes).
std::size_t loads(const ScriptedEngine &engine)
{
    std::size_t count = 0;
    for (const auto &args : engine.sentArgs())
        count += args == std::vector<std::string> { "empty-trash" } ? 1 : 0;
    return count;
}

void touch(const fs::path &path)
{
    std::ofstream(path) << "x";
}

// Sets an environment variable for one test and puts the old value back.
struct ScopedEnv
{
    ScopedEnv(const char *name, const std::string &value)
        : m_name(name)
    {
        // The old value is copied before setenv, which may invalidate the pointer getenv returned.
        // If the variable was unset, m_old stays empty and the destructor removes the variable
        // again.
        if (const char *old = std::getenv(name))
            m_old = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    // Just the pointer is kept, so the name must outlive this object; the tests pass string
    // literals.
    const char *m_name;
    std::optional<std::string> m_old;
};

} // namespace

TEST(TrashStore, LoadPublishesTheListingOrWhyItFailed)
{
    Rig rig;
    rig.engine.scriptOnce("empty-trash", listingLine());
    rig.store.load();
    rig.run();
    ASSERT_TRUE(rig.store.listing());
    EXPECT_EQ(rig.store.listing()->count, 3);
    EXPECT_EQ(rig.store.listing()->trashes.size(), 2u);
    EXPECT_FALSE(rig.store.failure());
    EXPECT_EQ(rig.engine.last("empty-trash").args, std::vector<std::string> { "empty-trash" });

    // A partial answer is a failure: its first error, or our sentence when it carries none.
    rig.engine.scriptOnce("empty-trash", ScriptedEngine::line("empty-trash", "partial", "Can't read /mnt/x"));
    rig.store.load();
    rig.run();
    // A failed load also withdraws the listing published before it, so old items are not shown
    // beside the failure. The successful load at the end clears the failure in the same way.
    EXPECT_FALSE(rig.store.listing());
    EXPECT_EQ(rig.store.failure(), "Can't read /mnt/x");
    rig.engine.scriptOnce("empty-trash", ScriptedEngine::line("empty-trash", "failed"));
    rig.store.load();
    rig.run();
    EXPECT_EQ(rig.store.failure(), TrashStore::kUnreadable);

    rig.engine.scriptOnce("empty-trash", listingLine());
    rig.store.load();
    rig.run();
    EXPECT_TRUE(rig.store.listing());
    EXPECT_FALSE(rig.store.failure());
}

TEST(TrashStore, OnlyTheLatestLoadIsPublished)
{
    Rig rig;
    // No answer is scripted, so both requests stay waiting, oldest first, and can be answered in
    // reverse.
    rig.store.load();
    rig.store.load();
    rig.run();
    const auto waiting = rig.engine.waiting();
    ASSERT_EQ(waiting.size(), 2u);
    // The newer answer first, then the older one, which must not replace it.
    rig.engine.answer(waiting[1], test::with(listingLine(), "/results/count", 7));
    rig.run();
    rig.engine.answer(waiting[0], listingLine());
    rig.run();
    // The fixture's own count is 3, so 7 shows that the newer answer survived the late one.
    ASSERT_TRUE(rig.store.listing());
    EXPECT_EQ(rig.store.listing()->count, 7);
}

TEST(TrashStore, AnEmptyingHoldsReloadsBackAndEndsWithOneLoad)
{
    Rig rig;
    // Held, so the deletion stays in progress while the reload below is tried.
    rig.engine.hold("empty-trash");
    // Connects the store to the cleanup before the emptying starts; this is how it learns that one
    // is running.
    rig.store.follow(rig.cleanup);
    ASSERT_TRUE(rig.cleanup.emptyTrash({ "/home/ana/.local/share/Trash/files/old-notes.txt" }));
    rig.run();
    EXPECT_TRUE(rig.store.isEmptying());
    rig.store.reload();
    rig.run();
    EXPECT_EQ(loads(rig.engine), 0u);

    rig.engine.answer(rig.engine.last("empty-trash"), test::engineLine("empty-trash.json"));
    rig.run();
    EXPECT_FALSE(rig.store.isEmptying());
    // The reload asked for during the emptying and the one due at its end come out as a single
    // request. loads counts what was sent, so no listing answer is needed here.
    EXPECT_EQ(loads(rig.engine), 1u);

    // Another kind of deletion never counts as emptying the Trash.
    rig.engine.hold("apply");
    ASSERT_TRUE(rig.cleanup.deleteItems({ "/home/ana/Videos/big.mkv" }, CleanupStore::Kind::large));
    rig.run();
    EXPECT_FALSE(rig.store.isEmptying());
    rig.store.reload();
    rig.run();
    EXPECT_EQ(loads(rig.engine), 2u);
}

TEST(TrashStore, TrashFoldersAreRealFoldersOfTheUser)
{
    test::TempDir root;
    const fs::path data = root.path() / "data";
    const fs::path usb = root.path() / "usb";
    const fs::path shared = root.path() / "shared";
    const fs::path loose = root.path() / "loose";
    const fs::path linked = root.path() / "linked";
    const unsigned uid = ::getuid();
    const std::string user = std::to_string(uid);
    // One candidate per rule: the home Trash, a volume's .Trash-<uid>, a .Trash/<uid> below a
    // sticky parent, the same below a parent that is not sticky, and a volume that gets a link.
    // The modes are set by chmod afterwards because the umask does not affect it.
    for (const auto &folder :
         { data / "Trash", usb / (".Trash-" + user), shared / ".Trash" / user, loose / ".Trash" / user, linked })
        fs::create_directories(folder);
    ::chmod((shared / ".Trash").c_str(), 01777);
    ::chmod((loose / ".Trash").c_str(), 0777); // not sticky: anyone could swap the user's folder
    // The link leads to a folder accepted on the usb volume, so being a link is the one reason to
    // refuse it here.
    fs::create_directory_symlink(usb / (".Trash-" + user), linked / (".Trash-" + user));

    // The home Trash comes first, then the volumes in the order given.
    EXPECT_EQ(TrashStore::trashFolders(data, uid, { usb, shared, loose, linked }),
              (std::vector<fs::path> { data / "Trash", usb / (".Trash-" + user), shared / ".Trash" / user }));
    // A data folder that does not exist adds nothing, and no error is raised.
    EXPECT_EQ(TrashStore::trashFolders(root.path() / "nowhere", uid, {}), std::vector<fs::path> {});
    // A folder owned by someone else is never the user's Trash.
    EXPECT_EQ(TrashStore::trashFolders(data, uid + 1, { usb }), std::vector<fs::path> { data / "Trash" });
}

TEST(TrashWatcher, ABurstOfChangesIsReportedOnce)
{
    test::ensureCoreApplication();
    test::TempDir folder;
    // With no folders to watch there is no watcher, so callers must check for null.
    EXPECT_EQ(TrashWatcher::start({}, std::chrono::milliseconds(50), [] {}), nullptr);
    // Written before the watcher starts, so it is not part of the burst.
    touch(folder.path() / "before");
    int changes = 0;
    // The callback writes to `changes`, which is declared first and so outlives the watcher. The
    // five files below are written back to back, well inside the 300 ms delay.
    auto watcher = TrashWatcher::start({ folder.path() }, std::chrono::milliseconds(300), [&] { ++changes; });
    ASSERT_TRUE(watcher);
    for (int i = 0; i < 5; ++i)
        touch(folder.path() / ("file-" + std::to_string(i)));
    ASSERT_TRUE(test::runEventsUntil([&] { return changes > 0; }, std::chrono::seconds(10)));
    // Nothing more arrives for the same burst.
    test::runEventsUntil([] { return false; }, std::chrono::milliseconds(800));
    EXPECT_EQ(changes, 1);

    // Stopping twice is allowed, and a file written after that is not reported, even after waiting
    // twice the delay.
    watcher->stop();
    watcher->stop();
    touch(folder.path() / "after");
    test::runEventsUntil([] { return false; }, std::chrono::milliseconds(600));
    EXPECT_EQ(changes, 1);
}

TEST(TrashStore, AFileTrashedFromElsewhereReloadsTheListing)
{
    test::ensureCoreApplication();
    test::TempDir home;
    // Set before the store looks for the home Trash, and declared before the rig so that the old
    // value returns after the store is gone.
    ScopedEnv data("XDG_DATA_HOME", (home.path() / "share").string());
    const fs::path trash = home.path() / "share" / "Trash";
    fs::create_directories(trash / "files");
    fs::create_directories(trash / "info");
    Rig rig;
    // Scripted for every request, not once, so a surplus load would be answered too and show up in
    // the final count.
    rig.engine.script("empty-trash", listingLine());
    rig.store.watchTrashes();
    ASSERT_TRUE(rig.store.isWatching());
    EXPECT_EQ(rig.store.watched().front(), trash);

    // As a file manager trashes: the info file, then the file itself.
    touch(trash / "info" / "notes.txt.trashinfo");
    touch(home.path() / "notes.txt");
    // Both paths are below one temporary folder, so the file arrives in a single rename, without a
    // copy being written inside the Trash.
    fs::rename(home.path() / "notes.txt", trash / "files" / "notes.txt");
    // Two loops have to turn: the event loop delivers the folder changes, and rig.run() carries
    // out the work the store queued on the manual executor.
    ASSERT_TRUE(test::runEventsUntil([&] {
        rig.run();
        return loads(rig.engine) > 0;
    }));
    // Keeps both loops going for the full 1200 ms, so a second load caused by the info and files
    // changes would have time to appear.
    test::runEventsUntil(
        [&] {
            rig.run();
            return false;
        },
        std::chrono::milliseconds(1200));
    EXPECT_EQ(loads(rig.engine), 1u);
    EXPECT_TRUE(rig.store.listing());
}

TEST(TrashStore, TheHomeTrashIsWatchedOnceItAppears)
{
    test::ensureCoreApplication();
    test::TempDir home;
    ScopedEnv data("XDG_DATA_HOME", (home.path() / "share").string());
    fs::create_directories(home.path() / "share");
    Rig rig;
    rig.engine.script("empty-trash", listingLine());
    rig.store.watchTrashes();
    // XDG_DATA_HOME exists but has no Trash folder yet, so there is nothing to watch; creating it
    // below must be noticed without another watchTrashes call.
    EXPECT_TRUE(rig.store.watched().empty());

    fs::create_directories(home.path() / "share" / "Trash" / "files");
    ASSERT_TRUE(test::runEventsUntil([&] {
        rig.run();
        return !rig.store.watched().empty();
    }));
    EXPECT_EQ(rig.store.watched().front(), home.path() / "share" / "Trash");
    // The folder's appearance may already have caused a load, so the test looks for growth from
    // this count rather than a fixed number.
    const std::size_t before = loads(rig.engine);
    touch(home.path() / "share" / "Trash" / "files" / "late.txt");
    ASSERT_TRUE(test::runEventsUntil([&] {
        rig.run();
        return loads(rig.engine) > before;
    }));
}
