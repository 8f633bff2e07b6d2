/*
 * Passes titles, position and callback straight to SegmentedControl, adding the palette's colours,
 * a fixed style and an accessible name for the whole bar.
 */
#include "SorvikWidgetViews/panel/MenuBarTabBar.h"

namespace sorvik {

MenuBarTabBar::MenuBarTabBar(const QStringList &titles, int selected, const WidgetPalette &palette,
                             std::function<void(int)> select, QWidget *parent)
    : SegmentedControl(titles, selected, palette.segmentColors(), std::move(select), Style { 12, 22, std::nullopt },
                       parent)
{
    setAccessibleName(tr("Sections"));
}

} // namespace sorvik

#include "moc_MenuBarTabBar.cpp"
