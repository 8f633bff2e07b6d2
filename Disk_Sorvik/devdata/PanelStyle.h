#pragma once
// The framed panel of the CLI and Agents page (the terminal section, the agents' skill groups): the
// raised fill with 12 px corners and a border that thickens with the desktop's contrast, its content in
// a column inset as the caller asks.

#include "SorvikUI/theme/CardFrame.h"

namespace sorvik {

class PanelStyle : public CardFrame
{
    Q_OBJECT
public:
    explicit PanelStyle(int inset, QWidget *parent = nullptr);
};

} // namespace sorvik
