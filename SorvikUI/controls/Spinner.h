#pragma once
// The small indeterminate progress indicator: twelve short strokes, the brightest one going round while
// the indicator is on screen. Drawn in the secondary text colour unless told otherwise.

#include "SorvikUI/theme/ThemeColor.h"

#include <QBasicTimer>
#include <QWidget>

#include <optional>

namespace sorvik {

class Spinner : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSmall = 16;
    static constexpr int kMini = 12;

    explicit Spinner(int side = kSmall, QWidget *parent = nullptr);

    void setColor(ThemeColor color);
    // The stroke drawn brightest now, 0 to 11.
    int step() const { return m_step; }

    QSize sizeHint() const override { return { m_side, m_side }; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    int m_side;
    std::optional<ThemeColor> m_color;
    QBasicTimer m_timer;
    int m_step = 0;
};

} // namespace sorvik
