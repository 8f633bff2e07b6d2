#pragma once
// Clickable views (buttons, links, clickable rows) show the pointing hand while the pointer is over them.

class QWidget;

namespace sorvik {

class PointerCursor
{
public:
    PointerCursor() = delete;

    static void apply(QWidget *widget);
};

} // namespace sorvik
