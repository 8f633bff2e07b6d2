/*
 * Works out where the tray panel goes: its tallest height, whether it opens above or below the
 * anchor, and a top-left corner kept inside the available area.
 */
#include "Disk_Sorvik_Monitor/tray/PanelPlacement.h"

#include "SorvikWidgetViews/pages/MenuBarPanel.h"

#include <algorithm>

namespace sorvik {

int PanelPlacement::maxHeight(const QRect &available)
{
    return std::min(available.height() - kScreenRoom, MenuBarPanel::kMaxHeight);
}

bool PanelPlacement::opensUpward(const QRect &anchor, const QRect &screen)
{
    // Screen y grows downward, so a lower-half anchor opens upward; a tie opens downward.
    return anchor.center().y() > screen.center().y();
}

QPoint PanelPlacement::origin(const QRect &anchor, const QRect &screen, const QRect &available, const QSize &size)
{
    const int left = available.x();
    // Not QRect::right(), which is one pixel less than x + width.
    const int right = available.x() + available.width();
    const int top = available.y();
    const int bottom = available.y() + available.height();

    int x = anchor.x();
    if (x <= left + kMargin)
        x = left + kMargin;
    // Applied after the left limit, so a panel too wide for both spills off the left.
    x = std::min(x, right - size.width() - kMargin);

    int y = opensUpward(anchor, screen) ? std::min(anchor.y(), bottom) - kMargin - size.height()
                                        : std::max(anchor.y() + anchor.height(), top) + kMargin;
    // A pointer in the middle of a small screen could push it off either edge.
    y = std::max(top, std::min(y, bottom - size.height()));
    return { x, y };
}

} // namespace sorvik
