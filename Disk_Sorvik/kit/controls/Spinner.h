#pragma once
// The small indeterminate progress indicator: an arc that turns while the spinner is shown.

#include <QTimer>
#include <QWidget>

namespace sorvik {

class Spinner : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSize = 16;

    explicit Spinner(QWidget *parent = nullptr);

    QSize sizeHint() const override { return { kSize, kSize }; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTimer m_timer;
    int m_angle = 0;
};

} // namespace sorvik
