#pragma once
// The ring of the drive summary: one coloured arc per used-space slice, clockwise from the top, with small
// gaps between them and rounded outer ends, the free space as a track, and the used share in the middle.
// Pointing at a slice marks it (the others fade) and shows its size and name in the middle instead.

#include "Disk_Sorvik/overview/HoveredSegment.h"
#include "SorvikKit/overview/UsageRingGeometry.h"
#include "SorvikKit/records/ScanReport.h"
#include "shared/usage/UsageSegment.h"

#include <QVariantAnimation>
#include <QWidget>

#include <map>
#include <optional>
#include <vector>

namespace sorvik {

class UsageRing : public QWidget
{
    Q_OBJECT
public:
    struct Metrics
    {
        double diameter = 96;
        double lineWidth = 12;
        double gap = 1.5; // between two slices, along the ring's centre line
        double partGap = 4; // between the used part and the free track
    };

    // A stretch of the ring, as fractions of the circle clockwise from the top.
    struct Trim
    {
        double from = 0;
        double to = 0;
        bool roundCaps = false;
        bool fullCircle = false;
        bool operator==(const Trim &) const = default;
    };

    struct Arc
    {
        std::string id;
        double from = 0;
        double to = 0;
        bool operator==(const Arc &) const = default;
    };

    // Everything the ring draws, worked out from its inputs.
    struct Shape
    {
        double share = 0; // used ÷ total, at most 1
        double cap = 0; // half a line width, as a fraction of the circle
        std::optional<Trim> track;
        std::vector<Arc> arcs;
        std::vector<UsageRingGeometry::Stretch> stretches; // the slices without gaps, for pointing
        std::optional<Trim> dot; // a used part shorter than one line width
        std::optional<Trim> mask; // rounds the used part's two outer ends
    };

    static constexpr double kSlack = 3;

    explicit UsageRing(HoveredSegment &hovered, QWidget *parent = nullptr);
    UsageRing(HoveredSegment &hovered, Metrics metrics, QWidget *parent = nullptr);

    void setData(std::vector<UsageSegment> segments, ScanReport::Capacity capacity);

    static Shape shape(const std::vector<UsageSegment> &segments, const ScanReport::Capacity &capacity,
                       const Metrics &metrics);
    // Whether going from one picture to the other moves an edge of the ring by a pixel or more, or
    // changes its slices or its middle: only such a change is animated. The disk's used space changes
    // by a few kilobytes every few seconds, and redrawing the ring for that would keep an idle app busy.
    static bool changeShows(const std::vector<UsageSegment> &fromSegments, const ScanReport::Capacity &from,
                            const std::vector<UsageSegment> &toSegments, const ScanReport::Capacity &to,
                            const Metrics &metrics);
    // "0%" for an empty disk, never "100%" while some space is free.
    static std::string usedText(const ScanReport::Capacity &capacity);
    // The middle's two lines: the hovered slice's size and name, else the used share and "used".
    std::pair<QString, QString> centreTexts() const;
    // One sentence for assistive technologies: the used share, each slice's share of the used space, the free
    // space.
    QString accessibleText() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    const UsageSegment *hoveredSegment() const;
    double opacityOf(const std::string &id) const;
    void hoverChanged();
    void paintUsed(QPainter &painter, const Shape &shape) const;
    void paintCentre(QPainter &painter) const;
    std::vector<UsageSegment> shownSegments() const;

    HoveredSegment &m_hovered;
    Metrics m_metrics;
    std::vector<UsageSegment> m_segments;
    ScanReport::Capacity m_capacity;
    // Where slices and the used share were when the last change began, for the change's animation.
    std::vector<UsageSegment> m_fromSegments;
    double m_fromShare = 0;
    QVariantAnimation m_change;
    // The slices' opacities when the last hover change began, for its fade.
    std::map<std::string, double> m_fromOpacity;
    QVariantAnimation m_fade;
    bool m_hasData = false;
};

} // namespace sorvik
