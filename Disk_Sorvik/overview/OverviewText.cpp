/*
 * Makes labels whose font and colour come from the theme and the palette.
 */
#include "Disk_Sorvik/overview/OverviewText.h"

#include "SorvikUI/theme/Typography.h"

namespace sorvik {

QLabel *OverviewText::make(const QString &text, TextStyle style, Tone tone, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Qt guesses the format by default and would render a text such as "<b>a</b>" as bold.
    label->setTextFormat(Qt::PlainText);
    label->setFont(Typography::font(style));
    // A palette role, unlike a fixed colour, follows the palette when it changes.
    if (tone == Tone::secondary)
        label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QLabel *OverviewText::make(std::string_view text, TextStyle style, Tone tone, QWidget *parent)
{
    return make(qText(text), style, tone, parent);
}

QFont OverviewText::semibold(TextStyle style)
{
    QFont font = Typography::font(style);
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace sorvik
