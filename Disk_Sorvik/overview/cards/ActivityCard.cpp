/*
 * Shows the last hour and the last week of disk activity from snapshots that a shared reader
 * publishes. Coming on screen starts a timer and asks for a read; the reader answers through the
 * subscription made in the constructor, and filesRead passes the snapshot to setFiles, which
 * stores it and redraws. redraw works from the stored files and the present time alone, so it can
 * also be called when the palette or the monitor's switch changes. Hiding the card stops the
 * timer.
 */
#include "Disk_Sorvik/overview/cards/ActivityCard.h"

#include "Disk_Sorvik/overview/OverviewStores.h"
#include "Disk_Sorvik/overview/cards/CardContext.h"
#include "Disk_Sorvik/overview/cards/CardDivider.h"
#include "SorvikKit/monitor/MonitorStore.h"
#include "SorvikUI/controls/OverviewText.h"
#include "SorvikUI/controls/QtText.h"
#include "SorvikWidgetViews/graphs/DayBars.h"
#include "SorvikWidgetViews/graphs/MirroredGraph.h"
#include "shared/text/Format.h"

#include <QEvent>
#include <QLabel>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <limits>

namespace sorvik {

ActivityCard::ActivityCard(SharedFilesReader *files, std::function<bool()> monitorOn, const Clock &clock,
                           ActivityCalendar calendar, QWidget *parent)
    : CardFrame(parent)
    , m_reader(files)
    , m_monitorOn(std::move(monitorOn))
    , m_clock(clock)
    , m_calendar(std::move(calendar))
    , m_hourLine(OverviewText::make(QString(), TextStyle::body, OverviewText::Tone::secondary, this))
    , m_graph(new MirroredGraph({}, {}, kSlots, kFloor, MirroredGraph::Style::bars, WidgetPalette(lookOf(this)), this))
    , m_week(new QWidget(this))
    , m_weekLine(OverviewText::make(QString(), TextStyle::body, OverviewText::Tone::secondary, m_week))
{
    setObjectName(QStringLiteral("overview.activity"));
    setAccessibleName(tr("Disk Activity"));
    content()->setSpacing(12);
    content()->addWidget(
        OverviewText::make(tr("Disk Activity"), TextStyle::headline, OverviewText::Tone::primary, this));
    m_hourLine->setObjectName(QStringLiteral("overview.activity.hour"));
    m_hourLine->setWordWrap(true);
    content()->addWidget(m_hourLine);
    m_graph->setFixedHeight(64);
    m_graph->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    content()->addWidget(m_graph);

    auto *week = new QVBoxLayout(m_week);
    week->setContentsMargins(0, 0, 0, 0);
    week->setSpacing(12);
    week->addWidget(new CardDivider(m_week));
    QLabel *caption =
        OverviewText::make(tr("Written per day"), TextStyle::caption, OverviewText::Tone::secondary, m_week);
    caption->setFont(OverviewText::semibold(TextStyle::caption));
    week->addWidget(caption);
    m_weekLine->setObjectName(QStringLiteral("overview.activity.week"));
    week->addWidget(m_weekLine);
    content()->addWidget(m_week);
    // Gives the card a proper state before the first snapshot: with no activity the graph is
    // hidden and the hour line says why.
    redraw();
    if (m_reader)
        m_readerToken = m_reader->subscribe(
            [this](const SharedSnapshot &snapshot, const SharedFilesReader::Files &) { filesRead(snapshot); });
}

ActivityCard::~ActivityCard()
{
    // The reader outlives the card and its callback holds this, so a snapshot published later
    // would otherwise call into a destroyed card.
    if (m_reader)
        m_reader->unsubscribe(m_readerToken);
}

bool ActivityCard::isFresh(const DiskActivity &activity, SystemTime now)
{
    // An age of exactly 180 s still counts. A time 10 s ahead of now gives an age of -10 s, which
    // passes as well.
    return now - activity.updatedAt <= kFreshFor;
}

std::vector<double> ActivityCard::lastValues(const std::vector<std::uint64_t> &values, std::size_t count)
{
    // 70 values with a count of 60 skip the first 10; 40 values skip none. The sizes are compared
    // first because an unsigned 40 - 60 would wrap to a huge number.
    const std::size_t skip = values.size() > count ? values.size() - count : 0;
    std::vector<double> out;
    for (std::size_t i = skip; i < values.size(); ++i)
        out.push_back(double(values[i]));
    return out;
}

std::pair<std::uint64_t, std::uint64_t> ActivityCard::weekTotals(const std::vector<DailyActivity::Bar> &bars)
{
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t sum = 0;
    for (const auto &bar : bars) {
        // Compares with the room left instead of adding first, as the addition could wrap. With
        // sum at kMax - 5, a day of 10 gives kMax. Days without a figure add nothing.
        if (bar.written)
            sum = *bar.written > kMax - sum ? kMax : sum + *bar.written;
    }
    // Today is taken to be the last bar, so the bars must come oldest first. No bars, or no figure
    // for today, gives 0.
    const std::uint64_t today = bars.empty() ? 0 : bars.back().written.value_or(0);
    return { today, sum };
}

ActivityCard::Files ActivityCard::from(const SharedSnapshot &snapshot)
{
    return Files { snapshot.activity, snapshot.daily ? snapshot.daily->days : std::vector<DailyActivity::Day>() };
}

void ActivityCard::setFiles(Files files)
{
    m_files = std::move(files);
    redraw();
}

void ActivityCard::redraw()
{
    // One reading of the clock serves both the freshness test and the week's bars, so the two
    // parts of the card agree on the present.
    const SystemTime now = m_clock.now();
    const WidgetPalette palette(lookOf(this));
    const auto &activity = m_files.activity;
    const bool shown = activity && isFresh(*activity, now);
    if (shown) {
        const QString read = qtText(Format::bytes(activity->readTotal()));
        const QString written = qtText(Format::bytes(activity->writtenTotal()));
        m_hourLine->setText(tr("%1 read · %2 written in the last hour").arg(read, written));
        m_graph->setSeries(lastValues(activity->read, kSlots), lastValues(activity->written, kSlots), kSlots, kFloor,
                           MirroredGraph::Style::bars, palette);
        m_graph->setAccessibleName(tr("Last hour, %1 read, %2 written").arg(read, written));
    } else {
        // An empty m_monitorOn counts as off.
        m_hourLine->setText(m_monitorOn && m_monitorOn()
                                ? tr("Disk activity unavailable")
                                : tr("Turn on Run in the background in Settings to see disk activity."));
    }
    // When not shown, the graph keeps its old series but is hidden, so outdated bars are not seen.
    m_graph->setVisible(shown);

    const auto bars = DailyActivity::bars(m_files.days, 7, now, m_calendar);
    // Tests whether a day has a figure, not whether it is above 0: a week with a single recorded 0
    // still shows.
    const bool anyWritten = std::any_of(bars.begin(), bars.end(), [](const auto &bar) { return bar.written; });
    m_week->setVisible(anyWritten);
    // The bars are made afresh on each redraw. Deleting the old widget also takes it out of the
    // layout, and the pointer is cleared before the early return so that dayBars() cannot hand out
    // a deleted widget.
    delete m_dayBars;
    m_dayBars = nullptr;
    if (!anyWritten)
        return;
    const auto [today, sum] = weekTotals(bars);
    m_weekLine->setText(tr("%1 today · %2 this week").arg(qtText(Format::bytes(today)), qtText(Format::bytes(sum))));
    m_dayBars = new DayBars(bars, palette, 48, m_calendar, m_week);
    m_week->layout()->addWidget(m_dayBars);
}

void ActivityCard::read()
{
    // Nothing is returned here; the result arrives in filesRead through the subscription.
    if (m_reader)
        m_reader->refresh();
}

// What other views of the app asked for reaches the card too, but only while it is on screen.
void ActivityCard::filesRead(const SharedSnapshot &snapshot)
{
    // Qt marks a widget visible before it sends the show event, so the read started in showEvent
    // gets past this test.
    if (!isVisible())
        return;
    ++m_reads;
    setFiles(from(snapshot));
}

void ActivityCard::showEvent(QShowEvent *event)
{
    CardFrame::showEvent(event);
    // A further show event without a hide in between neither reads again nor restarts the minute.
    if (m_timer.isActive())
        return;
    read();
    m_timer.start(std::chrono::milliseconds(kReadEvery).count(), this);
}

void ActivityCard::hideEvent(QHideEvent *event)
{
    CardFrame::hideEvent(event);
    m_timer.stop();
}

void ActivityCard::timerEvent(QTimerEvent *event)
{
    // The base class may run timers of its own, so other ids are passed on.
    if (event->timerId() != m_timer.timerId())
        return CardFrame::timerEvent(event);
    read();
}

void ActivityCard::changeEvent(QEvent *event)
{
    CardFrame::changeEvent(event);
    // The graph and day bars are given their palette in redraw, so new colours reach them only by
    // drawing again.
    if (event->type() == QEvent::PaletteChange)
        redraw();
}

QWidget *activityCard(CardContext &context)
{
    MonitorStore &monitor = context.stores.monitor;
    // The card keeps a reference to the monitor store and to the clock, so both must outlive it.
    // It is returned without a parent, which leaves its ownership to the caller.
    auto *card = new ActivityCard(
        context.stores.files, [&monitor] { return monitor.isOn(); }, context.stores.clock);
    // The switch decides which line explains missing figures, so a change redraws the card from
    // the files it has, without a new read. With the card as receiver, the connection ends when
    // the card is destroyed.
    QObject::connect(&monitor, &MonitorStore::isOnChanged, card, &ActivityCard::redraw);
    return card;
}

} // namespace sorvik

#include "moc_ActivityCard.cpp"
