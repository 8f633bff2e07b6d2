/*
 * Shows plain text in a ThemeColor resolved against the look of the label's own palette. The
 * constructor and setColor() store the color and hand over to applyColor(), which writes it into
 * the palette. changeEvent() calls applyColor() again when the palette changes, so the stored
 * color is resolved anew for the new look.
 */
#include "SorvikUI/controls/ThemedLabel.h"

#include "SorvikUI/theme/Typography.h"

#include <QEvent>

namespace sorvik {

ThemedLabel::ThemedLabel(const QString &text, TextStyle style, ThemeColor color, QWidget *parent)
    : QLabel(parent)
    , m_color(color)
{
    setTextFormat(Qt::PlainText);
    setFont(Typography::font(style));
    setText(text);
    applyColor();
}

ThemedLabel &ThemedLabel::weight(QFont::Weight weight)
{
    QFont f = font();
    f.setWeight(weight);
    setFont(f);
    return *this;
}

ThemedLabel &ThemedLabel::wrapping()
{
    setWordWrap(true);
    return *this;
}

ThemedLabel &ThemedLabel::pixelSize(int pixels)
{
    QFont f = font();
    f.setPixelSize(pixels);
    setFont(f);
    return *this;
}

void ThemedLabel::setColor(ThemeColor color)
{
    if (color == m_color)
        return;
    m_color = color;
    applyColor();
}

void ThemedLabel::showText(const QString &text)
{
    if (text != this->text())
        setText(text);
}

void ThemedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColor();
}

void ThemedLabel::applyColor()
{
    const QColor wanted = m_color.resolve(lookOf(palette()));
    // The setPalette() call below raises PaletteChange, which comes back here through
    // changeEvent(); this return ends the loop once the color is in place.
    if (palette().color(QPalette::WindowText) == wanted)
        return;
    QPalette p = palette();
    p.setColor(QPalette::WindowText, wanted);
    p.setColor(QPalette::Text, wanted);
    setPalette(p);
}

} // namespace sorvik

#include "moc_ThemedLabel.cpp"
