#pragma once
// The chart of the change card: the used space over the period as a line against the level at its
// start (red above, green below, each run with a faint band down to the start level), or the change of
// each time slot as bars about a zero line. Time labels run along the bottom, sizes on the right. While
// the pointer rests on it, a rule and a small label name the time, the used space or change, and the
// difference at that point.

#include "SorvikKit/overview/ChangeChartData.h"
#include "SorvikKit/overview/OverviewCard.h"
#include "shared/activity/ActivityCalendar.h"

#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

namespace sorvik {

class ChangeGraph : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 132;
    // A level line still spans this much above and below it.
    static constexpr double kMinimumPad = 50'000'000;

    ChangeGraph(QWidget *parent = nullptr);

    void setData(std::vector<UsagePoint> points, std::uint64_t baseline, ChangePeriod period, ChangeChart style,
                 SystemTime now, ActivityCalendar calendar = ActivityCalendar());

    const std::vector<UsagePoint> &points() const { return m_points; }
    const std::vector<ChangeBar> &bars() const { return m_bars; }
    ChangeChart style() const { return m_style; }

    // The pointer at x (in the graph's coordinates) or gone.
    void hoverAt(double x);
    void hoverEnded();
    const std::optional<SystemTime> &hovered() const { return m_hovered; }
    // The lines of the hover label (date, extra lines, signed change); empty without a hovered mark.
    QStringList hoverLines() const;

    // The value range of the line chart: the points and the baseline, padded by 15 % (at least 50 MB),
    // never below 0.
    static std::pair<double, double> lineDomain(const std::vector<UsagePoint> &points, std::uint64_t baseline);
    // The bar chart's half range: the largest change plus a quarter of it (at least 50 MB).
    static double barDomain(const std::vector<ChangeBar> &bars);
    // The point closest to date; the earlier of two equally close ones.
    static std::optional<UsagePoint> nearestPoint(const std::vector<UsagePoint> &points, SystemTime date);
    // The first bar with start <= date < end.
    static std::optional<ChangeBar> barAt(const std::vector<ChangeBar> &bars, SystemTime date);
    // "+1.2 GB", "−300 MB", or "0"; compact sizes for the bar labels.
    static QString signedSize(std::int64_t bytes, bool compact = false);
    // Bars carry their change as a label when fewer than eight are drawn.
    static bool barsLabelled(const std::vector<ChangeBar> &bars) { return bars.size() < 8; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    struct Frame;
    Frame frame() const;
    void paintAxes(QPainter &painter, const Frame &frame) const;
    void paintLine(QPainter &painter, const Frame &frame) const;
    void paintBars(QPainter &painter, const Frame &frame) const;
    void paintHover(QPainter &painter, const Frame &frame) const;
    std::vector<SystemTime> timeMarks() const;
    QString timeLabel(SystemTime date) const;
    QString hoverDate(SystemTime date) const;

    std::vector<UsagePoint> m_points;
    std::vector<ChangeBar> m_bars;
    std::uint64_t m_baseline = 0;
    ChangePeriod m_period = ChangePeriod::week;
    ChangeChart m_style = ChangeChart::line;
    SystemTime m_now;
    ActivityCalendar m_calendar;
    std::optional<SystemTime> m_hovered;
};

} // namespace sorvik
