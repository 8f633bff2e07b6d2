#pragma once
// The indeterminate activity indicator: twelve spokes that turn while it is shown, small (16 px) in a line
// of text, large (32 px) on its own. It costs nothing while hidden.

#include <QWidget>

class QTimer;

namespace sorvik {

class Spinner : public QWidget
{
    Q_OBJECT
public:
    enum class Size { small, large };

    explicit Spinner(Size size = Size::small, QWidget *parent = nullptr);

    bool isTurning() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTimer *m_turn;
    int m_step = 0;
};

} // namespace sorvik
