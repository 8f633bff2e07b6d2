#pragma once
// The plain push button of settings rows and sheets: the desktop style's bordered button with some room
// around its title, and the pointing hand over it.

#include <QPushButton>

namespace sorvik {

class BorderedButton : public QPushButton
{
    Q_OBJECT
public:
    static constexpr int kHeight = 26;

    explicit BorderedButton(const QString &title = {}, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
};

} // namespace sorvik
