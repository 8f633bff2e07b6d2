#pragma once
// Draws one page row of the sidebar, the same way for the list's rows and the pinned rows: the symbol
// in a 20-pixel frame, the title, an optional count badge, and the selection, filled with the accent
// while the window is the active one and with a quieter tone while it is not.

#include <QString>

#include <string_view>

class QPainter;
class QRect;
class QWidget;

namespace sorvik {

struct SidebarRowPainter
{
    static constexpr int kPadding = 8;
    static constexpr int kIconFrame = 20;
    static constexpr int kIconSize = 16;

    std::string_view symbol;
    QString title;
    bool selected = false;
    bool activeWindow = true;
    bool enabled = true;
    // Symbols in the list are drawn in the accent colour, pinned ones in the text colour.
    bool accentSymbol = true;
    qreal radius = 6;
    int badge = 0; // none when 0
    // The keyboard is on the row.
    bool focused = false;

    void paint(QPainter &painter, const QRect &rect, const QWidget *widget) const;

private:
    void paintBadge(QPainter &painter, const QRect &rect, const QWidget *widget) const;
};

} // namespace sorvik
