#pragma once
// A one-pixel line between two rows or above a bar, in the canvas line colour of the look in force.

#include <QWidget>

namespace sorvik {

class Divider : public QWidget
{
public:
    explicit Divider(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace sorvik
