#pragma once
// A plain stretch of desktop behind a view that draws its own rounded card (the tray panel, a desktop
// widget), so its edge and border show in the picture.

#include "SorvikUI/theme/Look.h"

#include <QWidget>

namespace sorvik::render {

class Backdrop : public QWidget
{
public:
    Backdrop(QWidget *content, Look look);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Look m_look;
};

} // namespace sorvik::render
