#pragma once
// The Used Space card: one row per slice of the used space (the categories of the scan, the hidden
// space), each with its colour, size and share, and "Browse Folders", which opens the folder browser at
// the scan's root. Rows of categories with a page of their own switch the window to that page.

#include "SorvikKit/shell/SidebarItem.h"
#include "SorvikUI/theme/CardFrame.h"
#include "shared/usage/UsageSegment.h"

#include <functional>
#include <vector>

class QPushButton;
class QVBoxLayout;

namespace sorvik {

class CategoryListRow;
class EditingFlag;
class HoveredSegment;
class NavigationModel;

class CategoriesView : public CardFrame
{
    Q_OBJECT
public:
    // Whether the app has a page for an item; a category whose page is missing shows a plain row.
    using PageCheck = std::function<bool(SidebarItem)>;

    // browse: none hides "Browse Folders" (there is no folder browser to open).
    CategoriesView(NavigationModel &navigation, HoveredSegment &hovered, const EditingFlag &editing,
                   std::function<void()> browse, PageCheck hasPage, QWidget *parent = nullptr);

    // snapshots: the disk keeps snapshots, which the hidden space's help then names.
    void setSegments(std::vector<UsageSegment> segments, bool snapshots = false);
    const std::vector<CategoryListRow *> &rows() const { return m_rows; }
    QPushButton *browseButton() const { return m_browse; }
    // Dividers between the rows.
    int dividers() const { return m_dividers; }

    // The page a slice leads to, when the slice is a category with a page.
    static std::optional<SidebarItem> pageOf(const UsageSegment &segment);

private:
    void clearRows();
    // Shows segments in the rows there are, when they are the same slices in the same order, colours
    // and pages; false, changing nothing, when they are not.
    bool updateRows(const std::vector<UsageSegment> &segments);
    // The page a row of the slice opens: none when the app has no such page.
    std::optional<SidebarItem> rowPage(const UsageSegment &segment) const;

    NavigationModel &m_navigation;
    HoveredSegment &m_hovered;
    PageCheck m_hasPage;
    QPushButton *m_browse = nullptr;
    QVBoxLayout *m_rowsLayout;
    std::vector<CategoryListRow *> m_rows;
    int m_dividers = 0;
};

} // namespace sorvik
