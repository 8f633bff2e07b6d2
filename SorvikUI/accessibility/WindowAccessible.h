#pragma once
// What assistive technologies see of a window that is a plain widget (the approval panel, a popover): a
// window named by its title, a dialog when it is a tool window. Qt gives such a widget the role of a
// bare client area, which screen readers present as a nameless filler.

#include <QAccessibleWidget>

namespace sorvik {

class WindowAccessible : public QAccessibleWidget
{
public:
    explicit WindowAccessible(QWidget *window);

    QAccessible::Role role() const override;

    // Lets Qt build this interface for every top-level plain widget; call once a QApplication exists;
    // safe to call more than once.
    static void install();
};

} // namespace sorvik
