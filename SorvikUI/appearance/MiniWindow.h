#pragma once
// A miniature app window drawn in one look's colours: sidebar, window dots, sidebar rows and a card
// with a usage ring and two bars. The appearance tiles show it.

#include <QColor>
#include <QWidget>

namespace sorvik {

class MiniWindow : public QWidget
{
    Q_OBJECT
public:
    // The seven colours of a miniature, fixed per look (they do not follow the app's look).
    struct Palette
    {
        QColor canvas; // window background
        QColor raised; // card fill
        QColor line; // card border and ring track
        QColor sidebar;
        QColor ink; // text-like rows and bars
        QColor orange; // second ring arc
        QColor yellow; // third ring arc

        static const Palette &light();
        static const Palette &dark();
    };

    explicit MiniWindow(const Palette &palette, QWidget *parent = nullptr);

    // Draws a miniature into rect; the tiles use this to layer a light and a dark one.
    static void paint(QPainter &painter, const QRectF &rect, const Palette &palette, const QColor &accent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const Palette &m_palette;
};

} // namespace sorvik
