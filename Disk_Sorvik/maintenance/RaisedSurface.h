#pragma once
// A raised surface floating over the page (the fix bar, a tool's details): the raised fill with a hairline
// border inside its edge, over a soft shadow that falls 4 pixels down and fades out over `blur` pixels.

#include <QRectF>

class QPainter;
class QWidget;

namespace sorvik {

struct RaisedSurface
{
    double radius = 8;
    // Opacity of the shadow's black under the surface.
    double shadowOpacity = 0.14;
    int blur = 10;

    // widget: whose look the colours take.
    void paint(QPainter &painter, const QRectF &box, const QWidget *widget) const;
};

} // namespace sorvik
