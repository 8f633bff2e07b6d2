/*
 * Builds fonts from three parts: a pixel size and a weight looked up by style, and one family
 * shared by all styles. The application font is made the same way from the body style.
 */
#include "SorvikUI/theme/Typography.h"

#include <QApplication>
#include <QFontDatabase>

namespace sorvik {

int Typography::pixelSize(TextStyle style)
{
    switch (style) {
    case TextStyle::largeTitle:
        return 26;
    case TextStyle::title:
        return 22;
    case TextStyle::title2:
        return 17;
    case TextStyle::title3:
        return 15;
    case TextStyle::headline:
    case TextStyle::body:
        return 13;
    case TextStyle::callout:
        return 12;
    case TextStyle::subheadline:
        return 11;
    case TextStyle::footnote:
    case TextStyle::caption:
    case TextStyle::caption2:
        // The three smallest styles share the size returned after the switch.
        break;
    }
    return 10;
}

QFont::Weight Typography::weight(TextStyle style)
{
    return style == TextStyle::headline ? QFont::DemiBold : QFont::Normal;
}

QFont Typography::font(int pixelSize, QFont::Weight weight)
{
    QFont font(family());
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QString Typography::family()
{
    // The font database is asked once, on the first call, so a font added later goes unnoticed
    // until restart. The fallback is read again on each call.
    static const bool hasInter = QFontDatabase::hasFamily(QStringLiteral("Inter"));
    return hasInter ? QStringLiteral("Inter") : QApplication::font().family();
}

QFont Typography::font(TextStyle style)
{
    return font(pixelSize(style), weight(style));
}

void Typography::applyToApplication()
{
    // Without Inter this sets the family that was just read from the application font, so later
    // calls of family() still give the same answer.
    QApplication::setFont(font(TextStyle::body));
}

} // namespace sorvik
