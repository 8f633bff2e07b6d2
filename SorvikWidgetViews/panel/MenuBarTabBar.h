#pragma once
// The switch under the panel's header that chooses its page: equal tabs sharing the bar's width. It
// shows the position it is given and reports a click on a tab by position.

#include "SorvikUI/controls/SegmentedControl.h"

namespace sorvik {

class MenuBarTabBar : public SegmentedControl
{
    Q_OBJECT
public:
    MenuBarTabBar(const QStringList &titles, int selected, const WidgetPalette &palette,
                  std::function<void(int)> select, QWidget *parent = nullptr);
};

} // namespace sorvik
