#pragma once
// The scroll area that holds a page's content: frameless, as wide as the page (no horizontal bar), the
// page's canvas showing through. It takes the keyboard to scroll the page, so it carries the page's
// name for screen readers, as does its scroll bar.

#include <QScrollArea>

namespace sorvik {

class PageScroll : public QScrollArea
{
    Q_OBJECT
public:
    explicit PageScroll(const QString &name, QWidget *parent = nullptr);
};

} // namespace sorvik
