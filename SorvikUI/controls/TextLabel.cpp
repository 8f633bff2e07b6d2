/*
 * Dresses a QLabel as plain text in a Typography font, with modifiers that change the label in
 * place and return it, so calls can be chained right after construction.
 */
#include "SorvikUI/controls/TextLabel.h"

#include "SorvikUI/theme/Typography.h"

namespace sorvik {

TextLabel::TextLabel(const QString &text, TextStyle style, Tone tone, QWidget *parent)
    : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setFont(Typography::font(style));
    if (tone == Tone::secondary)
        setForegroundRole(QPalette::PlaceholderText);
}

TextLabel *TextLabel::wrapping()
{
    // The policy first: word wrap marks it as one whose height follows its width.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setWordWrap(true);
    return this;
}

TextLabel *TextLabel::selectable()
{
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setCursor(Qt::IBeamCursor);
    return this;
}

TextLabel *TextLabel::semibold()
{
    // Working on a copy of the current font keeps the size and family the style chose; only the
    // weight changes.
    QFont bold = font();
    bold.setWeight(QFont::DemiBold);
    setFont(bold);
    return this;
}

} // namespace sorvik

#include "moc_TextLabel.cpp"
