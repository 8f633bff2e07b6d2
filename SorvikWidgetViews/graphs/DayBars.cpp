/*
 * Lays out one column widget per day when constructed. The bar heights are worked out first for
 * the whole row, because each depends on the busiest day, and are then matched to the days by
 * index. Each column stacks a painted bar area over a label and carries a spoken name. Nothing is
 * recomputed later; painting only uses the height and colour stored in each bar area.
 */
#include "SorvikWidgetViews/graphs/DayBars.h"

#include "SorvikUI/theme/Typography.h"
#include "SorvikWidgetViews/panel/PanelLabel.h"
#include "shared/files/WidgetFormat.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace sorvik {
namespace {

// The bar area of one column: the bar grows from the bottom.
class BarArea : public QWidget
{
public:
    BarArea(std::optional<double> height, QColor color, int areaHeight, QWidget *parent)
        : QWidget(parent)
        , m_height(height)
        , m_color(color)
    {
        setFixedHeight(areaHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // A day without a count draws nothing, but the widget keeps its fixed height, so its label
        // stays level with the others.
        if (!m_height)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath bar;
        // Widget y runs downwards, so a bar of 30 in an area of 48 starts at y 18 and ends at the
        // bottom edge.
        bar.addRoundedRect(QRectF(0, height() - *m_height, width(), *m_height), 2, 2);
        painter.fillPath(bar, m_color);
    }

private:
    std::optional<double> m_height;
    QColor m_color;
};

// Builds one column; the cell belongs to parent, and the bar area and label belong to the cell, so
// Qt deletes them together.
QWidget *column(const DailyActivity::Bar &bar, std::optional<double> barHeight, const WidgetPalette &palette,
                int height, const ActivityCalendar &calendar, QWidget *parent)
{
    auto *cell = new QWidget(parent);
    auto *stack = new QVBoxLayout(cell);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);
    QColor fill = palette.orange;
    fill.setAlphaF(bar.isToday ? 1.0f : 0.55f);
    stack->addWidget(new BarArea(barHeight, fill, height, cell));

    const QString day = bar.isToday ? DayBars::tr("Today") : QString::fromStdString(calendar.format(bar.date, "EEE"));
    QColor ink = bar.isToday ? palette.primaryText() : palette.secondaryText();
    // This replaces the opacity of the chosen ink, and it applies to today as well when today has
    // no count.
    if (!bar.written)
        ink.setAlphaF(0.5f);
    auto *label = new PanelLabel(day, Typography::font(10, bar.isToday ? QFont::DemiBold : QFont::Normal), ink, cell);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    label->setMinimumScale(0.8);
    // With an ignored width hint, a long weekday name cannot make its column wider than the
    // others.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    stack->addWidget(label);

    // The spoken name asks the calendar for the full weekday, where the label uses the short form.
    const QString spokenDay =
        bar.isToday ? DayBars::tr("Today") : QString::fromStdString(calendar.format(bar.date, "EEEE"));
    // Zero bytes is a counted day and is read out as an amount; only a missing value is read out
    // as not counted.
    cell->setAccessibleName(
        bar.written
            ? DayBars::tr("%1, %2 written").arg(spokenDay, QString::fromStdString(WidgetFormat::bytes(*bar.written)))
            : DayBars::tr("%1, not counted").arg(spokenDay));
    cell->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return cell;
}

} // namespace

DayBars::DayBars(std::vector<DailyActivity::Bar> bars, const WidgetPalette &palette, int height,
                 const ActivityCalendar &calendar, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const std::vector<std::optional<double>> heights = barHeights(bars, height);
    for (std::size_t i = 0; i < bars.size(); ++i) {
        QWidget *cell = column(bars[i], heights[i], palette, height, calendar, this);
        // Equal stretch factors share the spare width evenly between the days.
        row->addWidget(cell, 1, Qt::AlignBottom);
        m_columns.append(cell);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

std::vector<std::optional<double>> DayBars::barHeights(const std::vector<DailyActivity::Bar> &bars, double height)
{
    std::uint64_t peak = 0;
    // A day not counted enters as 0 and so cannot change the peak.
    for (const auto &bar : bars)
        peak = std::max(peak, bar.written.value_or(0));
    // If all counted days are zero, dividing by 1 gives 0 instead of 0/0.
    const double divisor = peak == 0 ? 1.0 : static_cast<double>(peak);
    std::vector<std::optional<double>> out;
    out.reserve(bars.size());
    for (const auto &bar : bars) {
        if (!bar.written)
            out.push_back(std::nullopt);
        else
            out.push_back(std::max(static_cast<double>(*bar.written) / divisor * height, 2.0));
    }
    return out;
}

} // namespace sorvik

#include "moc_DayBars.cpp"
