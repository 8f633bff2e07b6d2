#pragma once
// The right-hand side of the main window: the canvas with the selected page on it, edge to edge. A page
// is made afresh each time it is selected and dropped when another is; no selection shows the
// Overview, and a page the app does not have yet leaves the bare canvas.

#include "Disk_Sorvik/shell/PageRegistry.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace sorvik {

class NavigationModel;

class PageHost : public QWidget
{
    Q_OBJECT
public:
    PageHost(PageContext &context, NavigationModel &navigation, PageLookup pages, QWidget *parent = nullptr);

    // The page on show (none on the bare canvas), and which page that is.
    QWidget *page() const { return m_page; }
    SidebarItem shownItem() const { return m_shown; }

Q_SIGNALS:
    void pageChanged();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void follow();

    PageContext &m_context;
    NavigationModel &m_navigation;
    PageLookup m_pages;
    QPointer<QWidget> m_page;
    SidebarItem m_shown = SidebarItem::overview;
    bool m_hasShown = false;
};

} // namespace sorvik
