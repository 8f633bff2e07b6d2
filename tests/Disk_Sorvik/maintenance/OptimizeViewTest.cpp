// The Optimize page offscreen over the scripted store: the cards for each shape of checkup, a fix run
// from the ticks through the bar and its confirmation to the receipt, the receipt's texts, the tools
// with and without the helper, and when the page refreshes the store.

#include "tests/Disk_Sorvik/maintenance/OptimizeRig.h"
#include "tests/support/OpenAlert.h"

#include "Disk_Sorvik/maintenance/AdminCommandButton.h"
#include "Disk_Sorvik/maintenance/Capsule.h"
#include "Disk_Sorvik/maintenance/CheckGroupCard.h"
#include "Disk_Sorvik/maintenance/CheckRow.h"
#include "Disk_Sorvik/maintenance/CheckupSummaryCard.h"
#include "Disk_Sorvik/maintenance/FineCard.h"
#include "Disk_Sorvik/maintenance/FixBar.h"
#include "Disk_Sorvik/maintenance/FreeSpaceCard.h"
#include "Disk_Sorvik/maintenance/ReceiptView.h"
#include "Disk_Sorvik/maintenance/StateSymbol.h"
#include "Disk_Sorvik/maintenance/ToolChip.h"
#include "Disk_Sorvik/maintenance/ToolInfo.h"
#include "Disk_Sorvik/maintenance/ToolTile.h"
#include "Disk_Sorvik/maintenance/ToolsCard.h"
#include "SorvikKit/maintenance/FixSummary.h"
#include "SorvikUI/appearance/AppLook.h"
#include "SorvikUI/controls/CopyButton.h"
#include "SorvikUI/controls/ThemedLabel.h"
#include "SorvikUI/states/EngineStoppedView.h"
#include "SorvikUI/states/MessageView.h"
#include "SorvikUI/theme/LookOptions.h"
#include "platform/DesktopAppearance.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace sorvik;
using namespace std::chrono_literals;
using Strings = std::vector<std::string>;
using IdSet = std::set<std::string>;

namespace {

// Keeps the order in which the card shows its rows, so comparing with a list checks the order as
// well as the membership.
std::vector<std::string> rowIds(const CheckGroupCard *card)
{
    std::vector<std::string> ids;
    for (const CheckRow *row : card->rows())
        ids.push_back(row->item().id);
    return ids;
}

// Gives an empty text both for a row without an action and for an action that is not a button,
// since qobject_cast accepts null.
QString actionText(const CheckRow *row)
{
    const auto *button = qobject_cast<const QAbstractButton *>(row->actionWidget());
    return button ? button->text() : QString();
}

using test::alertButton;
using test::openAlert;

} // namespace

// ---- the cards ---------------------------------------------------------------------------------

TEST(OptimizeView, BeforeTheFirstCheckupOnlyTheSummaryAndToolsShow)
{
    // The page is shown without answering its first request, so the summary has to say what is
    // going on before it has any data.
    test::OptimizeRig rig;
    OptimizeView &view = rig.show();
    EXPECT_EQ(view.summary()->state(), CheckupSummaryCard::State::checking);
    EXPECT_EQ(view.summary()->title(), QStringLiteral("Checking this computer…"));
    EXPECT_EQ(view.summary()->detail(), QStringLiteral("Reads only. Deletes nothing."));
    // Answers the task list and leaves the checkup open. The tools need the list alone; the four
    // other cards depend on checks and have to stay hidden. isVisibleTo() asks about the card
    // within the page, whatever the state of the window.
    rig.answerLoad();
    EXPECT_FALSE(view.worthFixing()->isVisibleTo(&view));
    EXPECT_FALSE(view.goodToKnow()->isVisibleTo(&view));
    EXPECT_FALSE(view.fine()->isVisibleTo(&view));
    EXPECT_FALSE(view.freeSpace()->isVisibleTo(&view));
    EXPECT_TRUE(view.tools()->isVisibleTo(&view));
}

TEST(OptimizeView, CardsForEachShapeOfCheckup)
{
    struct Case
    {
        const char *what;
        json::Json checkup;
        QString title;
        Strings worth;
        Strings good;
        QStringList fineCells;
        // False when free space is itself worth fixing: the check then has a row, and a card would
        // say the same thing twice.
        bool freeSpaceCard;
    };
    // The fixture has five checks: two worth fixing, one good to know and two fine. The other
    // cases move checks between these groups. With everything fine there are four cells for five
    // checks, because free space is shown by its own card. In the last case free space goes up and
    // the resolver cache goes down, which leaves two rows and three cells.
    const Case cases[] = {
        { "all fine",
          test::checkupWith({ { "free-space", "fine" }, { "thumbnails", "fine" }, { "dns", "fine" } }),
          QStringLiteral("Your computer is in good shape"),
          {},
          {},
          { QStringLiteral("4,210 thumbnails of files that no longer exist"),
            QStringLiteral("The resolver cache holds 1,930 entries"),
            QStringLiteral("2.1 GB of 16 GB in use by caches"),
            QStringLiteral("File index: updatedb is not installed") },
          true },
        { "some worth fixing",
          test::engineLine("optimize-check.json"),
          QStringLiteral("2 things worth fixing"),
          { "thumbnails", "dns" },
          { "free-space" },
          { QStringLiteral("2.1 GB of 16 GB in use by caches"),
            QStringLiteral("File index: updatedb is not installed") },
          true },
        { "free space low",
          test::checkupWith({ { "free-space", "worth_fixing" }, { "dns", "fine" } }),
          QStringLiteral("2 things worth fixing"),
          { "free-space", "thumbnails" },
          {},
          { QStringLiteral("The resolver cache holds 1,930 entries"),
            QStringLiteral("2.1 GB of 16 GB in use by caches"),
            QStringLiteral("File index: updatedb is not installed") },
          false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A new rig for each case, so no selection, receipt or earlier checkup is carried over.
        test::OptimizeRig rig;
        OptimizeView &view = rig.showChecked(c.checkup);
        EXPECT_EQ(view.summary()->state(), CheckupSummaryCard::State::checked);
        EXPECT_EQ(view.summary()->title(), c.title);
        // Moving checks between groups does not change their number, so the text starts the same
        // in the three cases. What follows the dot is left open.
        EXPECT_TRUE(view.summary()->detail().startsWith(QStringLiteral("5 checks · ")))
            << view.summary()->detail().toStdString();
        // An empty group hides its card, rather than showing a heading with nothing below it.
        EXPECT_EQ(view.worthFixing()->isVisibleTo(&view), !c.worth.empty());
        EXPECT_EQ(rowIds(view.worthFixing()), c.worth);
        EXPECT_EQ(view.goodToKnow()->isVisibleTo(&view), !c.good.empty());
        EXPECT_EQ(rowIds(view.goodToKnow()), c.good);
        EXPECT_EQ(view.fine()->cellTexts(), c.fineCells);
        EXPECT_EQ(view.freeSpace()->isVisibleTo(&view), c.freeSpaceCard);
        if (c.freeSpaceCard) {
            EXPECT_EQ(view.freeSpace()->evidence()->text(), QStringLiteral("31.2 GB free of 250 GB"));
            EXPECT_EQ(view.freeSpace()->bytes()->text(), QStringLiteral("2.15 GB"));
            EXPECT_TRUE(view.freeSpace()->reviewButton()->isVisibleTo(&view));
        }
    }
}

TEST(OptimizeView, CheckRowsOfferWhatSuitsEachCheck)
{
    test::OptimizeRig rig;
    OptimizeView &view = rig.showChecked();
    const CheckRow *thumbnails = view.worthFixing()->row("thumbnails");
    // The tick is tested for null as well as the row, since rows without one exist and the next
    // lines use it.
    ASSERT_TRUE(thumbnails && thumbnails->tick());
    EXPECT_TRUE(thumbnails->tick()->isChecked()) << "the engine ticks it";
    EXPECT_EQ(thumbnails->tick()->accessibleName(), QStringLiteral("Fix Old thumbnails"));
    EXPECT_EQ(thumbnails->state(), RunState::ready);
    EXPECT_EQ(thumbnails->amountChip()->text(), QStringLiteral("182 MB"));

    const CheckRow *dns = view.worthFixing()->row("dns");
    EXPECT_EQ(dns->tick(), nullptr) << "an administrator fix is not ticked";
    EXPECT_EQ(actionText(dns), QStringLiteral("Turn On…"));

    const CheckRow *freeSpace = view.goodToKnow()->row("free-space");
    // Free space offers a way to the page that can clean it, not a repair of its own, so there is
    // nothing to tick.
    EXPECT_EQ(freeSpace->tick(), nullptr);
    EXPECT_EQ(freeSpace->safeChip()->text(), QStringLiteral("2.15 GB safe to clean"));
    EXPECT_EQ(freeSpace->amountChip()->text(), QStringLiteral("12%"));
    EXPECT_EQ(actionText(freeSpace), QStringLiteral("Review in Overview"));

    // The helper cannot be used here: the row copies the command for a terminal.
    rig.helper.currentStatus = HelperStatus::unsupported;
    // The store has to be told to read the helper's status again; changing the value in the fake
    // helper alone reaches no row.
    rig.store.refreshHelperStatus();
    // The action is fetched again from the same row, because the change of status puts another
    // kind of button there. A pointer taken earlier would be the old one.
    auto *copy = qobject_cast<AdminCommandButton *>(dns->actionWidget());
    ASSERT_TRUE(copy);
    QTest::mouseClick(copy, Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("sudo /usr/libexec/disk-sorvik/sorvik maintain dns"));
    EXPECT_EQ(copy->text(), QStringLiteral("Copied"));
    // The button goes back to its usual text after a while, so the test keeps the event loop
    // running until it does, for ten seconds at the most.
    EXPECT_TRUE(QTest::qWaitFor([&] { return copy->text() == QStringLiteral("Copy Command"); }, 10'000));

    // While another job runs, the row's own actions wait; going elsewhere does not.
    rig.helper.currentStatus = HelperStatus::enabled;
    // Puts the helper's own button back, so that what disables it below is the job and not the
    // missing helper.
    rig.store.refreshHelperStatus();
    ASSERT_TRUE(rig.jobs.tryStart(JobCenter::Job::Scan));
    EXPECT_FALSE(thumbnails->tick()->isEnabled());
    EXPECT_FALSE(dns->actionWidget()->isEnabled());
    // Going to another page needs no turn in the job centre, so this button keeps working beside a
    // scan.
    EXPECT_TRUE(freeSpace->actionWidget()->isEnabled());
    rig.jobs.finish(JobCenter::Job::Scan);

    QTest::mouseClick(qobject_cast<QAbstractButton *>(freeSpace->actionWidget()), Qt::LeftButton);
    EXPECT_EQ(rig.navigation.selection(), SidebarItem::overview);
    // The page change carries a request with it: the overview is to open its cleaning step.
    EXPECT_TRUE(rig.navigation.pendingClean());
}

TEST(OptimizeView, FreeSpaceCardSaysWhyItShowsNoSafeTotal)
{
    // The two requests of a load are answered separately here, because the task list has to
    // succeed while the findings fail. The card must then admit that it could not read the total
    // instead of showing a zero.
    test::OptimizeRig rig;
    OptimizeView &view = rig.show();
    rig.run();
    rig.engine.answer(rig.engine.last("maintain"), test::engineLine("maintain.json"));
    rig.run();
    rig.engine.finish(rig.engine.last("findings"), "failed");
    rig.answerCheck();
    EXPECT_EQ(view.freeSpace()->sentence()->text(), QStringLiteral("Couldn’t read what is safe to clean."));
    EXPECT_FALSE(view.freeSpace()->bytes()->isVisibleTo(&view));

    rig.store.load();
    // From here the store has read an empty total, and the sentence depends on the scan: without a
    // report the card asks for one, and with the saved report loaded just below it says that there
    // is nothing to clean.
    rig.answerLoad(0, 0);
    EXPECT_EQ(view.freeSpace()->sentence()->text(), QStringLiteral("Scan to see what is safe to clean."));
    rig.engine.script("report", test::engineLine("report.json"));
    rig.scan.loadSaved();
    rig.run();
    EXPECT_EQ(view.freeSpace()->sentence()->text(), QStringLiteral("Nothing safe to clean."));
    // Checks the singular and the thousands separator, which the fixture's numbers do not reach.
    EXPECT_EQ(FreeSpaceCard::safeLine(1), QStringLiteral("safe to clean, 1 item"));
    EXPECT_EQ(FreeSpaceCard::safeLine(1024), QStringLiteral("safe to clean, 1,024 items"));
}

// ---- a fix run from the page -------------------------------------------------------------------

TEST(OptimizeView, TheFixBarSlidesAndADoneCheckBouncesOnlyWhenTheDesktopAllowsMotion)
{
    // AppLook is given a reference to the desktop's settings, so they are declared first and
    // outlive it.
    platform::DesktopAppearance desktop;
    AppLook look(desktop);
    for (const bool reduce : { false, true }) {
        SCOPED_TRACE(reduce ? "reduce motion" : "motion");
        desktop.setReducedMotion(reduce);
        // The widgets read the setting from LookOptions. If the change did not arrive there, both
        // rounds would test the same thing.
        ASSERT_EQ(LookOptions::reduceMotion(), reduce);
        test::OptimizeRig rig;
        OptimizeView &view = rig.showChecked();
        EXPECT_TRUE(view.showsBar()) << "the engine's tick brings the bar";
        // Read before more events are handled, so a slide that has just begun cannot have ended.
        // With reduced motion the bar is in place at once, which makes the two values equal.
        EXPECT_EQ(view.barSettled(), reduce) << "it slides in only with motion";

        StateSymbol check(RunState::running);
        check.show();
        check.setState(RunState::done);
        // The bounce belongs to the step from running to done; setting "done" a second time must
        // neither begin one nor cut it short.
        EXPECT_EQ(check.isBouncing(), !reduce);
        check.setState(RunState::done);
        EXPECT_EQ(check.isBouncing(), !reduce) << "the same state again starts nothing new";
    }
    // LookOptions is shared by the whole program, so motion is switched on again for the tests
    // that come after.
    desktop.setReducedMotion(false);
}

// The bar slides up from the bottom edge as it fades in, and back down as it fades out; the dock keeps
// the bar's height meanwhile. A run's receipt scrolls the page back to the summary card. With reduced
// motion, all of it happens at once.
TEST(OptimizeView, TheFixBarSlidesUpAndFadesAndTheReceiptIsScrolledToOnlyWithMotion)
{
    platform::DesktopAppearance desktop;
    AppLook look(desktop);
    for (const bool reduce : { false, true }) {
        SCOPED_TRACE(reduce ? "reduce motion" : "motion");
        desktop.setReducedMotion(reduce);
        test::OptimizeRig rig;
        OptimizeView &view = rig.showChecked();
        // A low window makes the page longer than its viewport. Without that the scroll bar has no
        // range and the receipt would have nothing to scroll back from.
        view.resize(900, 420);
        FixBar *bar = view.bar();
        QWidget *dock = bar->parentWidget();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.barSettled(); }, 10'000));
        // The place of the settled bar inside its dock and the full height of the dock are
        // measured once, before anything moves. The later positions are compared with these.
        const int home = dock->layout()->contentsRect().top();
        const int height = dock->height();
        ASSERT_GT(height, 0);
        EXPECT_EQ(bar->y(), home);
        EXPECT_EQ(bar->graphicsEffect(), nullptr) << "a settled bar is drawn as it is";

        QCheckBox *tick = view.worthFixing()->row("thumbnails")->tick();
        tick->click(); // nothing selected: the bar leaves
        EXPECT_FALSE(view.showsBar());
        // With motion the bar is wanted no longer but still on its way out, so showsBar() and
        // barSettled() answer different questions.
        EXPECT_EQ(view.barSettled(), reduce);
        if (!reduce) {
            EXPECT_EQ(dock->height(), height) << "the dock keeps its height while the bar leaves";
            ASSERT_TRUE(QTest::qWaitFor([&] { return view.barSettled(); }, 10'000));
        }
        // Waited for with reduced motion too, because the layout may give the dock its new height
        // only when events are handled.
        EXPECT_TRUE(QTest::qWaitFor([&] { return dock->height() == 0; }, 10'000)) << "the dock is gone";

        tick->click(); // the bar enters
        EXPECT_EQ(view.barSettled(), reduce);
        if (!reduce) {
            // The opacity effect exists just while the bar moves. Drawing a settled bar through
            // one would cost an extra pass and can blur its text.
            const auto *fade = qobject_cast<QGraphicsOpacityEffect *>(bar->graphicsEffect());
            ASSERT_TRUE(fade);
            // The bounds are loose on purpose of a few early frames: less than half visible, and
            // at least half its height below its place.
            EXPECT_LT(fade->opacity(), 0.5) << "it starts faded";
            EXPECT_GE(bar->y(), home + height / 2) << "and below its place";
            EXPECT_EQ(dock->height(), height) << "the dock has the bar's height from the start";
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.barSettled() && dock->height() == height; }, 10'000));
        EXPECT_EQ(bar->y(), home);
        EXPECT_EQ(bar->graphicsEffect(), nullptr);

        // A run's receipt, with the page scrolled down.
        QScrollBar *scrollBar = view.scrollArea()->verticalScrollBar();
        // The next step moves to the very end, which would be the top as well if the page fitted.
        ASSERT_GT(scrollBar->maximum(), 0);
        scrollBar->setValue(scrollBar->maximum());
        std::optional<std::pair<int, bool>> atReceipt; // the scroll position and whether it moves still
        // Qt calls the slots of a signal in the order they were connected. The page was made
        // first, so if it listens to the same signal it has already begun its scroll when this one
        // looks.
        const auto watch = QObject::connect(&rig.store, &MaintenanceStore::changed, &view, [&] {
            // Keeps the first notice that comes with a receipt. Later ones arrive after the scroll
            // has moved on and would hide how it began.
            if (rig.store.receipt() && !atReceipt)
                atReceipt = std::pair(scrollBar->value(), !view.scrollSettled());
        });
        rig.store.fix({ "thumbnails" });
        rig.run();
        rig.engine.answer(rig.engine.last("optimize"), test::engineLine("optimize.json"));
        // After a run the store reads the task list and runs a checkup again; both requests are
        // answered so that the page comes to rest.
        rig.answerLoad();
        rig.answerCheck();
        ASSERT_TRUE(atReceipt);
        EXPECT_EQ(atReceipt->second, !reduce) << "the scroll is animated only with motion";
        // With motion the position is still away from the top at that first moment; with reduced
        // motion it is there already.
        EXPECT_EQ(atReceipt->first == scrollBar->minimum(), reduce);
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.scrollSettled(); }, 10'000));
        EXPECT_EQ(scrollBar->value(), scrollBar->minimum()) << "the summary card is at the top";
        // The lambda refers to variables of this round of the loop. The rig is destroyed after
        // them, so a late notice would otherwise write into a variable that is gone.
        QObject::disconnect(watch);
    }
    desktop.setReducedMotion(false);
}

TEST(OptimizeView, TicksThenTheBarThenTheConfirmationThenTheRun)
{
    test::OptimizeRig rig;
    OptimizeView &view = rig.showChecked();
    FixBar *bar = view.bar();
    EXPECT_TRUE(view.showsBar()) << "the engine's tick shows the bar";
    EXPECT_EQ(bar->countLabel()->text(), QStringLiteral("1 selected"));
    EXPECT_EQ(bar->namesLabel()->text(), QStringLiteral("Old thumbnails"));
    EXPECT_EQ(bar->fixButton()->text(), QStringLiteral("Fix"));

    // The fonts task interrupts something, so fixing it asks first.
    ToolTile *fonts = view.tools()->tile("fonts");
    ASSERT_TRUE(fonts && fonts->tick());
    QTest::mouseClick(fonts->tick(), Qt::LeftButton);
    // The store keeps a sorted set, where "fonts" comes first. The bar names the same two in
    // another order, with the check from the page before the tool.
    EXPECT_EQ(rig.store.selection(), (IdSet { "fonts", "thumbnails" }));
    EXPECT_EQ(bar->countLabel()->text(), QStringLiteral("2 selected"));
    EXPECT_EQ(bar->namesLabel()->text(), QStringLiteral("Old thumbnails, Font caches"));
    EXPECT_EQ(bar->fixButton()->text(), QStringLiteral("Fix 2"));

    QTest::mouseClick(bar->fixButton(), Qt::LeftButton);
    QMessageBox *alert = nullptr;
    // The alert appears through the event loop, so it is waited for rather than expected right
    // after the click.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (alert = openAlert()) != nullptr; }, 10'000));
    EXPECT_EQ(alert->text(), QStringLiteral("Fix 2 things?"));
    // Just the task that interrupts something is explained. The thumbnails are counted in the
    // title but need no warning.
    EXPECT_EQ(alert->informativeText(), QStringLiteral("Font caches: Apps that are starting."));
    QTest::mouseClick(alertButton(alert, QStringLiteral("Cancel")), Qt::LeftButton);
    rig.run();
    // The one request counted is the checkup, which uses the same "optimize" command as a run.
    EXPECT_EQ(rig.engine.count("optimize"), 1u) << "Cancel fixes nothing";

    QTest::mouseClick(bar->fixButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return (alert = openAlert()) != nullptr; }, 10'000));
    QTest::mouseClick(alertButton(alert, QStringLiteral("Fix 2")), Qt::LeftButton);
    rig.run();
    // The request is kept because progress and the final answer have to go to this run, and the
    // checkup afterwards uses the same command.
    const auto request = rig.engine.last("optimize");
    EXPECT_EQ(request.args, (Strings { "optimize", "thumbnails", "fonts", "--progress" }));
    EXPECT_EQ(view.summary()->title(), QStringLiteral("Fixing 2 things…"));
    EXPECT_EQ(view.summary()->detail(), QStringLiteral("Starting…"));
    EXPECT_EQ(bar->progressLabel()->text(), QStringLiteral("Starting…"));
    EXPECT_TRUE(bar->stopButton()->isVisibleTo(bar));
    // The run has started but no task was named yet, so a chosen tool says that it waits instead
    // of claiming to run.
    EXPECT_EQ(fonts->chip()->status().text, QStringLiteral("Waiting"));

    rig.engine.progress(request, { { "phase", "maintaining" }, { "task", "thumbnails" } });
    rig.run();
    // The engine names just the task. Its place, 1 of 2, comes from the order in which the tasks
    // were asked for.
    EXPECT_EQ(view.summary()->detail(), QStringLiteral("1 of 2 · Old thumbnails"));
    EXPECT_EQ(bar->progressLabel()->text(), QStringLiteral("Fixing 1 of 2"));
    EXPECT_EQ(bar->runningLabel()->text(), QStringLiteral("Old thumbnails"));
    EXPECT_EQ(view.worthFixing()->row("thumbnails")->state(), RunState::running);
    EXPECT_EQ(view.worthFixing()->row("thumbnails")->detail()->text(), QStringLiteral("Running…"));

    rig.engine.progress(request, { { "phase", "maintaining" }, { "task", "fonts" } });
    rig.run();
    // When the engine names the next task, the one before it has ended, but its result comes with
    // the final answer. The row therefore says that it finished without saying how.
    EXPECT_EQ(view.worthFixing()->row("thumbnails")->detail()->text(),
              QStringLiteral("Finished; the results come with the others"));
    EXPECT_EQ(fonts->chip()->status(), (ToolChip::Status { QStringLiteral("Running…"), ChipTone::neutral, true }));

    QTest::mouseClick(bar->stopButton(), Qt::LeftButton);
    rig.run();
    // Read anew from the engine, since the request kept above is a copy made before Stop was
    // pressed.
    EXPECT_TRUE(rig.engine.last("optimize").cancelled);
    // A cancelled run still brings results for what it had done, so the page has to show a receipt
    // and not a failure.
    rig.engine.answer(request, test::with(test::engineLine("optimize.json"), "/status", "cancelled"));
    rig.answerLoad();
    rig.answerCheck();
    EXPECT_EQ(view.summary()->state(), CheckupSummaryCard::State::receipt);
    ASSERT_TRUE(view.summary()->receipt());
    // The state now comes from the receipt, which reports the thumbnails as done.
    EXPECT_EQ(view.worthFixing()->row("thumbnails")->state(), RunState::done);
    EXPECT_TRUE(rig.jobs.isIdle());

    QTest::mouseClick(view.summary()->receipt()->doneButton(), Qt::LeftButton);
    rig.run();
    EXPECT_EQ(view.summary()->state(), CheckupSummaryCard::State::checked);
}

TEST(OptimizeView, EveryToggleOfATickChangesWhatGetsFixed)
{
    test::OptimizeRig rig;
    OptimizeView &view = rig.showChecked();
    QCheckBox *thumbnails = view.worthFixing()->row("thumbnails")->tick();
    QCheckBox *fonts = view.tools()->tile("fonts")->tick();
    ASSERT_TRUE(thumbnails && fonts);
    // The starting point matters for the result: each box is toggled once, so the thumbnails go
    // out and the fonts come in.
    ASSERT_EQ(rig.store.selection(), (IdSet { "thumbnails" }));

    // A screen reader toggles without a click; the keyboard's Space clicks.
    for (QCheckBox *box : { thumbnails, fonts }) {
        // The toggle action changes the box without a click. A page that listened to clicks alone
        // would show the new tick but fix the old selection.
        QAccessibleInterface *tick = QAccessible::queryAccessibleInterface(box);
        ASSERT_NE(tick, nullptr);
        tick->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    }
    EXPECT_EQ(rig.store.selection(), (IdSet { "fonts" }));
    EXPECT_FALSE(thumbnails->isChecked());
    fonts->setFocus();
    // The second way, over the keyboard, has to undo what the first one did, in the store as well
    // as in the box.
    QTest::keyClick(fonts, Qt::Key_Space);
    EXPECT_TRUE(rig.store.selection().empty());
    EXPECT_FALSE(fonts->isChecked());
}

TEST(OptimizeView, OneCheckFixesWithoutAskingAndAFailedRunSaysWhy)
{
    test::OptimizeRig rig;
    OptimizeView &view = rig.showChecked();
    // The thumbnails are the only tick and interrupt nothing, so the press starts the run
    // directly, without the question that the font caches bring up.
    QTest::mouseClick(view.bar()->fixButton(), Qt::LeftButton);
    rig.run();
    EXPECT_EQ(openAlert(), nullptr);
    rig.engine.finish(rig.engine.last("optimize"), "failed", "The thumbnail folder is not ours.");
    // The list and the checkup are read again after a failed run too. The failure has to stay on
    // the summary although a good checkup has arrived since.
    rig.answerLoad();
    rig.answerCheck();
    EXPECT_EQ(view.summary()->state(), CheckupSummaryCard::State::fixFailed);
    EXPECT_EQ(view.summary()->title(), QStringLiteral("The fixes didn’t run"));
    EXPECT_EQ(view.summary()->detail(), QStringLiteral("The thumbnail folder is not ours."));
    QTest::mouseClick(view.summary()->doneButton(), Qt::LeftButton);
    rig.run();
    EXPECT_EQ(view.summary()->state(), CheckupSummaryCard::State::checked);
    // Putting the failure away starts another checkup; "Check Again" is disabled meanwhile, so
    // that a second one cannot be asked for on top.
    EXPECT_TRUE(rig.store.isChecking());
    EXPECT_FALSE(view.summary()->checkAgainButton()->isEnabled());
}

// ---- the receipt -------------------------------------------------------------------------------

TEST(OptimizeView, ReceiptTexts)
{
    test::OptimizeRig rig;
    // The receipts below are made by hand, but their rows take titles and the history line from
    // the store, which therefore needs its data first.
    rig.showChecked();
    // Replaces three fields in the fixture's results and decodes them as an engine answer would be
    // decoded. A missing list and an unknown result thus pass through the real decoder.
    const auto receiptOf = [](json::Json fixes, std::uint64_t freed, json::Json restart = json::Json::array()) {
        auto results = test::engineResults("optimize.json");
        results["fixes"] = std::move(fixes);
        results["freed_bytes"] = freed;
        results["restart"] = std::move(restart);
        return json::decode<OptimizeResult>(results);
    };
    struct Case
    {
        const char *what;
        OptimizeResult receipt;
        QString title;
        QString subtitle;
        RunState symbol;
        QStringList rows;
        Strings retry;
    };
    // In the third case "exploded" is not a known result and counts as failed, which gives one
    // fixed and two failed, and both failed ids are offered again. No title is known for
    // "mystery", so its id is shown. The detail gets a capital letter, and the fonts, being on the
    // restart list, are done but not finished. One failure is enough for the failed symbol.
    const Case cases[] = {
        { "two that worked",
          receiptOf(test::engineResults("optimize.json")["fixes"], 182'000'000),
          QStringLiteral("All 2 fixes worked"),
          QStringLiteral("182 MB freed · just now"),
          RunState::done,
          { QStringLiteral("Old thumbnails: Done · 4,210 → 0"), QStringLiteral("DNS cache: Done · Flushed") },
          {} },
        { "no fix list",
          receiptOf(json::Json(), 0),
          QStringLiteral("Nothing needed fixing"),
          QStringLiteral("just now"),
          RunState::noChange,
          {},
          {} },
        { "one failed, one unknown result",
          receiptOf({ { { "id", "thumbnails" }, { "result", "failed" }, { "detail", "some previews are in use" } },
                      { { "id", "mystery" }, { "result", "exploded" } },
                      { { "id", "fonts" }, { "result", "done" } } },
                    1'048'576, { "fonts" }),
          QStringLiteral("1 fixed, 2 failed"),
          QStringLiteral("1 MB freed · just now"),
          RunState::failed,
          { QStringLiteral("Old thumbnails: Failed · Some previews are in use"), QStringLiteral("mystery: Failed"),
            QStringLiteral("Font caches: Done, finishes when you restart") },
          { "thumbnails", "mystery" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ReceiptView view(c.receipt, rig.store);
        // The list of fixes is optional in an answer; a missing one is read as empty and gives the
        // title for nothing to do.
        EXPECT_EQ(QString::fromStdString(FixSummary::of(c.receipt.fixes.value_or(std::vector<FixOutcome> {}))),
                  c.title);
        EXPECT_EQ(ReceiptView::subtitle(c.receipt), c.subtitle);
        EXPECT_EQ(ReceiptView::overallState(c.receipt), c.symbol);
        EXPECT_EQ(view.rowTexts(), c.rows);
        // The button exists just where there is something to run again, so its presence has to
        // match the list of failed ids.
        EXPECT_EQ(view.tryAgainButton() != nullptr, !c.retry.empty());
        EXPECT_EQ(ReceiptView::failedIds(c.receipt), c.retry);
        // The start date is left open. The totals come from the store's history and so are the
        // same for the three receipts.
        EXPECT_TRUE(view.history()->text().startsWith(QStringLiteral("Since ")));
        EXPECT_TRUE(view.history()->text().endsWith(QStringLiteral(": 2.34 GB freed · 7 fixes")));
    }

    // "Try Again" runs the failed fixes only, and waits while another job runs.
    ReceiptView failed(cases[2].receipt, rig.store);
    ASSERT_TRUE(rig.jobs.tryStart(JobCenter::Job::Scan));
    // This view stands alone, without a page that would pass on the store's changes, so it is told
    // to read the job centre again.
    failed.refresh();
    EXPECT_FALSE(failed.tryAgainButton()->isEnabled());
    rig.jobs.finish(JobCenter::Job::Scan);
    failed.refresh();
    QTest::mouseClick(failed.tryAgainButton(), Qt::LeftButton);
    rig.run();
    // Both failed ids go out in the receipt's order. The fonts worked and must not run twice.
    EXPECT_EQ(rig.engine.last("optimize").args, (Strings { "optimize", "thumbnails", "mystery", "--progress" }));
}

// ---- the tools ---------------------------------------------------------------------------------

TEST(OptimizeView, ToolTilesWithAndWithoutTheHelper)
{
    test::OptimizeRig rig;
    OptimizeView &view = rig.showChecked();
    ToolsCard *tools = view.tools();
    ToolTile *dns = tools->tile("dns");
    ASSERT_TRUE(dns);
    EXPECT_EQ(dns->name(), QStringLiteral("DNS cache"));
    // An administrator task runs alone through the helper and cannot join a run of ticked tasks,
    // so its tile has a button in place of a box.
    EXPECT_EQ(dns->tick(), nullptr);
    ASSERT_TRUE(dns->runButton());
    EXPECT_TRUE(dns->runButton()->isVisibleTo(dns));
    EXPECT_FALSE(dns->copyButton()->isVisibleTo(dns));
    // The name shown need not resemble the id: this one comes out as the file index.
    EXPECT_EQ(tools->tile("spotlight")->name(), QStringLiteral("File index"));
    EXPECT_EQ(tools->tile("thumbnails")->name(), QStringLiteral("Remove stale thumbnails")) << "the engine's title";
    EXPECT_EQ(tools->tile("icon-cache")->chip()->status().text, QStringLiteral("Not run"));
    EXPECT_EQ(tools->tile("thumbnails")->chip()->status().tone, ChipTone::neutral);
    // A run that found nothing to do is neutral, not a success or a warning. The time that follows
    // the words is left open.
    EXPECT_TRUE(tools->tile("thumbnails")->chip()->status().text.startsWith(QStringLiteral("No change ")));
    EXPECT_EQ(dns->chip()->status().tone, ChipTone::warn) << "done more than 30 days ago";

    QTest::mouseClick(dns->runButton(), Qt::LeftButton);
    // The run goes to the helper and not to the engine, so it is looked for in the helper's
    // record.
    ASSERT_EQ(rig.helper.runs.size(), 1u);
    EXPECT_EQ(rig.helper.runs.front().first.id, "dns");
    EXPECT_EQ(dns->chip()->status().text, QStringLiteral("Running…"));
    EXPECT_FALSE(dns->runButton()->isEnabled()) << "its own run holds the job centre";
    rig.helper.answerRun(HelperRunResult::failed(HelperRunError::of(HelperRunError::Kind::notAuthorized)));
    rig.run();
    // Refusing the password means that nothing was started. The tile says so, instead of reporting
    // a task that failed.
    EXPECT_EQ(dns->chip()->status(), (ToolChip::Status { QStringLiteral("Didn’t run"), ChipTone::bad, false }));

    rig.helper.currentStatus = HelperStatus::unsupported;
    rig.store.refreshHelperStatus();
    // The tile changes from one button to the other with the helper's status, so exactly one of
    // them can be seen.
    EXPECT_FALSE(dns->runButton()->isVisibleTo(dns));
    ASSERT_TRUE(dns->copyButton()->isVisibleTo(dns));
    EXPECT_EQ(dns->copyButton()->value(), QStringLiteral("sudo /usr/libexec/disk-sorvik/sorvik maintain dns"));

    // Select All ticks every task that can join a run, and its second press unticks them.
    rig.store.setSelected("thumbnails", false);
    // The thumbnails were unticked first, so that the button begins with an empty selection and
    // its first press selects.
    QPushButton *all = tools->selectAllButton();
    EXPECT_EQ(all->text(), QStringLiteral("Select All"));
    QTest::mouseClick(all, Qt::LeftButton);
    // The DNS cache is left out, since it cannot join a run. The button counts the selection as
    // complete without it and offers to clear it.
    EXPECT_EQ(rig.store.selection(), (IdSet { "fonts", "icon-cache", "spotlight", "thumbnails" }));
    EXPECT_EQ(all->text(), QStringLiteral("Deselect All"));
    QTest::mouseClick(all, Qt::LeftButton);
    EXPECT_TRUE(rig.store.selection().empty());
}

// A task whose tool is not installed says so and offers no run (which would ask for a password in
// vain); a run that changed nothing says why.
TEST(OptimizeView, ATileSaysWhyItsTaskCannotRunOrChangedNothing)
{
    test::OptimizeRig rig;
    // Changed before the page is shown, since showChecked() answers its first request with this
    // list. Entry 0 is the DNS task.
    rig.taskList = test::with(rig.taskList, "/results/tasks/0/missing_tools", json::Json::array({ "resolvectl" }));
    OptimizeView &view = rig.showChecked();
    // Treats a note that is hidden like one that does not exist, so an old text left in a hidden
    // label does not count.
    const auto note = [](ToolTile *tile) {
        const auto *label = tile->findChild<QLabel *>(QStringLiteral("optimize.tool.note"));
        return label && label->isVisibleTo(tile) ? label->text().toStdString() : std::string();
    };
    ToolTile *dns = view.tools()->tile("dns");
    EXPECT_EQ(note(dns), "resolvectl is not installed, so this task can’t run.");
    EXPECT_FALSE(dns->runButton()->isEnabled());

    // Installed meanwhile; the run then changes nothing, and the tile says why.
    rig.taskList = test::engineLine("maintain.json");
    // The tile fetched above is used further on: a new list has to update the tile that is there,
    // which then loses its note and can run.
    rig.store.load();
    rig.answerLoad();
    ASSERT_TRUE(dns->runButton()->isEnabled());
    QTest::mouseClick(dns->runButton(), Qt::LeftButton);
    ASSERT_EQ(rig.helper.runs.size(), 1u);
    // Puts an unchanged result in the place of the first task's. The reason is a code, and the
    // sentence to show is in the detail.
    auto unchanged = test::engineLine("maintain-run.json");
    unchanged["results"]["tasks"][0] = { { "id", "dns" },
                                         { "result", "unchanged" },
                                         { "reason", "tool_missing" },
                                         { "detail", "resolvectl is not installed, so nothing was changed." } };
    // The helper passes the engine's answer on as text, so the document is written out before it
    // is handed over.
    rig.helper.answerRun(HelperRunResult::answered(unchanged.dump()));
    // A finished run makes the store read the task list again, and the note has to survive that
    // new list.
    rig.answerLoad();
    EXPECT_EQ(note(dns), "resolvectl is not installed, so nothing was changed.");
}

TEST(OptimizeView, HoveringATileShowsWhatTheTaskDoes)
{
    test::OptimizeRig rig;
    OptimizeView &view = rig.showChecked();
    const auto &tasks = rig.store.tasks();
    // Returns a copy of the task. The id has to be in the list, as the result of the search is
    // used without a test.
    const auto find = [&](const char *id) {
        return *std::find_if(tasks.begin(), tasks.end(), [&](const auto &t) { return t.id == id; });
    };
    // A line appears only if the task has something to say: this one needs a restart but no
    // password, and it has not run yet, so there is no line for a last run.
    EXPECT_EQ(ToolInfo::lines(find("icon-cache"), true),
              (QStringList { QStringLiteral("Apps show their right icons."),
                             QStringLiteral("The app menu and file manager windows."),
                             QStringLiteral("Finishes when you restart your computer.") }));
    const QStringList dns = ToolInfo::lines(find("dns"), true);
    ASSERT_EQ(dns.size(), 4);
    EXPECT_EQ(dns[0], QStringLiteral("Sites that moved load again."));
    EXPECT_EQ(dns[1], QStringLiteral("Name lookups for a moment."));
    EXPECT_EQ(dns[2], QStringLiteral("Asks for your password."));
    EXPECT_TRUE(dns[3].startsWith(QStringLiteral("Last run "))) << dns[3].toStdString();
    // The second argument tells whether the helper can be used. Without it the line about the
    // password gives way to the one about copying the command.
    EXPECT_EQ(ToolInfo::lines(find("dns"), false)[2], AdminCommandButton::helpText());

    ToolTile *tile = view.tools()->tile("icon-cache");
    QTest::mouseMove(tile);
    // Sent directly as well, so that the hover does not depend on the platform turning a pointer
    // move into an enter event.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), tile->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(tile, &enter);
    ASSERT_TRUE(view.tools()->info());
    // The tile's corner is converted into the coordinates of the panel's parent, because the two
    // widgets do not share one.
    EXPECT_LT(view.tools()->info()->geometry().top(), tile->mapTo(view.tools()->info()->parentWidget(), QPoint()).y())
        << "above the tile";
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(tile, &leave);
    // The panel need not go at the very moment the pointer leaves, so its end is waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.tools()->info() == nullptr; }, 10'000));
}

// ---- keeping the store fresh -------------------------------------------------------------------

TEST(OptimizeView, RefreshesWhenShownAndWhenTheLastCheckupIsStale)
{
    test::OptimizeRig rig;
    rig.showChecked();
    // The starting counts: one task list and one checkup. The steps below add to them, so their
    // order matters.
    EXPECT_EQ(rig.engine.count("maintain"), 1u);
    EXPECT_EQ(rig.engine.count("optimize"), 1u);

    // Shown again ten minutes later exactly: the task list only.
    rig.view->hide();
    rig.clock.advance(600s);
    rig.view->show();
    rig.answerLoad();
    // At exactly 600 seconds the checkup still counts as fresh; the limit has to be passed, not
    // reached.
    EXPECT_EQ(rig.engine.count("maintain"), 2u);
    EXPECT_EQ(rig.engine.count("optimize"), 1u);

    // A second later the checkup is due again.
    rig.view->hide();
    // Makes it 601 seconds since the checkup. The visit in between read the task list but did not
    // renew the checkup's age.
    rig.clock.advance(1s);
    rig.view->show();
    rig.answerLoad();
    EXPECT_EQ(rig.engine.count("optimize"), 2u);
    rig.answerCheck();

    // While a scan runs nothing is asked; its end starts the refresh.
    rig.view->hide();
    ASSERT_TRUE(rig.jobs.tryStart(JobCenter::Job::Scan));
    rig.clock.advance(1h);
    rig.view->show();
    rig.run();
    // An hour has passed and the page is visible, yet the count stays at three: a refresh must
    // wait for its turn in the job centre.
    EXPECT_EQ(rig.engine.count("maintain"), 3u);
    // The page is not shown again here. The end of the job alone has to start the refresh that was
    // held back.
    rig.jobs.finish(JobCenter::Job::Scan);
    rig.answerLoad();
    EXPECT_EQ(rig.engine.count("maintain"), 4u);
    EXPECT_EQ(rig.engine.count("optimize"), 3u);

    // Leaving the page stops its checkup, and the stopped checkup leaves no failure behind.
    rig.view->hide();
    rig.run();
    // Hiding the page asks the engine to stop; the checkup ends when the engine's answer arrives
    // in the next step.
    EXPECT_TRUE(rig.engine.last("optimize").cancelled);
    rig.engine.finish(rig.engine.last("optimize"), "cancelled");
    rig.run();
    // The engine ends the request with a status other than success, but the page asked for that
    // itself, so it must not come back as an error on the next visit.
    EXPECT_EQ(rig.store.checkupFailure(), std::nullopt);
    EXPECT_FALSE(rig.store.isChecking());
}

TEST(OptimizeView, AReceiptOnThePageIsNotReplacedByANewCheckup)
{
    test::OptimizeRig rig;
    rig.showChecked();
    rig.store.fix({ "thumbnails" });
    rig.run();
    rig.engine.answer(rig.engine.last("optimize"), test::engineLine("optimize.json"));
    rig.answerLoad();
    rig.answerCheck();
    // Counts runs and checkups together, since both use the same command. The comparison below is
    // made with the number reached here.
    const auto checks = rig.engine.count("optimize");
    rig.view->hide();
    // An hour is far beyond the ten minutes after which a checkup is due, so the receipt is the
    // one thing that holds it back.
    rig.clock.advance(1h);
    rig.view->show();
    rig.answerLoad();
    EXPECT_EQ(rig.engine.count("optimize"), checks);
    EXPECT_TRUE(rig.store.receipt());
}

// A fix that worked is no longer offered by the checkup after the run, and the engine's task list does
// not hold it: the receipt still names it by the title its check had, also on a page made afresh.
TEST(OptimizeView, TheReceiptNamesAFixByItsCheckAfterTheCheckupStopsOfferingIt)
{
    test::OptimizeRig rig;
    auto &tasks = rig.taskList["results"]["tasks"];
    // Takes the task out of the list before the page asks for it, so a title cannot come from
    // there. The one source left is the check as it was before the run.
    tasks.erase(std::remove_if(tasks.begin(), tasks.end(), [](const json::Json &t) { return t["id"] == "thumbnails"; }),
                tasks.end());
    rig.showChecked();
    rig.store.fix({ "thumbnails" });
    rig.run();
    rig.engine.answer(rig.engine.last("optimize"), test::engineLine("optimize.json"));
    rig.answerLoad();
    auto fixed = test::checkupWith({ { "thumbnails", "fine" } });
    // Removes the offer as well as moving the check, as an engine would when there is nothing left
    // to do.
    fixed["results"]["checks"][1].erase("fix");
    rig.answerCheck(fixed);
    ASSERT_TRUE(rig.store.receipt());
    // value(0) gives an empty text when there are no rows, so a missing row fails the comparison
    // instead of ending the program.
    EXPECT_EQ(rig.view->summary()->receipt()->rowTexts().value(0), QStringLiteral("Old thumbnails: Done · 4,210 → 0"));

    // The page goes and the store stays. A title remembered by the widgets alone would be lost
    // here, and the new page would show the bare id.
    rig.view.reset();
    rig.show();
    rig.answerLoad();
    ASSERT_TRUE(rig.view->summary()->receipt());
    EXPECT_EQ(rig.view->summary()->receipt()->rowTexts().value(0), QStringLiteral("Old thumbnails: Done · 4,210 → 0"));
}

TEST(OptimizeView, AStoppedEngineShowsItsSentenceInPlaceOfThePage)
{
    // The engine is not started by the rig, because its first start has to be the one that fails.
    test::OptimizeRig rig(false);
    rig.engine.failNextStart(EngineError::launchFailed("Disk Sorvik is damaged."));
    rig.engineStore.start();
    rig.run();
    ASSERT_EQ(rig.engineStore.state().kind, EngineStore::State::Kind::Stopped);
    // The page is made when the engine has already stopped, so it has to read the present state
    // and cannot wait for a change.
    OptimizeView &view = rig.show();
    // The stopped engine reads as it does on every other page.
    auto *stopped = qobject_cast<EngineStoppedView *>(view.engineStopped());
    ASSERT_TRUE(stopped);
    EXPECT_TRUE(stopped->isVisible());
    EXPECT_EQ(stopped->message()->title()->text(), QStringLiteral("Disk Sorvik stopped working in the background."));
    EXPECT_TRUE(stopped->message()->message()->text().contains(QStringLiteral("Disk Sorvik is damaged.")));
    // The page's contents are hidden and not just covered, so the keyboard cannot reach them.
    EXPECT_FALSE(view.scrollArea()->isVisible());
    EXPECT_EQ(rig.engine.count("maintain"), 0u) << "nothing is asked of a stopped engine";

    auto *restart = view.engineStopped()->findChild<QPushButton *>();
    ASSERT_TRUE(restart);
    EXPECT_EQ(restart->text(), QStringLiteral("Restart"));
    QTest::mouseClick(restart, Qt::LeftButton);
    // The failure was set for one start, so this one succeeds. The page then comes back and makes
    // the request it had held back, without being shown again.
    rig.run();
    EXPECT_TRUE(view.scrollArea()->isVisible());
    EXPECT_EQ(rig.engine.count("maintain"), 1u) << "a ready engine starts the refresh";
}
