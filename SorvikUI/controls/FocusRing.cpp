/*
 * Shows a ring when two things hold: the focus is there and the window carries Qt's mark for focus
 * moved by keyboard. The mark belongs to the window, so its controls and rows share it; a key
 * filter on lists sets it for navigation keys as well.
 */
#include "SorvikUI/controls/FocusRing.h"

#include "SorvikUI/theme/Theme.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QWidget>

namespace sorvik {
namespace {

constexpr qreal kWidth = 1.5;

class ArrowKeys : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // The filter runs before the list handles the key, so the mark is set by the time the
            // new row is painted.
            static_cast<QWidget *>(watched)->window()->setAttribute(Qt::WA_KeyboardFocusChange);
            break;
        default:
            break;
        }
        // The key must still reach the list, which does the moving.
        return false;
    }
};

} // namespace

void FocusRing::followArrowKeys(QAbstractItemView *list)
{
    // The list owns the filter, which lives as long as it does.
    list->installEventFilter(new ArrowKeys(list));
}

bool FocusRing::shows(const QWidget *control)
{
    return control && control->hasFocus() && control->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

bool FocusRing::showsOn(const QStyleOptionViewItem &row)
{
    // An option without a widget has no window to ask, so it gets no ring.
    return row.state.testFlag(QStyle::State_HasFocus) && row.widget &&
        row.widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void FocusRing::paint(QPainter &painter, const QRectF &shape, qreal radius, const QWidget *widget, bool onAccent)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(onAccent ? QColor(255, 255, 255, 220) : Theme::accent.resolve(widget), kWidth));
    // The pen straddles its path: moved in by 1.5, a 1.5 px line leaves 0.75 px to the shape's
    // edge. The radius shrinks alike, 6 to 4.5, to keep the corners parallel.
    const qreal inset = kWidth;
    painter.drawRoundedRect(shape.adjusted(inset, inset, -inset, -inset), radius - inset, radius - inset);
    painter.restore();
}

} // namespace sorvik
