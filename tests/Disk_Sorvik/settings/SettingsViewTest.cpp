// The settings page: its sections, the about block, the appearance picker, the width rule, and the stores
// it asks again when it is shown and when the app comes back to the front.

#include "tests/Disk_Sorvik/settings/SettingsRig.h"
#include "tests/support/AccessibleAction.h"
#include "tests/support/EventLoop.h"

#include "Disk_Sorvik/settings/SettingsSection.h"
#include "SorvikUI/appearance/AppearancePicker.h"
#include "SorvikUI/appearance/AppearanceTile.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace sorvik;

namespace {

// The order is that of the object tree, not of positions on screen, and the search also reaches
// sections nested in other widgets.
QStringList sectionTitles(const SettingsView &view)
{
    QStringList titles;
    for (const SettingsSection *section : view.findChildren<SettingsSection *>())
        titles << section->accessibleName();
    return titles;
}

} // namespace

TEST(SettingsView, SectionsInTheirOrder)
{
    test::SettingsRig rig;
    // The whole list is compared, so a section that is added, dropped or moved fails here.
    EXPECT_EQ(sectionTitles(rig.view()),
              (QStringList { "", "Appearance", "Background Monitor", "Tray Icon", "Administrator Tasks", "Updates",
                             "Privacy" }));
    auto *footer = rig.view().findChild<QLabel *>("sectionFooter");
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(footer->text(),
              "Your files and scan results never leave this computer. It contacts "
              "disksorvik.qetra.com only to check for updates.");
}

TEST(SettingsView, VersionLine)
{
    EXPECT_EQ(SettingsView::versionLine("2.1", "214"), "Version 2.1 (214)");
    // A build number equal to the version adds nothing and is dropped: 2.1 with build 214 gives
    // "Version 2.1 (214)", while 2.1 with build 2.1 gives plain "Version 2.1".
    EXPECT_EQ(SettingsView::versionLine("2.1", "2.1"), "Version 2.1");
    EXPECT_EQ(SettingsView::versionLine("2.1", ""), "Version 2.1");
    EXPECT_EQ(SettingsView::versionLine("", ""), "Version ?");
    test::SettingsRig rig;
    EXPECT_EQ(rig.view().findChild<QLabel *>("versionLine")->text(), "Version 0.1.0 (1)");
}

// Checks both ends of the path: the feedback store says the sheet is presented, and the window has
// called the rig's dialog factory exactly once.
TEST(SettingsView, SendFeedbackRaisesTheFeedbackSheet)
{
    test::SettingsRig rig;
    QTest::mouseClick(rig.view().sendFeedbackButton(), Qt::LeftButton);
    EXPECT_TRUE(rig.model.feedback().isPresented());
    EXPECT_EQ(rig.feedbackSheets, 1);
}

TEST(SettingsView, PickedAppearanceIsAppliedAndShownByTheNextPage)
{
    // A click and a screen reader's action on the tile pick alike.
    const std::pair<const char *, std::function<void(QAbstractButton *)>> ways[] = {
        { "click", [](QAbstractButton *tile) { QTest::mouseClick(tile, Qt::LeftButton); } },
        { "accessible action", [](QAbstractButton *tile) { EXPECT_FALSE(test::doFirstAction(tile).isEmpty()); } },
    };
    for (const auto &[way, act] : ways) {
        SCOPED_TRACE(way);
        // A new rig for each way, so the second cannot pass on the choice left by the first.
        test::SettingsRig rig;
        act(rig.view().appearancePicker()->tile(AppAppearance::Choice::dark));
        EXPECT_EQ(rig.appearance.current(), AppAppearance::Choice::dark);
        EXPECT_FALSE(rig.view().appearancePicker()->tile(AppAppearance::Choice::automatic)->isChecked());
        // Dropping the page makes the next view() build another, which can know the choice only
        // from what the rig keeps outside the page.
        rig.page.reset();
        EXPECT_EQ(rig.view().appearancePicker()->selection(), AppAppearance::Choice::dark);
        rig.appearance.apply(AppAppearance::Choice::automatic);
    }
}

TEST(SettingsView, ColumnIsAtMost640WideAndCentred)
{
    test::SettingsRig rig;
    SettingsView &view = rig.view();
    view.resize(1000, 700);
    view.show();
    // The column gets its width when the layout handles its events, not inside resize(), so the
    // test has to wait for it.
    ASSERT_TRUE(test::runEventsUntil([&] { return view.column()->width() == SettingsView::kMaximumWidth; }));
    const QPoint left = view.column()->mapTo(&view, QPoint(0, 0));
    // The room left over beside the column. Of 1000 pixels a 640 wide column leaves 360, so 180 on
    // each side; a scroll bar of 14 would make that 173 and 187, which the tolerance of 20 lets
    // through.
    const int right = view.width() - (left.x() + view.column()->width());
    EXPECT_NEAR(left.x(), right, 20); // the scroll bar may take its room on the right
    // Narrower than the limit of 640, so the column has to shrink with the page instead of keeping
    // its width.
    view.resize(500, 700);
    EXPECT_TRUE(test::runEventsUntil([&] { return view.column()->width() < SettingsView::kMaximumWidth; }));
}

TEST(SettingsView, StoresAreAskedAgainWhenShownAndWhenTheAppComesBack)
{
    test::SettingsRig rig;
    rig.engine.script("access", test::accessAnswer("granted"));
    SettingsView &view = rig.view();
    view.show();
    rig.run();
    EXPECT_EQ(rig.engine.count("access"), 1u);
    EXPECT_EQ(rig.model.monitor().status(), MonitorStatus::enabled); // read from the login items
    EXPECT_TRUE(rig.model.monitor().isOn());

    // Written straight to the settings, past the monitor store, so the store can learn of it only
    // by reading again.
    rig.settings.set(MonitorStore::kOffKey, true); // switched off meanwhile, elsewhere
    // Stands for the app coming back to the front; the page is already shown, so this signal alone
    // must cause the second round of reads.
    emit rig.activation.becameActive();
    rig.run();
    // One request from showing the page and one from the signal.
    EXPECT_EQ(rig.engine.count("access"), 2u);
    EXPECT_FALSE(rig.model.monitor().isOn());
}
