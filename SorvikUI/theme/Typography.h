#pragma once
// One table of text sizes in pixels for every named style, in Inter when it is installed (the Debian
// package fonts-inter) so pages and renders look the same on every machine, else in the desktop's font.

#include "SorvikUI/theme/TextStyle.h"

#include <QFont>

namespace sorvik {

class Typography
{
public:
    Typography() = delete;

    static int pixelSize(TextStyle style);
    static QFont::Weight weight(TextStyle style);
    static QFont font(TextStyle style);
    // The family at a pixel size and weight, for views that size text the way their layout gives it
    // (the tray panel's 11 px headings, 12 px rows, 24 px headline figures) instead of by style.
    static QFont font(int pixelSize, QFont::Weight weight = QFont::Normal);

    // "Inter" when the font database has it, else the application's current family.
    static QString family();
    // Makes the body style the application's font; call once after the QApplication exists.
    static void applyToApplication();
};

} // namespace sorvik
