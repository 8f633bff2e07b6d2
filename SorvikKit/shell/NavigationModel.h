#pragma once
// Which page the main window shows, and the two small requests that travel with a page switch: a clean
// review waiting for the Overview page, and a counter that asks the Search page for keyboard focus.
// Every page switch in the app is a write of the selection. Main thread only.

#include "SorvikKit/shell/SidebarItem.h"

#include <QObject>

#include <optional>
#include <set>
#include <string>

namespace sorvik {

class NavigationModel : public QObject
{
    Q_OBJECT
public:
    explicit NavigationModel(QObject *parent = nullptr);

    // None is shown as the Overview page.
    std::optional<SidebarItem> selection() const { return m_selection; }
    // Stores and publishes the page, then applies the selection rule: a page other than the Overview
    // drops a pending clean request. Writing the current page again still applies it.
    void setSelection(std::optional<SidebarItem> selection);

    bool pendingClean() const { return m_pendingClean; }
    void setPendingClean(bool pending);

    // Categories the pending clean leaves unticked. Not published: write it before raising pendingClean.
    const std::set<std::string> &pendingCleanSkip() const { return m_pendingCleanSkip; }
    void setPendingCleanSkip(std::set<std::string> skip) { m_pendingCleanSkip = std::move(skip); }
    // Empties the set and returns what it held: the Overview takes it when it opens the review.
    std::set<std::string> takePendingCleanSkip();

    // Only its changes mean something: each one asks the Search page to focus its field.
    int searchFocus() const { return m_searchFocus; }
    void setSearchFocus(int value);

    // The rule that every selection write runs; harmless to run again.
    void selectionDidChange();

signals:
    void selectionChanged();
    void pendingCleanChanged();
    void searchFocusChanged();

private:
    std::optional<SidebarItem> m_selection = SidebarItem::overview;
    bool m_pendingClean = false;
    std::set<std::string> m_pendingCleanSkip;
    int m_searchFocus = 0;
};

} // namespace sorvik
