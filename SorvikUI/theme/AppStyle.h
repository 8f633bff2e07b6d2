#pragma once
// The style of our programs: Fusion, with tick boxes that show where they are. Fusion frames a box in a
// shade of the window colour, which on our canvas leaves an empty box faint in the light look and all but
// invisible in the dark one; here every tick box (in item views as well as on its own) gets a frame that
// stands out from the canvas and the cards by at least 3:1, and a list's box the keyboard is on gets a ring
// around it.

#include <QProxyStyle>

namespace sorvik {

class AppStyle : public QProxyStyle
{
    Q_OBJECT
public:
    AppStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
};

} // namespace sorvik
