#pragma once
// A symbol of the panel drawn in one colour at a square size, such as the drive icon of a row or the
// warning triangle before a low free-space figure.

#include <QColor>
#include <QWidget>

#include <string>

namespace sorvik {

class PanelSymbol : public QWidget
{
    Q_OBJECT
public:
    PanelSymbol(std::string symbol, int size, const QColor &color, QWidget *parent = nullptr);

    const std::string &symbol() const { return m_symbol; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::string m_symbol;
    int m_size;
    QColor m_color;
};

} // namespace sorvik
