#pragma once
// What assistive technologies see of a scroll area: its viewport, then the scroll bars and corner widget
// that are showing. Qt's own interface for scroll areas trusts every child index it is asked for, but
// a screen reader asks for children by index over the bus, so between its count and its question a
// scroll bar may have gone (the content shrank) and the index points past the end. This one answers
// such an index with nothing.

#include <QAccessibleWidget>
#include <QWidgetList>

class QAbstractScrollArea;

namespace sorvik {

class ScrollAreaAccessible : public QAccessibleWidget
{
public:
    explicit ScrollAreaAccessible(QAbstractScrollArea *area);

    // Lets Qt build this interface for every scroll area it has no more particular interface for;
    // call once a QApplication exists; safe to call more than once.
    static void install();

    bool isValid() const override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;

private:
    QAbstractScrollArea *area() const;
    QWidgetList children() const;
};

} // namespace sorvik
