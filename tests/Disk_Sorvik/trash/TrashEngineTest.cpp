// The Trash chain against the real engine on a fixture home whose Trash holds three items in the
// freedesktop layout: the button shows the listing, the sheet deletes the two items left ticked, exactly
// those and their info files go, and the button's size follows.

#include "tests/support/EventLoop.h"
#include "tests/support/QtApplication.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include "Disk_Sorvik/review/TickListView.h"
#include "Disk_Sorvik/trash/TrashButton.h"
#include "Disk_Sorvik/trash/TrashReviewModel.h"
#include "Disk_Sorvik/trash/TrashReviewSheet.h"
#include "SorvikKit/channel/EngineStore.h"
#include "SorvikKit/channel/StdioTransport.h"
#include "SorvikKit/cleaning/CleanupStore.h"
#include "SorvikKit/cleaning/TrashStore.h"
#include "SorvikKit/overview/ScanStore.h"
#include "SorvikKit/shell/AccessStore.h"
#include "platform/QtExecutor.h"
#include "shared/settings/MemorySettingsStore.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

#include "shared/text/Format.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace sorvik;
namespace fs = std::filesystem;

namespace {

// Runs the engine binary as a child process on a temporary home and follows one deletion from
// listing to result. The environment map leads the engine to the fixture's Trash, the stores talk
// to it through one client, and the button and its sheet sit on top of the stores. Answers come
// asynchronously, so each step waits for its condition in the event loop before the next begins.
// At the end the files on disk are compared with the stores and the button's text.
const std::string kEngine = test::TestPaths::engine().string();

// Writes one Trash entry as the freedesktop layout wants it: the content under files and a record
// of the same name plus ".trashinfo" under info. The shared name is what ties the two together.
void trash(const fs::path &trash, const std::string &name, std::size_t bytes)
{
    fs::create_directories(trash / "files");
    fs::create_directories(trash / "info");
    std::ofstream(trash / "files" / name) << std::string(bytes, 'x');
    std::ofstream(trash / "info" / (name + ".trashinfo"))
        << "[Trash Info]\nPath=/home/ana/" << name << "\nDeletionDate=2026-12-01T10:00:00\n";
}

} // namespace

TEST(TrashEngine, TheSheetDeletesExactlyTheTickedItemsAndTheButtonFollows)
{
    test::ensureQtApplication<QApplication>();
    test::TempDir tree;
    const fs::path home = tree.path() / "home";
    // Must agree with XDG_DATA_HOME below, because the home Trash is the Trash folder inside that
    // directory.
    const fs::path bin = home / ".local/share/Trash";
    trash(bin, "a.txt", 40'000);
    trash(bin, "b.txt", 80'000);
    trash(bin, "keep.txt", 120'000);
    const std::map<std::string, std::string> env {
        { "HOME", home.string() },
        { "XDG_CACHE_HOME", (home / ".cache").string() },
        { "XDG_CONFIG_HOME", (home / ".config").string() },
        { "XDG_DATA_HOME", (home / ".local/share").string() },
        { "SORVIK_DATA_DIR", (tree.path() / "data").string() },
    };
    // The client gets a factory rather than a finished transport. The map is captured by value, so
    // a transport made later still gets the same environment.
    EngineClient client([env] {
        StdioTransport::Options options;
        options.environment = env;
        return std::make_unique<StdioTransport>(kEngine, std::vector<std::string> { "serve" }, options);
    });
    QtExecutor main;
    SystemClock clock;
    MemorySettingsStore settings;
    // The rescan that follows a deletion stays inside the fixture home.
    ScanScope::forFolder(home.string()).save(settings);
    // From here on each object is declared after those it is given. Destruction runs in reverse,
    // so the button goes before the stores and the stores before the client.
    JobCenter jobs;
    EngineStore engine(client, main, clock, &jobs);
    ScanStore scan(client, settings, main, clock, &jobs);
    AccessStore access(client, settings, main);
    test::TempDir lists;
    CleanupStore cleanup(client, scan, main, lists.path());
    TrashStore store(client, main);
    // Ties the Trash store to the cleanup store, whose deletion it has to notice in order to read
    // the Trash again.
    store.follow(cleanup);
    TrashButton button({ store, cleanup, engine, jobs, scan, access, settings, clock }, {});
    button.show();
    engine.start();

    ASSERT_TRUE(test::runEventsUntil([&] { return store.listing() && button.isShown(); }));
    EXPECT_EQ(store.listing()->count, 3);
    const QString before = button.text();

    store.setChoosing(true);
    ASSERT_TRUE(test::runEventsUntil([&] { return button.sheet() != nullptr; }));
    TrashReviewSheet &sheet = *button.sheet();
    // As for a user: each window is up and active before it is answered.
    ASSERT_TRUE(test::runEventsUntil([&] { return QApplication::activeWindow() == &sheet; }));
    // Items start ticked, so one press on this row unticks it and leaves a.txt and b.txt to be
    // deleted.
    const std::string kept = (bin / "files" / "keep.txt").string();
    sheet.list()->press(sheet.model().rowOf(kept), int(TickRow::Part::row));
    sheet.askToDelete();
    ASSERT_TRUE(sheet.question());
    ASSERT_TRUE(test::runEventsUntil([&] { return QApplication::activeWindow() == sheet.question(); }));
    for (QAbstractButton *choice : sheet.question()->buttons())
        if (choice->text() == "Delete")
            choice->click();

    // The cleanup finishing is not enough: the listing is read again afterwards, and until then it
    // may still hold three items. The count of one shows that the new listing has arrived.
    ASSERT_TRUE(test::runEventsUntil([&] {
        return cleanup.state().is == CleanupState::Case::finished && !store.isEmptying() && store.listing() &&
            store.listing()->count == 1;
    }));
    for (const char *gone : { "a.txt", "b.txt" }) {
        EXPECT_FALSE(fs::exists(bin / "files" / gone)) << gone;
        // The info record must go along with its file, or the Trash would keep an entry with no
        // content.
        EXPECT_FALSE(fs::exists(bin / "info" / (std::string(gone) + ".trashinfo"))) << gone;
    }
    EXPECT_TRUE(fs::exists(bin / "files" / "keep.txt"));
    EXPECT_TRUE(fs::exists(bin / "info" / "keep.txt.trashinfo"));
    EXPECT_TRUE(store.isReviewing()) << "the popover comes back to follow the emptying";
    EXPECT_NE(button.text(), before);
    // The expected size comes from the new listing, as the space allocated on disk depends on the
    // file system and need not equal the 120,000 bytes written.
    EXPECT_EQ(button.text(), QString::fromStdString(Format::bytes(store.listing()->allocatedBytes)));
}
