// What a page's stack keeps and what it makes again: the shared views of the engine's and the scan's
// states begin with their state and only change their text while it lasts; the page's own views are
// made again when their state or key changes, and the views a page keeps are never deleted.

#include "tests/Disk_Sorvik/AppRig.h"
#include "tests/support/QtApplication.h"

#include "Disk_Sorvik/frame/PageStack.h"
#include "Disk_Sorvik/frame/ScanningView.h"
#include "SorvikUI/states/EngineStoppedView.h"
#include "SorvikUI/states/FailedView.h"
#include "SorvikUI/states/MessageView.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>

#include <gtest/gtest.h>

using namespace sorvik;

namespace {

// Two states of the page's own are enough to tell a change of state from a change of key.
enum class Shown { list, empty };
using ShownState = PageState<Shown>;

struct StackRig : test::AppRig
{
    // Runs the deletions the stack asked for.
    static void dropLeftovers() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Widgets need the application first.
    bool withApplication = (test::ensureQtApplication<QApplication>(), true);
    // Members are built in the order they are declared. The stack is a widget, so it has to stay
    // below the line that makes the application.
    PageStack stack { model.engine(), model.scan(), clock };
    int made = 0;
    // Each label shows the number of the call that made it, so both the counter and the text tell
    // which view is on the stack. The lambda holds a pointer to the rig, so the rig must stay
    // where it is.
    PageStack::MakeView make = [this] {
        ++made;
        return new QLabel(QString::number(made));
    };
};

// Works for the views that wrap a MessageView, the stopped and the failed one here; another view
// would give null at once.
QString messageOf(QWidget *view)
{
    return view->findChild<MessageView *>()->message()->text();
}

} // namespace

TEST(PageStack, ASharedViewLastsAsLongAsItsStateAndTakesNewMessages)
{
    StackRig rig;
    rig.stack.show(ShownState { PageKind::engineStopped, {}, "The engine quit." }, rig.make);
    // A QPointer becomes null when its widget is destroyed, which lets the test see the deletion
    // later on.
    QPointer<QWidget> stopped = rig.stack.view();
    ASSERT_TRUE(qobject_cast<EngineStoppedView *>(stopped));
    EXPECT_EQ(messageOf(stopped), "The engine quit.");

    rig.stack.show(ShownState { PageKind::engineStopped, {}, "It quit again." }, rig.make);
    // The widget itself has to be the same, not just one of the same class: a view made again
    // would lose focus and whatever else it holds.
    EXPECT_EQ(rig.stack.view(), stopped) << "the same view, with the new sentence";
    EXPECT_EQ(messageOf(stopped), "It quit again.");

    rig.stack.show(ShownState { PageKind::scanFailed, {}, "The disk went away." }, rig.make);
    ASSERT_TRUE(qobject_cast<FailedView *>(rig.stack.view()));
    EXPECT_EQ(messageOf(rig.stack.view()), "The disk went away.");
    rig.stack.show(ShownState { PageKind::scanning, {}, {} }, rig.make);
    EXPECT_TRUE(qobject_cast<ScanningView *>(rig.stack.view()));
    EXPECT_EQ(rig.made, 0) << "the page makes none of the shared views";
    // The stack deletes old views through the event queue, and no event loop runs here, so the
    // deletion is delivered by hand before the pointer is read.
    StackRig::dropLeftovers();
    EXPECT_FALSE(stopped) << "a state's view goes with its state";
}

TEST(PageStack, APageViewIsMadeAgainOnlyWhenItsStateOrKeyChanges)
{
    StackRig rig;
    rig.stack.show(ShownState::ofOwn(Shown::list), rig.make, QStringLiteral("a"));
    QPointer<QWidget> first = rig.stack.view();
    // The same state with the same key: the stack must not call make, so the count stays at one.
    rig.stack.show(ShownState::ofOwn(Shown::list), rig.make, QStringLiteral("a"));
    EXPECT_EQ(rig.made, 1);
    EXPECT_EQ(rig.stack.view(), first);

    rig.stack.show(ShownState::ofOwn(Shown::list), rig.make, QStringLiteral("b"));
    EXPECT_EQ(rig.made, 2) << "a new key makes the view again";
    rig.stack.show(ShownState::ofOwn(Shown::empty), rig.make, QStringLiteral("b"));
    EXPECT_EQ(rig.made, 3) << "so does another state of the page's";
    // The key is still "b", so this new view comes from the change of state alone. Unlike the
    // stopped engine, this kind is drawn through make.
    rig.stack.show(ShownState { PageKind::noScan, {}, {} }, rig.make, QStringLiteral("b"));
    EXPECT_EQ(rig.made, 4) << "no scan is the page's to draw";
    EXPECT_EQ(qobject_cast<QLabel *>(rig.stack.view())->text(), "4");
    StackRig::dropLeftovers();
    EXPECT_FALSE(first);
}

TEST(PageStack, AKeptViewIsHiddenNeverDeleted)
{
    StackRig rig;
    auto *kept = new QLabel(QStringLiteral("kept"));
    // The view is handed over before it is first shown. Otherwise the stack would treat it as one
    // it may delete when the state changes.
    rig.stack.keep(kept);
    QPointer<QWidget> guard = kept;
    // Returns the same widget at each call, as a page does when making its view again would be
    // costly or lose its contents.
    const PageStack::MakeView giveKept = [kept] {
        return kept;
    };
    rig.stack.show(ShownState::ofOwn(Shown::list), giveKept);
    EXPECT_EQ(rig.stack.view(), kept);
    // A shared view takes the place of the kept one for a moment, which is when an ordinary view
    // would be put up for deletion.
    rig.stack.show(ShownState { PageKind::engineStopped, {}, "The engine quit." }, rig.make);
    rig.stack.show(ShownState::ofOwn(Shown::empty), giveKept);
    // Pending deletions are carried out before the check, so a kept view that was wrongly queued
    // would be gone by now.
    StackRig::dropLeftovers();
    ASSERT_TRUE(guard);
    EXPECT_EQ(rig.stack.view(), kept) << "shown again, the same widget";
}
