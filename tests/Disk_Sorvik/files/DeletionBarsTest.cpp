// The six pages' deletion bars are one state machine over the cleanup store, each in its page's words:
// the page's row while nothing of its kind is being deleted (also while another kind's deletion runs),
// the running deletion with Stop, how it ended until Done. One table drives every bar through a run that
// fails and one that is stopped.

#include "tests/Disk_Sorvik/AppRig.h"
#include "tests/support/EventLoop.h"
#include "tests/support/QtApplication.h"

#include "Disk_Sorvik/apps/LeftoversBar.h"
#include "Disk_Sorvik/apps/UninstallBar.h"
#include "Disk_Sorvik/devdata/FindingsCleanBar.h"
#include "Disk_Sorvik/files/DeleteBar.h"
#include "Disk_Sorvik/files/LargeFilesBar.h"
#include "Disk_Sorvik/files/SearchBar.h"
#include "SorvikUI/states/DeleteOutcome.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace sorvik;

namespace {

const std::string kPath = "/home/ana/Downloads/old.iso";

struct BarCase
{
    const char *page;
    std::function<std::unique_ptr<DeletionBar>(test::AppRig &)> make;
    std::function<bool(CleanupStore &)> start;
    // The engine command the deletion sends.
    std::string command;
    QString waiting;
    // The progress line once the engine has deleted 3 of 4 items; the waiting words where it does not count.
    QString counting;
    QString failed;
};

std::vector<BarCase> bars()
{
    using Kind = CleanupStore::Kind;
    const std::vector<std::string> paths { kPath };
    return {
        { "Duplicates",
          [](test::AppRig &rig) {
              return std::make_unique<DeleteBar>(rig.model.duplicates(), rig.model.cleanup(), rig.model.jobs());
          },
          [paths](CleanupStore &cleanup) { return cleanup.deleteCopies(paths); }, "apply", "Checking the copies…",
          "Deleting… 3 of 4", "Delete Failed" },
        { "Large Files",
          [](test::AppRig &rig) {
              return std::make_unique<LargeFilesBar>(rig.model.largeFiles(), rig.model.cleanup(), rig.model.jobs(),
                                                     FileActions {});
          },
          [paths](CleanupStore &cleanup) { return cleanup.deleteItems(paths, Kind::large); }, "apply",
          "Checking the items…", "Deleting… 3 of 4", "Delete Failed" },
        { "Search",
          [](test::AppRig &rig) {
              return std::make_unique<SearchBar>(rig.model.search(), rig.model.cleanup(), rig.model.jobs());
          },
          [paths](CleanupStore &cleanup) { return cleanup.deleteItems(paths, Kind::search); }, "apply",
          "Checking the items…", "Deleting… 3 of 4", "Delete Failed" },
        { "Leftovers",
          [](test::AppRig &rig) {
              return std::make_unique<LeftoversBar>(rig.model.apps(), rig.model.cleanup(), rig.model.jobs());
          },
          [paths](CleanupStore &cleanup) { return cleanup.deleteLeftovers(paths); }, "apply", "Deleting…", "Deleting…",
          "Delete Failed" },
        { "Apps",
          [](test::AppRig &rig) {
              return std::make_unique<UninstallBar>(rig.model.apps(), rig.model.cleanup(), rig.model.jobs(), [] {});
          },
          [paths](CleanupStore &cleanup) {
              return cleanup.uninstall({ { kPath, paths } });
          },
          "uninstall", "Checking the apps…", "Deleting… 3 of 4", "Uninstall Failed" },
        { "Developer",
          [](test::AppRig &rig) {
              return std::make_unique<FindingsCleanBar>(rig.model.developer(), rig.model.jobs(),
                                                        QStringLiteral("developer"));
          },
          [paths](CleanupStore &cleanup) { return cleanup.cleanFindings(Kind::developer, paths, {}); }, "clean",
          "Checking what’s safe…", "Cleaning… 3 of 4", "Clean Failed" },
    };
}

// Counts the windows shown while it lives.
struct WindowsShown : QObject
{
    WindowsShown() { qApp->installEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow())
            ++count;
        return false;
    }

    int count = 0;
};

struct BarRig : test::AppRig
{
    BarRig()
    {
        test::ensureQtApplication<QApplication>();
        startIdle();
    }

    void settle()
    {
        for (int round = 0; round < 10; ++round) {
            run();
            QCoreApplication::processEvents();
        }
    }
};

} // namespace

TEST(DeletionBars, EachBarFollowsItsOwnDeletionThroughProgressStopAndOutcomeToDone)
{
    for (const BarCase &c : bars()) {
        SCOPED_TRACE(c.page);
        BarRig rig;
        CleanupStore &cleanup = rig.model.cleanup();
        std::unique_ptr<DeletionBar> bar;
        {
            // A window flashing up would take the keyboard from the app's window.
            WindowsShown shown;
            bar = c.make(rig);
            EXPECT_EQ(shown.count, 0) << "a bar being made shows no window of its own";
        }
        bar->show();
        EXPECT_EQ(bar->stage(), DeletionStage::ticked);

        // Another page's deletion, running and ended, leaves the page's row in place.
        ASSERT_TRUE(cleanup.deleteItems({ kPath }, CleanupStore::Kind::trash));
        rig.settle();
        EXPECT_EQ(bar->stage(), DeletionStage::ticked);
        rig.engine.finish(rig.engine.last("apply"), "failed", "Not this page's.");
        rig.settle();
        EXPECT_EQ(bar->stage(), DeletionStage::ticked);
        cleanup.dismissResult();

        // A run that fails: the page's failure words over the store's sentence, until Done.
        ASSERT_TRUE(c.start(cleanup));
        rig.settle();
        ASSERT_EQ(bar->stage(), DeletionStage::deleting);
        EXPECT_EQ(bar->progress()->status()->text(), c.waiting);
        EXPECT_EQ(bar->progress()->bar()->maximum(), 0) << "indeterminate before any count";
        rig.engine.finish(rig.engine.last(c.command), "failed", "The disk went away.");
        rig.settle();
        ASSERT_EQ(bar->stage(), DeletionStage::outcome);
        EXPECT_EQ(bar->outcome()->title()->text(), c.failed);
        EXPECT_EQ(bar->outcome()->note()->text(), QStringLiteral("The disk went away."));
        bar->outcome()->doneButton()->click();
        rig.settle();
        EXPECT_EQ(bar->stage(), DeletionStage::ticked);

        // A run that counts, is stopped, and ends with what it freed until Done.
        ASSERT_TRUE(c.start(cleanup));
        rig.settle();
        ASSERT_EQ(bar->stage(), DeletionStage::deleting);
        const auto request = rig.engine.last(c.command);
        rig.engine.progress(request, { { "phase", "deleting" }, { "items_done", 3 }, { "items_total", 4 } });
        rig.settle();
        EXPECT_TRUE(test::runEventsUntil([&] { return bar->progress()->status()->text() == c.counting; }))
            << bar->progress()->status()->text().toStdString();
        const bool counts = c.counting != c.waiting;
        EXPECT_EQ(bar->progress()->bar()->maximum() > 0, counts);
        if (counts) {
            EXPECT_EQ(bar->progress()->bar()->value() * 4, bar->progress()->bar()->maximum() * 3);
        }
        bar->progress()->stopButton()->click();
        rig.settle();
        EXPECT_TRUE(rig.engine.last(c.command).cancelled);
        EXPECT_EQ(bar->stage(), DeletionStage::deleting) << "the engine's answer ends the run";
        rig.engine.answer(request, test::engineLine(c.command + ".json"));
        rig.settle();
        ASSERT_EQ(bar->stage(), DeletionStage::outcome);
        ASSERT_TRUE(cleanup.state().result);
        EXPECT_EQ(bar->outcome()->title()->text(), QString::fromStdString(cleanup.state().result->summary()));
        bar->outcome()->doneButton()->click();
        rig.settle();
        EXPECT_EQ(cleanup.state().is, CleanupState::Case::idle);
        EXPECT_EQ(bar->stage(), DeletionStage::ticked);
    }
}

// Items the engine kept because the scan no longer describes them are named in every bar's note, with
// what to do about it; the uninstall bar lists the engine's own reasons instead.
TEST(DeletionBars, EachBarSaysWhichItemsStayedBecauseTheyChangedSinceTheScan)
{
    const json::Json items = json::Json::array({
        { { "path", { { "display", kPath }, { "lossy", false } } },
          { "outcome", { { "result", "skipped" }, { "reason", "changed_since_scan" } } } },
        { { "path", { { "display", "/home/ana/Projects/shop/" }, { "lossy", false } } },
          { "outcome",
            { { "result", "partial" }, { "bytes", 4096 }, { "reason", { { "kind", "appeared_since_scan" } } } } } },
    });
    for (const BarCase &c : bars()) {
        if (c.command == "uninstall")
            continue;
        SCOPED_TRACE(c.page);
        BarRig rig;
        std::unique_ptr<DeletionBar> bar = c.make(rig);
        ASSERT_TRUE(c.start(rig.model.cleanup()));
        rig.settle();
        json::Json answer = test::engineLine(c.command + ".json");
        answer["results"]["items"] = items;
        rig.engine.answer(rig.engine.last(c.command), answer);
        rig.settle();
        ASSERT_EQ(bar->stage(), DeletionStage::outcome);
        EXPECT_TRUE(bar->outcome()->title()->text().endsWith(QStringLiteral("skipped 2")))
            << bar->outcome()->title()->text().toStdString();
        EXPECT_EQ(bar->outcome()->note()->text(),
                  QStringLiteral("Kept 1 item, because it changed since the scan. Partly deleted 1 folder, because "
                                 "new files appeared in it after the scan. Scan again to see what is there now."));
        EXPECT_FALSE(bar->outcome()->note()->isHidden());
    }
}
