/*
 * Shows today's written bytes, a line comparing them with a usual day, and a bar per recent day.
 * setDays() is the one entry for new data: it looks today up by its calendar key, derives both
 * texts and rebuilds the bars when needed. The two labels live as long as the tile, while the bars
 * widget is replaced and starts out missing.
 */
#include "Disk_Sorvik/activity/WrittenTodayTile.h"

#include "Disk_Sorvik/activity/ActivityInk.h"
#include "SorvikUI/theme/Typography.h"
#include "SorvikWidgetViews/graphs/DayBars.h"
#include "shared/activity/UsualDay.h"
#include "shared/text/Format.h"

#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace sorvik {

WrittenTodayTile::WrittenTodayTile(QWidget *parent)
    : ActivityTile(tr("Written Today"), parent)
    , m_value(new QLabel(QStringLiteral("—"), this))
    , m_comparison(new QLabel(this))
{
    m_value->setObjectName(QStringLiteral("writtenToday.value"));
    m_value->setTextFormat(Qt::PlainText);
    m_value->setFont(Typography::font(20, QFont::DemiBold));
    add(m_value);
    m_comparison->setObjectName(QStringLiteral("writtenToday.comparison"));
    m_comparison->setTextFormat(Qt::PlainText);
    m_comparison->setFont(Typography::font(12));
    m_comparison->setWordWrap(true);
    add(m_comparison);
    finish();
}

void WrittenTodayTile::setDays(const std::vector<DailyActivity::Day> &days, SystemTime now,
                               const ActivityCalendar &calendar, const WidgetPalette &palette)
{
    const std::optional<std::uint64_t> written = today(days, now, calendar);
    m_value->setText(written ? QString::fromStdString(Format::bytes(*written)) : QStringLiteral("—"));
    ActivityInk::paint(m_value, ActivityInk::strong(palette.look));
    // Without an entry for today the figure is a dash, but the comparison is made as if 0 bytes
    // had been written.
    m_comparison->setText(comparison(written.value_or(0), days, now, calendar));
    ActivityInk::paint(m_comparison, ActivityInk::muted(palette.look));

    // The bars are rebuilt only when they or the look change, not on every sample.
    std::vector<DailyActivity::Bar> bars = DailyActivity::bars(days, kBarDays, now, calendar);
    if (m_bars && bars == m_shownBars && m_shownLook == palette.look)
        return;
    // Null on the first call, which delete accepts; later the old widget leaves the layout as it
    // is destroyed, so the new one can take its place right under the comparison line.
    delete m_bars;
    m_bars = new DayBars(bars, palette, kBarHeight, calendar, this);
    m_bars->setObjectName(QStringLiteral("writtenToday.bars"));
    content()->insertWidget(content()->indexOf(m_comparison) + 1, m_bars);
    // A child created after its parent was shown stays hidden until it is shown itself.
    m_bars->show();
    m_shownBars = std::move(bars);
    m_shownLook = palette.look;
}

std::optional<std::uint64_t> WrittenTodayTile::today(const std::vector<DailyActivity::Day> &days, SystemTime now,
                                                     const ActivityCalendar &calendar)
{
    const std::string key = DailyActivity::key(now, calendar);
    for (auto day = days.rbegin(); day != days.rend(); ++day)
        if (day->day == key)
            return day->written;
    // No entry is kept apart from an entry of 0 bytes: the first shows a dash, the second a
    // figure.
    return std::nullopt;
}

QString WrittenTodayTile::comparison(std::uint64_t today, const std::vector<DailyActivity::Day> &days, SystemTime now,
                                     const ActivityCalendar &calendar)
{
    const UsualDay usual = UsualDay::compareDays(today, days, now);
    switch (usual.kind) {
    case UsualDay::Kind::less:
        return tr("Less than usual");
    case UsualDay::Kind::about:
        return tr("About your usual (") + QString::fromStdString(Format::bytes(usual.median)) + QStringLiteral(")");
    case UsualDay::Kind::times:
        // One decimal, with the default locale's decimal sign: a ratio of 2.34 reads 2.3× your
        // usual.
        return QLocale().toString(usual.ratio, 'f', 1) + tr("× your usual");
    case UsualDay::Kind::counting:
        break;
    }
    const std::optional<SystemTime> since = DailyActivity::countingSince(days, calendar);
    if (!since)
        return tr("Counting starts today.");
    return tr("Counting since ") + QString::fromStdString(calendar.format(*since, "MMMd")) + QStringLiteral(".");
}

} // namespace sorvik

#include "moc_WrittenTodayTile.cpp"
