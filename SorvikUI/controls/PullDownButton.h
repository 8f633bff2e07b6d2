#pragma once
// A button that opens its menu on press, with a small chevron after its title (not the style's arrow
// tucked into the corner), so it reads as a pull-down menu. Shows the pointing hand. Its menu closes once
// an item is chosen, however it was chosen: a click, a key or a screen reader's action on the item.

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
    void actionEvent(QActionEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

} // namespace sorvik
