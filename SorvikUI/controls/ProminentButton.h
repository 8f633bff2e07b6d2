#pragma once
// The button of a view's main action: white title and symbol on the accent colour, rounded, with the
// pointing hand over it. Dimmed while disabled.

#include <QPushButton>

#include <string>

namespace sorvik {

class ProminentButton : public QPushButton
{
    Q_OBJECT
public:
    explicit ProminentButton(const QString &title = {}, QWidget *parent = nullptr);

    // The symbol drawn before the title (none when empty).
    void setSymbol(std::string symbol);
    const std::string &symbol() const { return m_symbol; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    std::string m_symbol;
    bool m_hovered = false;
};

} // namespace sorvik
