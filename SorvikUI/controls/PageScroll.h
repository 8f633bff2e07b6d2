#pragma once
// The scroll area that holds a page's content: frameless, as wide as the page (no horizontal bar), the
// page's canvas showing through. It is no stop of Tab, where it would hold the keyboard without showing
// it: the controls inside scroll into view as the keyboard reaches them. It carries the page's name for
// screen readers, as does its scroll bar.

#include <QScrollArea>

namespace sorvik {

class PageScroll : public QScrollArea
{
    Q_OBJECT
public:
    explicit PageScroll(const QString &name, QWidget *parent = nullptr);
};

} // namespace sorvik
