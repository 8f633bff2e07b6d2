#pragma once
// A button that opens its menu on press, with a small chevron after its title (not the style's arrow
// tucked into the corner), so it reads as a pull-down menu. Shows the pointing hand.

#include <QToolButton>

namespace sorvik {

class PullDownButton : public QToolButton
{
    Q_OBJECT
public:
    explicit PullDownButton(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace sorvik
