#pragma once
// The small indeterminate progress indicator: an arc that keeps turning while it is shown, in the
// secondary ink colour unless given another.

#include <QColor>
#include <QWidget>

namespace sorvik {

class Spinner : public QWidget
{
    Q_OBJECT
public:
    explicit Spinner(int side, QColor color = {}, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    QColor m_color;
    int m_angle = 0;
    int m_timer = 0;
};

} // namespace sorvik
