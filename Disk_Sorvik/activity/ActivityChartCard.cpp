/*
 * Charts the model's reads and writes and handles hovering over them. refresh() builds a series
 * for the model's range and passes it to the totals, the graph and the axis labels, then places
 * the hover again. Canvas owns the graph, marker and tip and reports pointer moves to the card,
 * which turns an x position into a point index and positions the marker and tip from it. The index
 * is the only hover state, so pointer moves, resizes and new data all end in placeHover().
 * pointAt() and markerX() must use the same slot arithmetic, or the marker would stand beside the
 * point it names.
 */
#include "Disk_Sorvik/activity/ActivityChartCard.h"

#include "Disk_Sorvik/activity/ActivityInk.h"
#include "Disk_Sorvik/activity/ActivityTileTitle.h"
#include "SorvikKit/activity/ActivityModel.h"
#include "SorvikUI/controls/SegmentedControl.h"
#include "SorvikUI/theme/Theme.h"
#include "SorvikUI/theme/Typography.h"
#include "SorvikWidgetViews/graphs/MirroredGraph.h"
#include "shared/activity/ActivityChart.h"
#include "shared/files/WidgetFormat.h"
#include "shared/text/Format.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace sorvik {
namespace {

// The distance in pixels from the marker to the tip's left edge; kTipTop is the tip's fixed
// distance from the top.
constexpr double kTipGap = 8;
constexpr int kTipTop = 4;

MirroredGraph::Style graphStyle(ActivitySeries::Style style)
{
    return style == ActivitySeries::Style::area ? MirroredGraph::Style::area : MirroredGraph::Style::bars;
}

} // namespace

// The time and the two amounts of the hovered point, on a small raised card.
class ActivityChartCard::HoverTip : public QWidget
{
public:
    explicit HoverTip(QWidget *parent)
        : QWidget(parent)
        , m_time(ActivityInk::label(Typography::font(11, QFont::DemiBold), this))
        , m_read(ActivityInk::label(Typography::font(11), this))
        , m_written(ActivityInk::label(Typography::font(11), this))
    {
        setObjectName(QStringLiteral("chart.tip"));
        // The tip lies over the canvas. If it took mouse events, a pointer moving onto it would
        // leave the canvas and end the hover that shows it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *stack = new QVBoxLayout(this);
        stack->setContentsMargins(8, 6, 8, 6);
        stack->setSpacing(2);
        for (QLabel *line : { m_time, m_read, m_written })
            stack->addWidget(line);
    }

    void present(const ActivitySeries::Point &point, bool isRate, const ActivityCalendar &calendar)
    {
        m_time->setText(QString::fromStdString(calendar.format(point.date, "jmm")));
        m_read->setText(amount(point.read, isRate) + tr(" read"));
        m_written->setText(amount(point.written, isRate) + tr(" written"));
        for (QLabel *line : { m_time, m_read, m_written })
            ActivityInk::paint(line, ActivityInk::strong(lookOf(this)));
        // The new texts may be wider or narrower than the last ones, and no outer layout sizes the
        // tip, so it has to fit itself each time.
        adjustSize();
        setVisible(true);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Look look = lookOf(this);
        QPainterPath shape;
        // The half-pixel inset centres the 1-pixel outline on pixels and keeps all of it inside
        // the widget, where it would otherwise be cut in half at the edges.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        painter.fillPath(shape, Theme::canvasRaised.resolve(look));
        painter.strokePath(shape, QPen(Theme::canvasLine.resolve(look), 1));
    }

private:
    QLabel *m_time;
    QLabel *m_read;
    QLabel *m_written;
};

// The graph's area: dashed gridlines behind the graph, the hover marker and tip over it. It follows the
// pointer and tells the card where it is.
class ActivityChartCard::Canvas : public QWidget
{
public:
    // The graph starts empty with placeholder style and palette; the card's refresh() supplies the
    // real values.
    Canvas(ActivityChartCard &card, QWidget *parent)
        : QWidget(parent)
        , m_card(card)
        , m_graph(new MirroredGraph({}, {}, 0, 0, MirroredGraph::Style::bars, WidgetPalette(Look::light), this))
        , m_marker(new QWidget(this))
        , m_tip(new HoverTip(this))
    {
        setObjectName(QStringLiteral("chart.graph"));
        setFixedHeight(kGraphHeight);
        // Without tracking, Qt sends move events only while a mouse button is held, and plain
        // hovering would go unnoticed.
        setMouseTracking(true);
        // The graph covers the whole canvas, so it has to let the pointer through for
        // mouseMoveEvent() to be called here.
        m_graph->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_marker->setObjectName(QStringLiteral("chart.marker"));
        m_marker->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The marker is a bare widget whose filled background is the visible line; placeHover()
        // sets its colour through the Window role.
        m_marker->setAutoFillBackground(true);
        m_marker->hide();
        m_tip->hide();
    }

    MirroredGraph *graph() const { return m_graph; }
    QWidget *marker() const { return m_marker; }
    HoverTip *tip() const { return m_tip; }

    void setGridColor(const QColor &color)
    {
        m_grid = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QPen pen(m_grid, 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setDashPattern({ 3, 3 });
        painter.setPen(pen);
        // At the height of 170 the lines fall at 0.5, 42.5, 127.5 and 169.5. The outer two are
        // moved in by half a pixel so that their full width stays visible.
        const double h = height();
        // The centre line belongs to the graph.
        for (const double y : { 0.5, h / 4, 3 * h / 4, h - 0.5 })
            painter.drawLine(QPointF(0, y), QPointF(width(), y));
    }

    // The graph is in no layout and must be sized by hand. Slot width depends on the canvas width,
    // so a hovered point's marker and tip have to move too.
    void resizeEvent(QResizeEvent *) override
    {
        m_graph->setGeometry(rect());
        m_card.placeHover();
    }

    void mouseMoveEvent(QMouseEvent *event) override { m_card.hoverAt(event->position().x()); }
    void leaveEvent(QEvent *) override { m_card.hoverEnded(); }

private:
    ActivityChartCard &m_card;
    MirroredGraph *m_graph;
    QWidget *m_marker;
    HoverTip *m_tip;
    QColor m_grid;
};

ActivityChartCard::ActivityChartCard(ActivityModel &model, QWidget *parent)
    : CardFrame(parent)
    , m_model(model)
    , m_header(new QHBoxLayout)
    , m_picker(m_header, tr("Range"), QStringLiteral("chart.range"))
    , m_totals(new QLabel(this))
    , m_canvas(new Canvas(*this, this))
    , m_axisRow(new QHBoxLayout)
{
    setObjectName(QStringLiteral("chartCard"));
    content()->setSpacing(10);
    m_header->addWidget(new ActivityTileTitle(tr("Reads and Writes"), this));
    m_header->addSpacing(12);
    m_header->addStretch(1);
    content()->addLayout(m_header);
    m_totals->setObjectName(QStringLiteral("chart.totals"));
    // The totals line carries span markup for its bold amounts, so it is set to rich text
    // explicitly.
    m_totals->setTextFormat(Qt::RichText);
    m_totals->setFont(Typography::font(12));
    content()->addWidget(m_totals);
    content()->addWidget(m_canvas);
    m_axisRow->setSpacing(0);
    content()->addLayout(m_axisRow);
    refresh();
}

ActivityChartCard::~ActivityChartCard() = default;

QWidget *ActivityChartCard::graphArea() const
{
    return m_canvas;
}

QWidget *ActivityChartCard::tip() const
{
    return m_canvas->tip();
}

void ActivityChartCard::refresh()
{
    const ActivityRange range = m_model.range();
    // An index means a different time in another range, so the hover is dropped when the range
    // changes. A refresh within the same range keeps it.
    if (m_shownRange && *m_shownRange != range)
        m_hovered.reset();
    m_shownRange = range;
    m_series = ActivityChart::series(range, m_model.rates().rates, m_model.minutes(), m_model.hourly(),
                                     m_model.currentDays(), m_model.currentTime(), m_model.calendar());
    const WidgetPalette palette(lookOf(this));
    showPicker(range, palette.look);

    const QString title = QString::fromStdString(m_series.title);
    const QString read = amount(m_series.read, m_series.isRate);
    const QString written = amount(m_series.written, m_series.isRate);
    const QString strong = QStringLiteral("<span style=\"font-weight:600\">%1</span>");
    // Title and amounts are escaped because the label reads them as HTML. The accessible name
    // below uses the same strings unescaped, as plain text.
    m_totals->setText(title.toHtmlEscaped() + QStringLiteral(": ") + strong.arg(read.toHtmlEscaped()) + tr(" read · ") +
                      strong.arg(written.toHtmlEscaped()) + tr(" written"));
    ActivityInk::paint(m_totals, ActivityInk::muted(palette.look));

    std::vector<double> reads;
    std::vector<double> writes;
    for (const auto &point : m_series.points) {
        reads.push_back(point.read);
        writes.push_back(point.written);
    }
    // slotCount may exceed the number of points; pointAt() and markerX() treat the missing ones as
    // empty slots on the left.
    m_canvas->graph()->setSeries(std::move(reads), std::move(writes), int(m_series.slotCount), m_series.floor,
                                 graphStyle(m_series.style), palette);
    m_canvas->setGridColor(palette.canvasLine);
    m_canvas->setAccessibleName(title + QStringLiteral(": ") + read + tr(" read, ") + written + tr(" written"));
    setAxis(m_series.labels, palette.look);
    // Needed even if the pointer hasn't moved: the hovered index may now hold other amounts, or
    // lie past the end of a shorter series, in which case the marker and tip disappear.
    placeHover();
}

void ActivityChartCard::showPicker(ActivityRange range, Look look)
{
    QStringList titles;
    int selected = 0;
    // Titles are added in the order of allCases, so a position in the picker is also an index into
    // allCases, which the callback below relies on.
    for (const ActivityRange each : activityrange::allCases) {
        if (each == range)
            selected = int(titles.size());
        const auto title = activityrange::title(each);
        titles << QString::fromUtf8(title.data(), qsizetype(title.size()));
    }
    // The callback only changes the model's range; the card itself shows the new range at its next
    // refresh().
    m_picker.show(
        titles, selected, look,
        [this](int position) { m_model.setRange(activityrange::allCases[std::size_t(position)]); }, this);
}

void ActivityChartCard::setAxis(const std::vector<std::string> &labels, Look look)
{
    QStringList texts;
    for (const auto &label : labels)
        texts << QString::fromStdString(label);
    // Labels are rebuilt only when their number or a text differs, which spares deleting and
    // creating widgets on refreshes that leave the axis as it was.
    bool same = texts.size() == m_axis.size();
    for (int i = 0; same && i < texts.size(); ++i)
        same = m_axis[i]->text() == texts[i];
    if (!same) {
        qDeleteAll(m_axis);
        m_axis.clear();
        for (int i = 0; i < texts.size(); ++i) {
            QLabel *label = ActivityInk::label(Typography::font(11), this, QStringLiteral("chart.axis"));
            label->setText(texts[i]);
            // The i > 0 test keeps a single label on the left, although it is also the last one.
            // With several, the first and last align to the graph's edges and the others are
            // centred.
            const bool last = i + 1 == texts.size() && i > 0;
            label->setAlignment((i == 0 ? Qt::AlignLeft : last ? Qt::AlignRight : Qt::AlignHCenter) | Qt::AlignVCenter);
            // Ignoring the text's own width, together with the equal stretch below, gives every
            // label the same share of the row however long its text is.
            label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            m_axisRow->addWidget(label, 1);
            label->show();
            m_axis.append(label);
        }
    }
    // Runs for kept labels as well, since the look can change while the texts stay the same.
    for (QLabel *label : m_axis)
        ActivityInk::paint(label, ActivityInk::muted(look));
}

void ActivityChartCard::hoverAt(double x)
{
    const std::optional<int> index = pointAt(x, m_canvas->width(), m_series);
    // Moves within one slot, or across empty slots, change nothing and return before any widget is
    // touched.
    if (index == m_hovered)
        return;
    m_hovered = index;
    placeHover();
}

void ActivityChartCard::hoverEnded()
{
    if (!m_hovered)
        return;
    m_hovered.reset();
    placeHover();
}

// Brings the marker and tip in line with m_hovered and the current series, size and look. It can
// be called at any time, as it checks the index itself and hides both when there is no such point.
void ActivityChartCard::placeHover()
{
    const int n = int(m_series.points.size());
    const bool shows = m_hovered && *m_hovered >= 0 && *m_hovered < n;
    m_canvas->marker()->setVisible(shows);
    if (!shows) {
        m_canvas->tip()->hide();
        return;
    }
    const double width = m_canvas->width();
    const double x = markerX(*m_hovered, width, m_series);
    const Look look = lookOf(this);
    QPalette markerPalette = m_canvas->marker()->palette();
    QColor fill = ActivityInk::muted(look);
    fill.setAlphaF(0.6f);
    markerPalette.setColor(QPalette::Window, fill);
    m_canvas->marker()->setPalette(markerPalette);
    // The slot's centre is rounded down to a whole pixel, and the marker is one pixel wide over
    // the full height.
    m_canvas->marker()->setGeometry(int(std::floor(x)), 0, 1, m_canvas->height());
    m_canvas->tip()->present(m_series.points[std::size_t(*m_hovered)], m_series.isRate, m_model.calendar());
    // Has to follow present(), which sets the texts and the size and makes the tip visible.
    m_canvas->tip()->move(int(std::round(tipLeft(x, width))), kTipTop);
    m_canvas->tip()->raise();
}

// Points fill the slots from the right. With a width of 600, 60 slots and 40 points, a slot is 10
// wide and the first 20 are empty: x = 205 is slot 20 and point 0, while x = 150 is slot 15, gives
// -5 and so no point. At x = 600 the index is 40, one past the last point, and there is none
// either.
std::optional<int> ActivityChartCard::pointAt(double x, double width, const ActivitySeries &series)
{
    const double slotWidth = width / double(std::max<std::int64_t>(series.slotCount, 1));
    // A canvas without width would make the division below meaningless. Written as a negation, the
    // test also catches NaN.
    if (!(slotWidth > 0))
        return std::nullopt;
    const auto slot = static_cast<std::int64_t>(std::trunc(x / slotWidth));
    const std::int64_t index = slot - (series.slotCount - std::int64_t(series.points.size()));
    if (index < 0 || index >= std::int64_t(series.points.size()))
        return std::nullopt;
    return int(index);
}

// The reverse of pointAt(): with 60 slots, 40 points and a width of 600, point 0 is centred at (20
// + 0 + 0.5) * 10 = 205. The index is not checked here, so callers must pass a valid one.
double ActivityChartCard::markerX(int index, double width, const ActivitySeries &series)
{
    const double slotWidth = width / double(std::max<std::int64_t>(series.slotCount, 1));
    const double offset = double(series.slotCount) - double(series.points.size());
    return (offset + index + 0.5) * slotWidth;
}

double ActivityChartCard::tipLeft(double markerX, double width)
{
    // In a graph 600 wide a marker at 205 puts the tip at 213. A marker at 500 would put it at
    // 508, so it stops at 450 and overlaps the marker instead of running off the right edge.
    return std::min(width - kTipRoom, std::max(markerX + kTipGap, 0.0));
}

QString ActivityChartCard::amount(double value, bool isRate)
{
    if (isRate)
        return QString::fromStdString(WidgetFormat::rate(value));
    // Converting a negative or NaN double to an unsigned integer is undefined in C++, so anything
    // not above 0 becomes 0. Fractions of a byte are dropped.
    return QString::fromStdString(Format::bytes(value > 0 ? std::uint64_t(value) : 0));
}

void ActivityChartCard::changeEvent(QEvent *event)
{
    CardFrame::changeEvent(event);
    // Label colours, the graph's palette and the grid colour are handed over as values during
    // refresh(), so they would keep the old look without another one.
    if (event->type() == QEvent::PaletteChange)
        refresh();
}

} // namespace sorvik

#include "moc_ActivityChartCard.cpp"
