/*
 * Runs the widget host from start to last removal against a temporary container, settings folder
 * and autostart folder. Placements are either saved before the host exists and picked up by
 * restore(), or made through the gallery and add(); the tests then compare the windows, the
 * timeline entries and the stored placements. Links land in a list instead of being opened. Work
 * given to the executor waits until a test runs it, while some saves and removals are waited for
 * with Qt's event loop.
 */
#include "Disk_Sorvik_Widgets/host/DiskWidgetEntryView.h"
#include "Disk_Sorvik_Widgets/host/PlacedWidget.h"
#include "Disk_Sorvik_Widgets/host/WidgetGallery.h"
#include "Disk_Sorvik_Widgets/host/WidgetHost.h"
#include "SorvikWidgetViews/sample/WidgetSample.h"
#include "SorvikWidgetViews/widget/DiskWidgetView.h"
#include "SorvikWidgetViews/widget/WidgetContent.h"
#include "shared/links/DeepLink.h"
#include "shared/settings/FileSettingsStore.h"
#include "tests/Disk_Sorvik_Widgets/HostFixture.h"

#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace sorvik {
namespace {

using std::chrono::seconds;

class HostTest : public test::HostFixture
{
protected:
    // Every test builds its host after preparing the settings, because restore() is what turns
    // stored placements into windows. The link callback captures the fixture, so the host must not
    // outlive it; a local pointer in the test body ensures that. The same manual executor is
    // passed twice, which leaves all executor work to the test's thread.
    std::unique_ptr<WidgetHost> host()
    {
        return std::make_unique<WidgetHost>(
            m_settings, WidgetAutostart(m_dir / "autostart", "/usr/bin/true"), source(),
            [this](const QString &url) { m_opened << url; }, m_clock, m_executor, m_executor, Look::light);
    }

    bool autostartExists() const { return std::filesystem::exists(m_dir / "autostart" / WidgetAutostart::kFileName); }
    // Loads anew on each call, so a check sees what is stored at that moment, also when it is
    // repeated while waiting.
    std::vector<WidgetPlacement> saved() { return WidgetPlacements(m_settings).load(); }

    // Needs m_dir, which is ready by then because the base class is constructed first.
    FileSettingsStore m_settings { m_dir / "config", std::string(WidgetPlacements::kDomain) };
    QStringList m_opened;
};

TEST_F(HostTest, GalleryPlacesAWidgetThatIsRememberedWithItsLoginEntry)
{
    auto widgets = host();
    widgets->restore();
    // With nothing placed, restoring must not leave a login entry behind; the first placed widget
    // creates it.
    EXPECT_FALSE(autostartExists());
    widgets->showGallery();
    const auto adds = widgets->gallery()->findChildren<QPushButton *>("gallery.add");
    // Fatal on a mismatch, because the buttons are indexed below. The middle one adds the medium
    // size.
    ASSERT_EQ(adds.size(), 3);
    EXPECT_EQ(adds[1]->accessibleName(), "Add Medium Disk Widget");
    adds[1]->click();

    ASSERT_EQ(saved().size(), 1u);
    const WidgetPlacement placement = saved()[0];
    EXPECT_EQ(placement.size, WidgetSize::medium);
    EXPECT_EQ(placement.configuration.change, ChangeOption::week);
    EXPECT_TRUE(autostartExists());
    PlacedWidget *window = widgets->window(placement.id);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnBottomHint);
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(window->size(), DiskWidgetEntryView::frameSize(WidgetSize::medium));
    EXPECT_EQ(window->pos(), QPoint(placement.x, placement.y));
}

TEST_F(HostTest, PlacedWidgetsComeBackWhereTheyWereAndTheLastRemovalEndsTheHost)
{
    const QPoint spot(120, 80);
    WidgetPlacements(m_settings).save({ { "one", WidgetSize::large, spot.x(), spot.y(), { ChangeOption::day } } });
    auto widgets = host();
    // Connected before restore(), so the single signal expected at the end also shows that
    // restoring a placed widget does not report idle.
    QSignalSpy idle(widgets.get(), &WidgetHost::idle);
    widgets->restore();
    // The login entry was missing although a placement was stored, and restore() writes it again.
    EXPECT_TRUE(autostartExists());
    PlacedWidget *window = widgets->window("one");
    ASSERT_TRUE(window);
    EXPECT_EQ(window->pos(), spot);
    EXPECT_EQ(window->size(), DiskWidgetEntryView::frameSize(WidgetSize::large));
    EXPECT_EQ(widgets->timeline("one")->entry().period, ChangePeriod::day);

    window->move(spot + QPoint(30, 40));
    // The new position may be stored some time after the move, so the saved placement is read
    // again until it is (150, 120), for at most five seconds.
    QTRY_COMPARE_WITH_TIMEOUT(QPoint(saved().at(0).x, saved().at(0).y), spot + QPoint(30, 40), 5000);

    widgets->remove("one");
    EXPECT_TRUE(saved().empty());
    EXPECT_FALSE(autostartExists());
    EXPECT_EQ(idle.size(), 1);
}

TEST_F(HostTest, ContextMenuChangesTheLineTheSizeAndRemoves)
{
    // The empty configuration stands for the default, which is why "Last 7 days" is the checked
    // entry below.
    WidgetPlacements(m_settings).save({ { "w", WidgetSize::medium, 10, 10, {} } });
    auto widgets = host();
    widgets->restore();
    PlacedWidget *window = widgets->window("w");
    QMenu *menu = window->contextMenu(); // the window owns it
    // Separators count as actions, so the indexes used further down are 0 for Change, 2 for Small
    // and 6 for Remove Widget.
    const auto actions = menu->actions();
    QStringList titles;
    for (const QAction *action : actions)
        titles << (action->isSeparator() ? "-" : action->text());
    EXPECT_EQ(titles, QStringList({ "Change", "-", "Small", "Medium", "Large", "-", "Remove Widget" }));
    QStringList changes;
    for (const QAction *action : actions[0]->menu()->actions())
        changes << action->text() + (action->isChecked() ? "*" : "");
    EXPECT_EQ(changes, QStringList({ "Off", "Last hour", "Last 24 hours", "Last 7 days*", "Last 30 days" }));

    actions[0]->menu()->actions()[0]->trigger(); // Off
    EXPECT_EQ(saved().at(0).configuration.change, ChangeOption::off);
    EXPECT_EQ(widgets->timeline("w")->entry().period, std::nullopt);

    actions[2]->trigger(); // Small
    EXPECT_EQ(saved().at(0).size, WidgetSize::small);
    // The window pointer from before is still good: a new size changes the existing window.
    EXPECT_EQ(window->size(), DiskWidgetEntryView::frameSize(WidgetSize::small));

    // Removal may finish only once the event loop runs, so wait for the placement to go before
    // asking for the window, and do not use the old pointer after this.
    actions[6]->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(saved().empty(), 5000);
    EXPECT_FALSE(widgets->window("w"));
    EXPECT_FALSE(autostartExists());
}

TEST_F(HostTest, WidgetsShowTheContainerAndFollowItsChanges)
{
    WidgetSummary summary = WidgetSample::summary(m_clock.now());
    summary.safeCount = 0;
    // write() returns something that tests false on success, hence ASSERT_FALSE.
    ASSERT_FALSE(container().write(summary));
    WidgetPlacements(m_settings).save({ { "w", WidgetSize::medium, 10, 10, {} } });
    auto widgets = host();
    widgets->restore();
    // What the reader found, on the main thread the manual executor stands for.
    const auto mainAction = [&] {
        // Must run before the button is read, or results still queued on the executor would not be
        // on screen yet.
        m_executor.runUntilIdle();
        return widgets->window("w")->findChild<QWidget *>("widget.mainAction")->property("text").toString();
    };
    EXPECT_EQ(mainAction(), "Scan Now");
    EXPECT_EQ(widgets->reader().snapshot().summary, summary);

    summary.safeCount = 3;
    summary.safeBytes = 2'000'000'000;
    ASSERT_FALSE(container().write(summary));
    // The macro evaluates mainAction() on every try, which also runs the executor each time. Units
    // are decimal: 2,000,000,000 bytes read as 2 GB.
    QTRY_COMPARE_WITH_TIMEOUT(mainAction(), QString("Clean 2 GB"), 5000);

    QTest::mouseClick(widgets->window("w")->findChild<QWidget *>("widget.mainAction"), Qt::LeftButton);
    EXPECT_EQ(m_opened, QStringList { QString::fromStdString(deeplink::url(DeepLink::clean)) });
}

// Each new widget takes a place of its own on the screen, not one on top of those placed before.
TEST_F(HostTest, NewWidgetsTakeAFreePlace)
{
    auto widgets = host();
    widgets->restore();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    std::vector<QRect> frames;
    for (const WidgetSize size : { WidgetSize::small, WidgetSize::small, WidgetSize::medium, WidgetSize::small }) {
        const std::string id = widgets->add(size);
        const QRect frame = widgets->window(id)->geometry();
        EXPECT_TRUE(screen.contains(frame)) << frame.x() << "," << frame.y();
        for (const QRect &before : frames)
            EXPECT_FALSE(frame.intersects(before))
                << frame.x() << "," << frame.y() << " over " << before.x() << "," << before.y();
        // Added after the comparison, otherwise the frame would be found to overlap itself.
        frames.push_back(frame);
    }
}

TEST_F(HostTest, AWidgetWhoseScreenIsGoneIsBroughtBackOnScreen)
{
    WidgetPlacements(m_settings).save({ { "far", WidgetSize::small, 50'000, 50'000, {} } });
    auto widgets = host();
    widgets->restore();
    const QRect frame = widgets->window("far")->geometry();
    // The centre is what has to be on screen; the stored position of 50,000 lies far beyond it.
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(frame.center()));
}

} // namespace
} // namespace sorvik
