#pragma once
// The ring that shows where the keyboard is, on a control or a list's row it reached. It shows once the
// keyboard moved the focus (Tab, Shift+Tab, the arrows in a list); a click leaves none.

#include <QColor>
#include <QRectF>

class QAbstractItemView;
class QPainter;
class QStyleOptionViewItem;
class QWidget;

namespace sorvik {

class FocusRing
{
public:
    FocusRing() = delete;

    // The control has the focus and its window last moved it by keyboard.
    static bool shows(const QWidget *control);
    // The row is the current one of a list that shows its ring.
    static bool showsOn(const QStyleOptionViewItem &row);
    // The arrow keys move the keyboard through a list's rows as Tab moves it through controls: from the
    // first of them on, the list's window shows its rings.
    static void followArrowKeys(QAbstractItemView *list);
    // The ring just inside the shape; on an accent fill it is drawn light, else in the accent colour.
    static void paint(QPainter &painter, const QRectF &shape, qreal radius, const QWidget *widget,
                      bool onAccent = false);
};

} // namespace sorvik
