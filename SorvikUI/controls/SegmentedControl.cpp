/*
 * Builds a row of buttons over a painted track and passes each click on as a position. The
 * constructor does all the setting up: it makes one Segment per title, marks the selected one and
 * connects it to the callback. Nothing here moves the selection afterwards, so a click changes no
 * colours or fonts by itself.
 */
#include "SorvikUI/controls/SegmentedControl.h"

#include "SorvikUI/controls/PointerCursor.h"
#include "SorvikUI/theme/Typography.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace sorvik {
namespace {

constexpr int kSegmentInset = 2;

// One segment: checkable so assistive technologies read the selected one as selected, but a click
// never changes that itself; the owner answers with a new selection.
class Segment : public QAbstractButton
{
public:
    Segment(const QString &title, bool selected, const SegmentedControl::Colors &colors,
            const SegmentedControl::Style &style, QWidget *parent)
        : QAbstractButton(parent)
        , m_colors(colors)
        , m_height(style.height)
    {
        setText(title);
        setAccessibleName(title);
        setCheckable(true);
        setChecked(selected);
        // The weight is chosen once, here, and does not follow a later change of the checked
        // state.
        setFont(Typography::font(style.fontSize, selected ? QFont::DemiBold : QFont::Medium));
        if (style.segmentWidth)
            setFixedSize(*style.segmentWidth, style.height);
        else
            setFixedHeight(style.height);
        // With a set width the segment keeps it; otherwise it grows with the room the row has.
        setSizePolicy(style.segmentWidth ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Fixed);
        PointerCursor::apply(this);
    }

    QSize sizeHint() const override { return { fontMetrics().horizontalAdvance(text()) + 16, m_height }; }
    // A minimum width of zero lets the row squeeze a segment below its title, which paintEvent()
    // then elides.
    QSize minimumSizeHint() const override { return { 0, m_height }; }

protected:
    // QAbstractButton calls this on a click before it emits clicked(); its own version would
    // toggle a checkable button.
    void nextCheckState() override { }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF tile(rect());
        if (isChecked()) {
            QPainterPath shadow;
            shadow.addRoundedRect(tile.adjusted(0, 1, 0, 1), 5, 5);
            painter.fillPath(shadow, QColor(0, 0, 0, 36));
            QPainterPath fill;
            fill.addRoundedRect(tile, 5, 5);
            painter.fillPath(fill, m_colors.tile);
        }
        painter.setPen(isChecked() ? m_colors.selectedTitle : m_colors.title);
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine,
                         fontMetrics().elidedText(text(), Qt::ElideRight, width()));
    }

private:
    SegmentedControl::Colors m_colors;
    int m_height;
};

} // namespace

SegmentedControl::SegmentedControl(const QStringList &titles, int selected, const Colors &colors,
                                   std::function<void(int)> select, Style style, QWidget *parent)
    : QWidget(parent)
    , m_colors(colors)
    , m_selected(selected)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kSegmentInset, kSegmentInset, kSegmentInset, kSegmentInset);
    row->setSpacing(2);
    // A selected position outside the titles, such as -1, simply leaves every segment unchecked.
    for (int position = 0; position < titles.size(); ++position) {
        auto *segment = new Segment(titles[position], position == selected, colors, style, this);
        // The callback is captured by copy because the constructor's parameter is gone by the time
        // of a click. An empty one makes clicks do nothing.
        connect(segment, &QAbstractButton::clicked, this, [select, position] {
            if (select)
                select(position);
        });
        row->addWidget(segment);
        m_segments.append(segment);
    }
    // The default height of 22 gives a control 26 high, with the inset above and below the
    // segments.
    setFixedHeight(style.height + 2 * kSegmentInset);
    setSizePolicy(style.segmentWidth ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The children paint over this, and unselected segments draw only their title, so the track shows
// through them.
void SegmentedControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath track;
    track.addRoundedRect(QRectF(rect()), 7, 7);
    painter.fillPath(track, m_colors.track);
}

} // namespace sorvik

#include "moc_SegmentedControl.cpp"
