/*
 * Holds the selected page and the requests tied to it, and signals each change after the new value
 * is stored, so slots read the current one.
 */
#include "SorvikKit/shell/NavigationModel.h"

namespace sorvik {

NavigationModel::NavigationModel(QObject *parent)
    : QObject(parent)
{ }

void NavigationModel::setSelection(std::optional<SidebarItem> selection)
{
    m_selection = selection;
    // Sent before the rule runs: slots called directly still see a pending clean request that the
    // next line may drop.
    emit selectionChanged();
    selectionDidChange();
}

void NavigationModel::selectionDidChange()
{
    // A clean request survives a switch to the Overview and a selection of nothing.
    if (!m_selection || *m_selection == SidebarItem::overview)
        return;
    // Emptied before the flag is lowered, so slots of pendingCleanChanged find no leftover skips.
    m_pendingCleanSkip.clear();
    setPendingClean(false);
}

void NavigationModel::setPendingClean(bool pending)
{
    if (m_pendingClean == pending)
        return;
    m_pendingClean = pending;
    emit pendingCleanChanged();
}

std::set<std::string> NavigationModel::takePendingCleanSkip()
{
    return std::exchange(m_pendingCleanSkip, {});
}

void NavigationModel::setSearchFocus(int value)
{
    if (m_searchFocus == value)
        return;
    m_searchFocus = value;
    emit searchFocusChanged();
}

} // namespace sorvik

#include "moc_NavigationModel.cpp"
