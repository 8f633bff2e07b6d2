/*
 * Builds a font in the kit's family, sized in pixels rather than in points.
 */
#include "SorvikWidgetViews/panel/PanelFont.h"

#include "SorvikUI/theme/Typography.h"

namespace sorvik {

QFont panelFont(int pixelSize, QFont::Weight weight)
{
    QFont font(Typography::family());
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

} // namespace sorvik
