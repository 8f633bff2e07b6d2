#pragma once
// The colours every view outside the main window shares (the tray panel and its pages, the usage ring,
// the desktop widget, the app's activity views), for one look: paper canvas and line, neutral fills,
// the blue and orange accents, the segmented controls, growth and shrinkage, and twelve ranked
// category colours.

#include "SorvikUI/controls/SegmentedControl.h"
#include "SorvikUI/theme/Look.h"

#include <QColor>

#include <array>
#include <cstdint>

namespace sorvik {

struct WidgetPalette
{
    explicit WidgetPalette(Look look);

    Look look; // the look the colours were chosen for; text colours follow it
    QColor canvas;
    QColor canvasLine;
    QColor hidden;
    QColor other;
    QColor blue;
    QColor orange;
    QColor segment;
    QColor control;
    QColor increase;
    QColor decrease;
    std::array<QColor, 12> ranked;

    // Any rank maps into the list: 12 is 0 again, −1 is 11.
    QColor rank(std::int64_t index) const;

    // The ink of primary and secondary text in the palette's look.
    QColor primaryText() const;
    QColor secondaryText() const;
    // A segmented control on the panel's surfaces: the segment track, the control tile, the text inks.
    SegmentedControl::Colors segmentColors() const;
};

} // namespace sorvik
