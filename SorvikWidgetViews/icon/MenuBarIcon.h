#pragma once
// What the monitor's tray icon shows for the user's choice: the title (used share or free space) and
// one square image. A tray gives its icons a fixed square (22 px at 1×), so everything goes inside it:
// the title fitted to the square when no graph is shown, else the live graph of reads and writes
// scaled to the square's width with its 28 slots (the title then goes into the tooltip), and a warning
// triangle as a corner badge while the startup disk is low. Pure functions, no state.

#include "SorvikUI/theme/Look.h"
#include "shared/activity/LiveRates.h"
#include "shared/settings/MenuBarContent.h"
#include "shared/text/FormatContext.h"
#include "shared/volumes/VolumeCapacity.h"

#include <QIcon>
#include <QImage>
#include <QRectF>
#include <QSize>

#include <optional>
#include <string>
#include <vector>

namespace sorvik {

class MenuBarIcon
{
public:
    MenuBarIcon() = delete;

    // The graph's own proportions: 28 slots over 16 units of height.
    static constexpr QSize graphSize { 28, 16 };
    static constexpr int graphSlots = 28;
    static constexpr int traySize = 22;

    // Empty for the activity graph alone; "—" when the capacity is unknown.
    static std::string title(MenuBarContent content, const std::optional<VolumeCapacity> &capacity,
                             const FormatContext &context = {});

    // Each series over the larger of its own peak and 1,000,000 bytes per second, at most 1; values
    // that are negative or not finite count as 0. Only the newest 28 are kept.
    static std::vector<double> fractions(const std::vector<double> &series);

    // The triangle shows whenever the disk is low, except on the graph alone.
    static bool showsBadge(MenuBarContent content, bool isLow);

    // Where the graph and the badge sit in a square of the given side (device-independent pixels).
    static QRectF graphRect(double side, bool badge);
    static QRectF badgeRect(double side);

    // The icon at side × side device-independent pixels for the given pixel ratio. Drawn in the ink of
    // the tray's look (dark ink on a light tray), the badge in the warning orange. A tray whose look is
    // not known (none) gets light ink with a dark outline, which reads on light and dark trays alike.
    static QImage image(MenuBarContent content, bool isLow, const std::vector<LiveRates::Rate> &rates,
                        const std::string &title, int side = traySize, qreal devicePixelRatio = 1,
                        std::optional<Look> trayLook = Look::dark);

    // The same drawing at every size trays ask for.
    static QIcon icon(MenuBarContent content, bool isLow, const std::vector<LiveRates::Rate> &rates,
                      const std::string &title, std::optional<Look> trayLook = Look::dark);
};

} // namespace sorvik
