#pragma once
// The activity page's switch between the live minute and the last hour: two small segments that show
// the range they are given and report every tap, also on the selected one.

#include "SorvikUI/controls/SegmentedControl.h"
#include "shared/settings/MenuBarActivityRange.h"

namespace sorvik {

class RangePicker : public SegmentedControl
{
    Q_OBJECT
public:
    RangePicker(MenuBarActivityRange selected, const WidgetPalette &palette,
                std::function<void(MenuBarActivityRange)> pick, QWidget *parent = nullptr);
};

} // namespace sorvik
