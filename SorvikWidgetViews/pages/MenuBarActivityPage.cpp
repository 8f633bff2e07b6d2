/*
 * Lays out the activity page from one state snapshot: the live section, the written-per-day
 * section and the app list, with rules between them. The chosen range decides the headline
 * figures, the kind of graph and the axis label together. The figures and the graph both get the
 * hour's data through freshActivity(), so they agree on whether it is usable. Nothing here redraws
 * later; a picked range only goes out through the callback.
 */
#include "SorvikWidgetViews/pages/MenuBarActivityPage.h"

#include "SorvikUI/controls/QtText.h"
#include "SorvikUI/theme/Typography.h"
#include "SorvikWidgetViews/graphs/DayBars.h"
#include "SorvikWidgetViews/graphs/MirroredGraph.h"
#include "SorvikWidgetViews/pages/AppsUsingDiskList.h"
#include "SorvikWidgetViews/pages/RangePicker.h"
#include "SorvikWidgetViews/panel/PanelHeading.h"
#include "SorvikWidgetViews/panel/PanelLabel.h"
#include "SorvikWidgetViews/panel/PanelRule.h"
#include "SorvikWidgetViews/panel/PanelSwatch.h"
#include "SorvikWidgetViews/panel/RunsLabel.h"
#include "shared/core/SaturatingSum.h"
#include "shared/files/WidgetFormat.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace sorvik {
namespace {

constexpr int kGraphHeight = 64;
// Both the number of slots in the hour graph and the most values lastSixty() lets through, so the
// series never exceeds the slots.
constexpr int kHourSlots = 60;
constexpr int kMinuteSlots = 28;
constexpr double kGraphFloor = 1'000'000;

std::vector<double> lastSixty(const std::vector<std::uint64_t> &values)
{
    // 75 values start at index 15; with 60 or fewer all are kept, and the iterator is never moved
    // to before the beginning.
    const auto first = values.size() > std::size_t(kHourSlots) ? values.end() - kHourSlots : values.begin();
    // Iterators cannot convert to double, so the braces pick the range constructor, which copies
    // the counts and turns each into a double.
    return { first, values.end() };
}

// One headline figure with its colour key and label, read as one element.
QWidget *figure(const QString &label, const QString &value, const QColor &color, const QString &name,
                const WidgetPalette &palette, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(name);
    // Gives the box the label and value as one name, in the form "Read, —" when there is no value.
    box->setAccessibleName(label + QStringLiteral(", ") + value);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *key = new QHBoxLayout;
    key->setSpacing(5);
    key->addWidget(new PanelSwatch(color, box));
    auto *caption = new PanelLabel(label, Typography::font(11, QFont::DemiBold), palette.secondaryText(), box);
    // The part names build on the box's own, as in "activity.read.label" and
    // "activity.read.value".
    caption->setObjectName(name + QStringLiteral(".label"));
    key->addWidget(caption, 1);
    column->addLayout(key);
    auto *number = new PanelLabel(value, Typography::font(20, QFont::DemiBold), palette.primaryText(), box);
    number->setObjectName(name + QStringLiteral(".value"));
    number->setMinimumScale(0.75);
    column->addWidget(number);
    return box;
}

} // namespace

MenuBarActivityPage::MenuBarActivityPage(const MenuBarPanelState &state, const WidgetPalette &palette,
                                         std::function<void(MenuBarActivityRange)> pickRange,
                                         const ActivityCalendar &calendar, QWidget *parent)
    : QWidget(parent)
    , m_palette(palette)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 0, 16, 0);
    column->setSpacing(0);
    column->addSpacing(16);
    column->addWidget(liveSection(state, std::move(pickRange)));
    column->addSpacing(12);
    column->addWidget(new PanelRule(palette, this));
    column->addSpacing(12);
    column->addWidget(daysSection(state, calendar));
    column->addSpacing(12);
    column->addWidget(new PanelRule(palette, this));
    column->addSpacing(12);
    column->addWidget(new AppsUsingDiskList(state.apps, state.appsMeasuring, palette, this));
    column->addSpacing(10);
    // Takes up spare height at the bottom, so the sections stay together at the top on a tall
    // page.
    column->addStretch(1);
}

const DiskActivity *MenuBarActivityPage::freshActivity(const MenuBarPanelState &state)
{
    // The pointer leads into the caller's state and is valid only as long as that state lives and
    // keeps its activity. It is null both for missing and for outdated activity, so callers need a
    // single check.
    return state.activity && state.activity->isFresh(state.now) ? &*state.activity : nullptr;
}

QWidget *MenuBarActivityPage::liveSection(const MenuBarPanelState &state,
                                          std::function<void(MenuBarActivityRange)> pickRange)
{
    const bool hour = state.activityRange == MenuBarActivityRange::hour;
    const DiskActivity *fresh = freshActivity(state);
    QString read = QStringLiteral("—");
    QString written = QStringLiteral("—");
    // The hour shows summed amounts and the minute shows the last rate. When the chosen range has
    // no data, neither branch runs and both dashes stay; the other range's data is never used
    // instead.
    if (hour && fresh) {
        read = qtText(WidgetFormat::bytes(fresh->readTotal()));
        written = qtText(WidgetFormat::bytes(fresh->writtenTotal()));
    } else if (!hour && !state.rates.empty()) {
        read = qtText(WidgetFormat::rate(state.rates.back().read));
        written = qtText(WidgetFormat::rate(state.rates.back().written));
    }

    auto *section = new QWidget(this);
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *headline = new QHBoxLayout;
    headline->setSpacing(12);
    headline->addWidget(figure(tr("Read"), read, m_palette.blue, QStringLiteral("activity.read"), m_palette, section),
                        1);
    // The label follows the kind of value: an amount already written for the hour, a current rate
    // for the minute.
    headline->addWidget(figure(hour ? tr("Written") : tr("Write"), written, m_palette.orange,
                               QStringLiteral("activity.written"), m_palette, section),
                        1);
    // The callback is moved on to the picker here, so pickRange must not be used after this line.
    auto *picker = new RangePicker(state.activityRange, m_palette, std::move(pickRange), section);
    picker->setObjectName(QStringLiteral("activity.range"));
    headline->addWidget(picker, 0, Qt::AlignVCenter);
    column->addLayout(headline);
    column->addSpacing(10);
    // graphArea() creates its widget with the page as parent; adding it to this layout makes the
    // section its parent.
    column->addWidget(graphArea(state));

    auto *axis = new QHBoxLayout;
    axis->setContentsMargins(0, 4, 0, 0);
    auto *start = new PanelLabel(hour ? tr("1 hour ago") : tr("1 min ago"), Typography::font(10),
                                 m_palette.secondaryText(), section);
    start->setObjectName(QStringLiteral("activity.axis.start"));
    axis->addWidget(start);
    axis->addStretch(1);
    axis->addWidget(new PanelLabel(tr("Now"), Typography::font(10), m_palette.secondaryText(), section));
    column->addLayout(axis);
    return section;
}

QWidget *MenuBarActivityPage::graphArea(const MenuBarPanelState &state)
{
    const DiskActivity *fresh = freshActivity(state);
    // Also guards the hour branch below, which dereferences fresh without checking again. The
    // minute graph needs no such check, as it draws from state.rates.
    if (state.activityRange == MenuBarActivityRange::hour && !fresh) {
        auto *placeholder =
            new PanelLabel(tr("Fills in as the monitor runs."), Typography::font(12), m_palette.secondaryText(), this);
        placeholder->setObjectName(QStringLiteral("activity.placeholder"));
        placeholder->setAlignment(Qt::AlignCenter);
        // As high as the graph it stands in for, so the axis and the sections below do not move
        // when data arrives.
        placeholder->setFixedHeight(kGraphHeight);
        return placeholder;
    }
    MirroredGraph *graph = nullptr;
    if (state.activityRange == MenuBarActivityRange::hour) {
        graph = new MirroredGraph(lastSixty(fresh->read), lastSixty(fresh->written), kHourSlots, kGraphFloor,
                                  MirroredGraph::Style::bars, m_palette, this);
        graph->setAccessibleName(tr("Last hour, %1 read, %2 written")
                                     .arg(qtText(WidgetFormat::bytes(fresh->readTotal())),
                                          qtText(WidgetFormat::bytes(fresh->writtenTotal()))));
    } else {
        std::vector<double> reads;
        std::vector<double> writes;
        for (const auto &rate : state.rates) {
            reads.push_back(rate.read);
            writes.push_back(rate.written);
        }
        // The vectors are moved into the graph, so the accessible name below reads state.rates
        // instead.
        graph = new MirroredGraph(std::move(reads), std::move(writes), kMinuteSlots, kGraphFloor,
                                  MirroredGraph::Style::area, m_palette, this);
        // The empty check comes first because back() on an empty vector is undefined. An empty
        // series still gets a graph, named as measuring.
        graph->setAccessibleName(state.rates.empty()
                                     ? tr("Measuring disk activity")
                                     : tr("Reading %1, writing %2")
                                           .arg(qtText(WidgetFormat::rate(state.rates.back().read)),
                                                qtText(WidgetFormat::rate(state.rates.back().written))));
    }
    graph->setObjectName(QStringLiteral("activity.graph"));
    graph->setFixedHeight(kGraphHeight);
    return graph;
}

QWidget *MenuBarActivityPage::daysSection(const MenuBarPanelState &state, const ActivityCalendar &calendar)
{
    auto *section = new QWidget(this);
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new PanelHeading(tr("Written per day"), m_palette, section));

    const std::vector<DailyActivity::Bar> bars = DailyActivity::bars(state.days, 7, state.now, calendar);
    std::uint64_t week = 0;
    bool anyCounted = false;
    for (const auto &bar : bars) {
        // A day without a count is skipped, but a day counted as 0 still sets anyCounted. Seven
        // days with only a single 0 among them therefore show the chart and totals of 0, not the
        // placeholder.
        if (!bar.written)
            continue;
        anyCounted = true;
        week = saturatingAdd(week, *bar.written);
    }
    column->addSpacing(6);
    // Returning here also guarantees that bars is not empty further down, where back() and front()
    // are called.
    if (!anyCounted) {
        auto *empty = new PanelLabel(tr("Fills in as the monitor runs."), Typography::font(12),
                                     m_palette.secondaryText(), section);
        empty->setObjectName(QStringLiteral("activity.days.empty"));
        column->addWidget(empty);
        return section;
    }
    // The last bar is taken as today; if it has no count yet, the line shows 0 although earlier
    // days have theirs.
    const std::uint64_t today = bars.back().written.value_or(0);
    const QColor ink = m_palette.primaryText();
    // Split into runs so the two amounts can be bold inside one line of text.
    auto *totals = new RunsLabel({ { qtText(WidgetFormat::bytes(today)), Typography::font(12, QFont::DemiBold), ink },
                                   { tr(" today · "), Typography::font(12), ink },
                                   { qtText(WidgetFormat::bytes(week)), Typography::font(12, QFont::DemiBold), ink },
                                   { tr(" this week"), Typography::font(12), ink } },
                                 section);
    totals->setObjectName(QStringLiteral("activity.totals"));
    column->addWidget(totals);
    column->addSpacing(8);
    auto *chart = new DayBars(bars, m_palette, 48, calendar, section);
    chart->setObjectName(QStringLiteral("activity.days"));
    column->addWidget(chart);

    const std::optional<SystemTime> since = DailyActivity::countingSince(state.days, calendar);
    // Shown only while the first of the bars has no count and a starting day is known. With counts
    // on just the last three days the note appears; once the first bar has a count it is left out.
    if (!bars.front().written && since) {
        column->addSpacing(8);
        auto *counting = new PanelLabel(tr("Counting since %1.").arg(qtText(calendar.format(*since, "MMMd"))),
                                        Typography::font(11), m_palette.secondaryText(), section);
        counting->setObjectName(QStringLiteral("activity.countingSince"));
        column->addWidget(counting);
    }
    return section;
}

} // namespace sorvik

#include "moc_MenuBarActivityPage.cpp"
