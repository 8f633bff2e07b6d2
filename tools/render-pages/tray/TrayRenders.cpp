// The monitor's tray icon for every content choice at 1× and 2×, and every page of its drop-down
// panel from the sample state and in the edge states its pages know: low disk, no scan, no history,
// nothing safe to clean, unticked categories, a volume being ejected.

#include "SorvikWidgetViews/icon/MenuBarIcon.h"
#include "SorvikWidgetViews/pages/MenuBarPanel.h"
#include "SorvikWidgetViews/sample/WidgetSample.h"
#include "tools/render-pages/Backdrop.h"
#include "tools/render-pages/RenderList.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>

namespace sorvik::render {
namespace {

using std::chrono::seconds;

// A fixed moment, so the renders do not change from one run to the next.
SystemTime sampleNow()
{
    // The date is read as local time, so the wall clock shows 14:30 in whatever zone the machine
    // runs, while the instant behind it shifts with that zone.
    return SystemTime(
        std::chrono::milliseconds(QDateTime(QDate(2025, 3, 12), QTime(14, 30), Qt::LocalTime).toMSecsSinceEpoch()));
}

// The icon at its real pixel size on a strip of tray, as a panel of the desktop shows it.
class TrayStrip : public QWidget
{
public:
    // A tray colour given here overrides the one that follows from the look; left out, the look
    // alone picks the background.
    TrayStrip(QImage icon, Look look, std::optional<QColor> tray = std::nullopt)
        : m_icon(std::move(icon))
        , m_look(look)
        , m_tray(tray)
    {
        const QSize pixels = m_icon.size();
        // The size comes from the image's own pixels, whatever device ratio it carries. An icon of
        // 40 by 44 pixels gets a strip of 120 by 66, which leaves 40 pixels on either side and 11
        // above and below.
        setFixedSize(pixels.width() * 3, pixels.height() * 3 / 2);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), m_tray.value_or(m_look == Look::dark ? QColor(0x242424) : QColor(0xEDEDED)));
        QImage pixels = m_icon;
        // With its ratio left at 2, a 2× icon would be drawn at half its size and the centring
        // below, which counts raw pixels, would be off. The ratio is changed on a copy, so the
        // stored icon keeps its own.
        pixels.setDevicePixelRatio(1);
        painter.drawImage(QPoint((width() - pixels.width()) / 2, (height() - pixels.height()) / 2), pixels);
    }

private:
    QImage m_icon;
    Look m_look;
    std::optional<QColor> m_tray;
};

// The panel with its gear menu open under the gear, as a click on it shows.
class MenuOpen : public Backdrop
{
public:
    // The menu is a picture in a label that belongs to the backdrop. A real popup is a window of
    // its own and would not be drawn as part of this widget.
    MenuOpen(MenuBarPanel *panel, Look look)
        : Backdrop(panel, look)
        , m_panel(panel)
        , m_menu(new QLabel(this))
    {
        // The grab draws the menu without opening it. The label must then take the picture's size,
        // because the placement under the gear works from the label's width.
        m_menu->setPixmap(panel->menu()->grab());
        m_menu->adjustSize();
    }

protected:
    // Placed once the panel's own layouts have put the gear where it belongs.
    void resizeEvent(QResizeEvent *) override
    {
        // The zero timer waits for the event loop, so the menu only lands in place if events are
        // processed between the resize and the picture. Passing this as the context drops the call
        // if the widget is gone by then.
        QTimer::singleShot(0, this, [this] {
            QAbstractButton *gear = m_panel->gear();
            // Lines up the right edges of menu and gear, two pixels below it. With a gear 28 wide
            // and a menu 200 wide, the menu starts at -172 from the gear's left edge and ends at
            // 28, where the gear ends.
            m_menu->move(gear->mapTo(this, QPoint(gear->width() - m_menu->width(), gear->height() + 2)));
            m_menu->raise();
        });
    }

private:
    MenuBarPanel *m_panel;
    QLabel *m_menu;
};

using StateEdit = std::function<void(MenuBarPanelState &)>;

// The sample state is made anew inside the builder and edited there, so an edit never leaks into
// another entry. An empty edit leaves the sample as it is, and has to be tested for, since calling
// an empty std::function throws.
void addPanel(RenderList &list, MenuBarTab tab, const QString &state, StateEdit edit = {})
{
    const std::string_view raw = menubartab::rawValue(tab);
    // A string_view need not end in a null character, so its length is passed along.
    const QString view = QStringLiteral("tray-panel-") + QString::fromUtf8(raw.data(), qsizetype(raw.size()));
    list.add(view, state, [tab, edit](RenderContext &context) -> QWidget * {
        MenuBarPanelState panelState = WidgetSample::panel(sampleNow(), tab);
        if (edit)
            edit(panelState);
        return new Backdrop(new MenuBarPanel(panelState, MenuBarActions::none(), context.look), context.look);
    });
}

// Free space is held in both the capacity and the summary, so the two are lowered together to keep
// them in agreement. The state must have both, and at least one volume, as nothing is checked
// here.
void lowDisk(MenuBarPanelState &state)
{
    state.capacity->freeBytes = 45'000'000'000;
    state.summary->freeBytes = 45'000'000'000;
    state.volumes.front().freeBytes = 60'000'000'000;
}

// More than the summary goes: capacity, history and volumes are emptied too, while the activity
// fields stay as the sample has them.
void noScan(MenuBarPanelState &state)
{
    state.capacity.reset();
    state.summary.reset();
    state.history.reset();
    state.volumes.clear();
}

void noHistory(MenuBarPanelState &state)
{
    state.history.reset();
}

// The week's change carries no categories, so nothing is said of growth, yet the month gives a forecast.
void growthHidden(MenuBarPanelState &state)
{
    // Only the breakdown is dropped; the week's entry and its total stay. Index 2 is the week here
    // and in addHistory, so the order of the changes matters to both.
    state.history->changes[2].categories.reset();
}

void addOverview(RenderList &list)
{
    addPanel(list, MenuBarTab::overview, QStringLiteral("sample"));
    addPanel(list, MenuBarTab::overview, QStringLiteral("low"), lowDisk);
    addPanel(list, MenuBarTab::overview, QStringLiteral("noscan"), noScan);
    addPanel(list, MenuBarTab::overview, QStringLiteral("nohistory"), noHistory);
    addPanel(list, MenuBarTab::overview, QStringLiteral("growthhidden"), growthHidden);
    // Built by hand because MenuOpen needs the panel itself to reach its menu and gear. The view
    // name is therefore spelled out and has to match what addPanel makes for the same tab.
    list.add(QStringLiteral("tray-panel-overview"), QStringLiteral("menu"), [](RenderContext &context) -> QWidget * {
        auto *panel = new MenuBarPanel(WidgetSample::panel(sampleNow(), MenuBarTab::overview), MenuBarActions::none(),
                                       context.look);
        return new MenuOpen(panel, context.look);
    });
    addPanel(list, MenuBarTab::overview, QStringLiteral("eject"), [](MenuBarPanelState &state) {
        MountedVolume stick { "/media/user/STICK", "STICK", 64'000'000'000, 51'000'000'000, false, true };
        state.volumes.push_back(stick);
        // The first volume is being ejected while the stick, added at the end, carries a note of
        // refusal, so one picture shows both states. Notes and ejections are keyed by volume id.
        state.ejecting.insert(state.volumes.front().id);
        state.ejectNotes[stick.id] = "In use by another app.";
        state.updating = true;
    });
}

void addActivity(RenderList &list)
{
    addPanel(list, MenuBarTab::activity, QStringLiteral("sample"));
    addPanel(list, MenuBarTab::activity, QStringLiteral("hour"),
             [](MenuBarPanelState &state) { state.activityRange = MenuBarActivityRange::hour; });
    addPanel(list, MenuBarTab::activity, QStringLiteral("hourstale"), [](MenuBarPanelState &state) {
        state.activityRange = MenuBarActivityRange::hour;
        // The age is taken from the state's own now, not the real clock, so it is 181 seconds, one
        // past three minutes, on every run.
        state.activity->updatedAt = state.now - seconds(181);
    });
    addPanel(list, MenuBarTab::activity, QStringLiteral("nodata"), [](MenuBarPanelState &state) {
        state.rates.clear();
        state.activity.reset();
        state.days.clear();
        state.apps.clear();
        // An empty app list does not say by itself that measuring is under way, so the flag is set
        // along with it.
        state.appsMeasuring = true;
    });
    // Lower than its page: the page scrolls under a fixed header and foot.
    addPanel(list, MenuBarTab::activity, QStringLiteral("scrolled"),
             [](MenuBarPanelState &state) { state.maxHeight = 420; });
    addPanel(list, MenuBarTab::activity, QStringLiteral("counting"), [](MenuBarPanelState &state) {
        // Keeps the last three days: out of seven, the first four are erased. The list must hold
        // at least three, or the end of the range would fall before its beginning.
        state.days.erase(state.days.begin(), state.days.end() - 3);
        state.apps.clear();
    });
}

void addHistory(RenderList &list)
{
    addPanel(list, MenuBarTab::history, QStringLiteral("sample"));
    addPanel(list, MenuBarTab::history, QStringLiteral("nohistory"), noHistory);
    addPanel(list, MenuBarTab::history, QStringLiteral("noscan"), noScan);
    addPanel(list, MenuBarTab::history, QStringLiteral("shrank"), [](MenuBarPanelState &state) {
        UsageHistory::Change &week = state.history->changes[2];
        // The three figures have to agree: use then is 3.2 billion bytes above use now, the change
        // is now minus then, and the ratio divides by use then. If use now were 316.8 billion, use
        // then would be 320 billion and the ratio -0.01.
        week.usedBytesThen = WidgetSample::usedBytes + 3'200'000'000;
        week.changeBytes = -3'200'000'000;
        week.changeRatio = -3'200'000'000.0 / double(*week.usedBytesThen);
        // Mixed signs under a falling total: one category grows while two shrink. They are listed
        // by the size of the change, whatever its sign.
        week.categories = std::vector<UsageHistory::CategoryChange> { { "developer", "Developer", -4'100'000'000 },
                                                                      { "documents", "Documents", 900'000'000 },
                                                                      { "cache", "Caches", -400'000'000 } };
    });
}

void addClean(RenderList &list)
{
    addPanel(list, MenuBarTab::clean, QStringLiteral("sample"));
    addPanel(list, MenuBarTab::clean, QStringLiteral("noscan"), noScan);
    addPanel(list, MenuBarTab::clean, QStringLiteral("nothing"), [](MenuBarPanelState &state) {
        state.summary->safeCount = 0;
        // The trash keeps a count of its own beside safeCount, so both must be zero for the page
        // to have nothing to offer.
        state.summary->trash->count = 0;
        state.updating = true;
    });
    addPanel(list, MenuBarTab::clean, QStringLiteral("unticked"), [](MenuBarPanelState &state) {
        state.skipped = { "app_cache", "logs" };
    });
    addPanel(list, MenuBarTab::clean, QStringLiteral("allunticked"), [](MenuBarPanelState &state) {
        // The ids come from the state's own categories, so all of them stay unticked even when the
        // sample's list changes.
        for (const auto &category : *state.summary->cleanCategories)
            state.skipped.insert(category.id);
    });
}

// Each content choice gives six entries: normal and low, each at 1×, at 2× and on a tray of
// unknown look.
void addIcons(RenderList &list)
{
    const MenuBarPanelState sample = WidgetSample::panel(sampleNow(), MenuBarTab::overview);
    for (const MenuBarContent content : menubarcontent::allCases) {
        const std::string_view raw = menubarcontent::rawValue(content);
        const QString view = QStringLiteral("tray-icon-") + QString::fromUtf8(raw.data(), qsizetype(raw.size()));
        for (const bool low : { false, true }) {
            // A fresh copy for each level, so the low figure does not touch the sample that the
            // other entries start from.
            VolumeCapacity capacity = *sample.capacity;
            if (low)
                capacity.freeBytes = 45'000'000'000;
            const std::string title = MenuBarIcon::title(content, capacity);
            for (const int scale : { 1, 2 }) {
                const QString state = QStringLiteral("%1-%2x").arg(low ? "low" : "normal").arg(scale);
                // Everything is captured by value, since the builder may run after the loop
                // variables and the sample are gone.
                list.add(view, state, [=](RenderContext &context) -> QWidget * {
                    return new TrayStrip(MenuBarIcon::image(content, low, sample.rates, title, MenuBarIcon::traySize,
                                                            scale, context.look),
                                         context.look);
                });
            }
            // A tray whose look the desktop does not tell, on a stand-alone tray's light grey and on a
            // dark panel.
            list.add(view, QStringLiteral("%1-unknowntray-2x").arg(low ? "low" : "normal"),
                     [=](RenderContext &context) -> QWidget * {
                         // The look only picks the strip's colour here; the icon is given no look
                         // and has to be readable on either tray.
                         const QColor tray = context.look == Look::dark ? QColor(0x2E3436) : QColor(0xDCDAD5);
                         return new TrayStrip(MenuBarIcon::image(content, low, sample.rates, title,
                                                                 MenuBarIcon::traySize, 2, std::nullopt),
                                              context.look, tray);
                     });
        }
    }
}

} // namespace

void trayRenders(RenderList &list)
{
    addIcons(list);
    addOverview(list);
    addActivity(list);
    addHistory(list);
    addClean(list);
}

} // namespace sorvik::render
