/*
 * Replaces QLabel's painting with a single line that is fitted to the width at each paint, leaving
 * the stored text and font untouched. The text colour lives in the widget's palette, where
 * painting reads it back.
 */
#include "SorvikWidgetViews/panel/PanelLabel.h"

#include "SorvikUI/theme/Typography.h"

#include <QPainter>

namespace sorvik {

PanelLabel::PanelLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
    : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setFont(font);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Makes a plain QLabel, because this class paints one line only.
QLabel *PanelLabel::wrappedNote(const QString &text, const QColor &color, QWidget *parent)
{
    auto *note = new QLabel(text, parent);
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    note->setFont(Typography::font(11));
    QPalette p = note->palette();
    p.setColor(QPalette::WindowText, color);
    note->setPalette(p);
    return note;
}

void PanelLabel::setMinimumScale(double scale)
{
    m_minimumScale = scale;
    updateGeometry();
}

void PanelLabel::setElideMode(Qt::TextElideMode mode)
{
    m_elide = mode;
    update();
}

QColor PanelLabel::color() const
{
    return palette().color(QPalette::WindowText);
}

// With eliding on, a layout may squeeze the label to about one M and an ellipsis; ElideNone holds
// out for the full width.
QSize PanelLabel::minimumSizeHint() const
{
    const QSize full = QLabel::sizeHint();
    if (m_elide == Qt::ElideNone)
        return full;
    return { std::min(full.width(), fontMetrics().horizontalAdvance(QStringLiteral("M…"))), full.height() };
}

void PanelLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(color());
    const QRect area = contentsRect();
    QFont shown = font();
    const int natural = QFontMetrics(shown).horizontalAdvance(text());
    if (natural > area.width() && m_minimumScale < 1.0 && natural > 0) {
        // A 200 px text in 150 px asks for 0.75; a minimum of 0.8 wins, and the rest is elided
        // below.
        const double scale = std::max(m_minimumScale, double(area.width()) / natural);
        // Needs a font set in pixels, as pixelSize() is -1 for one set in points. The size is
        // truncated: 11 px at 0.8 becomes 8.
        shown.setPixelSize(std::max(1, int(font().pixelSize() * scale)));
    }
    painter.setFont(shown);
    const QFontMetrics metrics(shown);
    const QString line = metrics.elidedText(text(), m_elide == Qt::ElideNone ? Qt::ElideRight : m_elide, area.width());
    painter.drawText(area, int(alignment()) | Qt::TextSingleLine, line);
}

} // namespace sorvik

#include "moc_PanelLabel.cpp"
