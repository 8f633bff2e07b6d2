#pragma once
// Disk reads and writes about one horizontal centre line, reads growing up and writes growing down on
// one shared scale, as bars (one per time slot) or as filled areas under a line. The newest value sits
// in the last slot; a short series is right-aligned. Holds only what it draws, so the tray panel and
// the app's activity page both use it.

#include "SorvikWidgetViews/palette/WidgetPalette.h"

#include <QPainterPath>
#include <QRectF>
#include <QWidget>

#include <vector>

namespace sorvik {

class MirroredGraph : public QWidget
{
    Q_OBJECT
public:
    enum class Style { area, bars };

    // What one drawing consists of, for a canvas of a given size.
    struct Shapes
    {
        QRectF centre;
        std::vector<QRectF> readBars;
        std::vector<QRectF> writeBars;
        QPainterPath readLine; // empty for bars, and for a series of fewer than two values
        QPainterPath readArea;
        QPainterPath writeLine;
        QPainterPath writeArea;
        double top = 0; // the value that reaches the full half height
    };

    MirroredGraph(std::vector<double> reads, std::vector<double> writes, int slotCount, double floor, Style style,
                  const WidgetPalette &palette, QWidget *parent = nullptr);

    // Draws other values from now on: the app's page keeps one graph while its values move on.
    void setSeries(std::vector<double> reads, std::vector<double> writes, int slotCount, double floor, Style style,
                   const WidgetPalette &palette);

    const std::vector<double> &reads() const { return m_reads; }
    const std::vector<double> &writes() const { return m_writes; }
    Style style() const { return m_style; }
    int slotCount() const { return m_slots; }

    static Shapes shapes(const std::vector<double> &reads, const std::vector<double> &writes, int slotCount,
                         double floor, Style style, QSizeF size);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::vector<double> m_reads;
    std::vector<double> m_writes;
    int m_slots;
    double m_floor;
    Style m_style;
    WidgetPalette m_palette;
};

} // namespace sorvik
