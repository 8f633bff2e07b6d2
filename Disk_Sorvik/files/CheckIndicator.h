#pragma once
// The tick boxes of the file lists in the dark look: the style draws their frame darker than the dark
// canvas, so an empty box vanished. This traces the frame in a colour that stands out from the canvas.

class QPainter;
class QRect;
class QWidget;

namespace sorvik {

struct CheckIndicator
{
    // Call after the style drew the box into rect; does nothing in the light look, where the frame shows.
    static void outline(QPainter *painter, const QRect &rect, const QWidget *widget, bool enabled);
};

} // namespace sorvik
