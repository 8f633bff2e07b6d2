#pragma once
// A section heading of the panel's pages: a short caption in small semibold secondary text, read by
// assistive technologies as a heading.

#include "SorvikWidgetViews/panel/PanelLabel.h"

namespace sorvik {

struct WidgetPalette;

class PanelHeading : public PanelLabel
{
    Q_OBJECT
public:
    PanelHeading(const QString &text, const WidgetPalette &palette, QWidget *parent = nullptr);
};

} // namespace sorvik
