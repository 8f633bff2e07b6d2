#pragma once
// The small indeterminate progress indicator: an open arc that turns while it is on screen, for waits
// whose length nobody knows. Decorative; the view it stands in names what is awaited.

#include <QBasicTimer>
#include <QColor>
#include <QWidget>

namespace sorvik {

class BusyIndicator : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kStepMs = 80;
    static constexpr int kStepDegrees = 30;

    BusyIndicator(int side, const QColor &color, QWidget *parent = nullptr);

    void setColor(const QColor &color);
    bool isTurning() const { return m_timer.isActive(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QColor m_color;
    QBasicTimer m_timer;
    int m_angle = 0;
};

} // namespace sorvik
