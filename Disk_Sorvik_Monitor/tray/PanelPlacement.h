#pragma once
// Where the drop-down panel goes: under its anchor (the tray icon, or the pointer when the tray does
// not tell where its icon is), above it when the tray sits in the lower half of the screen, and
// always inside the screen's free area.

#include <QPoint>
#include <QRect>
#include <QSize>

namespace sorvik {

struct PanelPlacement
{
    // Space kept to the screen's edges and to the anchor.
    static constexpr int kMargin = 6;
    static constexpr int kScreenRoom = 24;

    // The tallest the panel may be on a screen with that free area.
    static int maxHeight(const QRect &available);
    static bool opensUpward(const QRect &anchor, const QRect &screen);
    // The panel's top-left corner.
    static QPoint origin(const QRect &anchor, const QRect &screen, const QRect &available, const QSize &size);
};

} // namespace sorvik
