/*
 * Measures the runs with their own fonts and paints them from left to right as one line, the
 * largest ascent setting the baseline. A layout may narrow the widget down to zero, and painting
 * stops when the room runs out.
 */
#include "SorvikWidgetViews/panel/RunsLabel.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace sorvik {

RunsLabel::RunsLabel(std::vector<Run> runs, QWidget *parent)
    : QWidget(parent)
    , m_runs(std::move(runs))
{
    setAccessibleName(text());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QString RunsLabel::text() const
{
    QString all;
    for (const Run &run : m_runs)
        all += run.text;
    return all;
}

QSize RunsLabel::sizeHint() const
{
    int width = 0;
    int ascent = 0;
    int descent = 0;
    for (const Run &run : m_runs) {
        const QFontMetrics metrics(run.font);
        width += metrics.horizontalAdvance(run.text);
        ascent = std::max(ascent, metrics.ascent());
        descent = std::max(descent, metrics.descent());
    }
    // The two maxima may come from different runs: ascents 20 and 9 with descents 5 and 7 give 20
    // + 7 + 1 = 28.
    return { width, ascent + descent + 1 };
}

QSize RunsLabel::minimumSizeHint() const
{
    return { 0, sizeHint().height() };
}

void RunsLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    int ascent = 0;
    for (const Run &run : m_runs)
        ascent = std::max(ascent, QFontMetrics(run.font).ascent());
    // Centres that height in the widget: 40 px high gives 6 + 20 = 26.
    const int baseline = (height() - sizeHint().height()) / 2 + ascent;
    int x = 0;
    for (const Run &run : m_runs) {
        const QFontMetrics metrics(run.font);
        const int room = width() - x;
        if (room <= 0)
            break;
        const QString shown = metrics.elidedText(run.text, Qt::ElideRight, room);
        painter.setFont(run.font);
        painter.setPen(run.color);
        painter.drawText(x, baseline, shown);
        x += metrics.horizontalAdvance(shown);
        // A cut run already ends the line, so a shorter one after it must not follow the ellipsis.
        if (shown != run.text)
            break;
    }
}

} // namespace sorvik

#include "moc_RunsLabel.cpp"
