#pragma once
// A symbol drawn in one theme colour, centred in a square: the marks beside checks that need no run
// state (good to know, fine, not checked). Decorative unless given an accessible name.

#include "SorvikUI/theme/ThemeColor.h"

#include <QWidget>

#include <string>

namespace sorvik {

class SymbolMark : public QWidget
{
    Q_OBJECT
public:
    SymbolMark(std::string symbol, ThemeColor tint, int symbolSide, int frameSide, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::string m_symbol;
    ThemeColor m_tint;
    int m_symbolSide;
};

} // namespace sorvik
