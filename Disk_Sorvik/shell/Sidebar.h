#pragma once
// The main window's left column: the pages in their sections, with Search first and "CLI and Agents"
// and "Settings" pinned below the list. Picking a row writes its page into the navigation model; the
// row of the selected page is marked, and rows of pages the app does not have yet are disabled.

#include "SorvikKit/shell/SidebarItem.h"

#include <QWidget>

#include <functional>
#include <map>

class QListView;
class QModelIndex;

namespace sorvik {

class NavigationModel;
class PinnedRow;
class SidebarModel;

class Sidebar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMinimumWidth = 180;
    static constexpr int kIdealWidth = 200;
    static constexpr int kMaximumWidth = 240;

    Sidebar(NavigationModel &navigation, std::function<bool(SidebarItem)> hasPage, QWidget *parent = nullptr);

    SidebarModel &model() { return *m_model; }
    QListView *list() const { return m_list; }
    PinnedRow *pinnedRow(SidebarItem item) const;

    // The count of checks worth fixing, shown as Optimize's badge.
    void setWorthFixingCount(int count);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void pick(const QModelIndex &index);
    void follow();

    NavigationModel &m_navigation;
    SidebarModel *m_model;
    QListView *m_list;
    std::map<SidebarItem, PinnedRow *> m_pinned;
};

} // namespace sorvik
