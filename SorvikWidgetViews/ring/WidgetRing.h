#pragma once
// A disk's used space as a segmented ring: one arc per part of the used space (each category by its
// rank, the hidden space, the rest of the used space) with small straight gaps between them, rounded
// outer ends, a track for the free rest, and the used figure above the word "used" in the middle.
// Fractions run clockwise from the top.

#include "SorvikWidgetViews/palette/WidgetPalette.h"
#include "shared/files/RingParts.h"

#include <QFont>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QPainter;

namespace sorvik {

class WidgetRing : public QWidget
{
    Q_OBJECT
public:
    struct Arc
    {
        std::string id;
        QColor color;
        double from = 0; // fractions of a full turn
        double to = 0;
    };

    // A stroke along the ring from one fraction to another.
    struct Trim
    {
        double from = 0;
        double to = 0;
        bool roundCaps = false;
        bool fullCircle = false;
    };

    struct Geometry
    {
        double usedFraction = 0;
        double halfStroke = 0; // half the stroke width as a fraction of the turn
        std::vector<Arc> arcs;
        std::optional<Trim> track;
        QColor trackColor;
        std::optional<Trim> dot; // a used space shorter than one stroke width
        QColor dotColor;
        std::optional<Trim> mask; // rounds the outer ends of the used arcs
    };

    struct Options
    {
        bool accented = false; // one arc in the primary colour, for a tinted rendering
        bool isLow = false; // the rest of the used space turns orange
        double diameter = 88;
        double lineWidth = 10;
        QFont centerFont;
        double gap = 1.5; // between neighbouring arcs, along the centre line
        double partGap = 4; // between the used arcs and the free track, at each end of the track
    };

    WidgetRing(std::vector<RingParts::Part> parts, const WidgetPalette &palette, Options options,
               const QString &usedText, const QString &accessibilityText, QWidget *parent = nullptr);

    static Geometry geometry(const std::vector<RingParts::Part> &parts, const WidgetPalette &palette,
                             const Options &options);

    QString usedText() const { return m_usedText; }
    const Options &options() const { return m_options; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintUsed(QPainter &painter, const Geometry &geometry) const;
    void paintCentre(QPainter &painter) const;

    std::vector<RingParts::Part> m_parts;
    WidgetPalette m_palette;
    Options m_options;
    QString m_usedText;
};

} // namespace sorvik
