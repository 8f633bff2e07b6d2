/*
 * Shows the used space as a column of rows and rebuilds them only when it must. setSegments()
 * first lets updateRows() put the new values into the existing rows; when slices, order, colours
 * or pages differ, the rows and dividers are cleared and made again. m_rows, m_dividers and the
 * rows' layout describe the same rows and have to change together. A row that is opened signals
 * its page, which becomes the selection of the navigation model.
 */
#include "Disk_Sorvik/overview/CategoriesView.h"

#include "Disk_Sorvik/overview/CategoryListRow.h"
#include "Disk_Sorvik/overview/HiddenWhileEditing.h"
#include "SorvikKit/overview/StorageArea.h"
#include "SorvikKit/shell/NavigationModel.h"
#include "SorvikUI/controls/OverviewText.h"
#include "SorvikUI/controls/PointerCursor.h"
#include "SorvikUI/theme/CardStyle.h"
#include "SorvikUI/theme/ChartPalette.h"
#include "SorvikUI/theme/Theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace sorvik {
namespace {

// A hairline between two rows, in the line colour, under the rows' content.
class Divider : public QWidget
{
public:
    explicit Divider(QWidget *parent)
        : QWidget(parent)
    {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Shortened at both ends by the reach of the rows' highlight, so the line is as wide as
        // their content.
        QPainter(this).fillRect(rect().adjusted(CategoryListRow::kReach, 0, -CategoryListRow::kReach, 0),
                                Theme::canvasLine.resolve(this));
    }
};

// The switch names each area and has no default, so a compiler can warn when a new one is added.
// The AI agents' page is returned after it, which gives every path a value.
SidebarItem pageOf(StorageArea area)
{
    switch (area) {
    case StorageArea::apps:
        return SidebarItem::apps;
    case StorageArea::devTools:
        return SidebarItem::devtools;
    case StorageArea::aiAgents:
        break;
    }
    return SidebarItem::aiAgents;
}

} // namespace

CategoriesView::CategoriesView(NavigationModel &navigation, HoveredSegment &hovered, const EditingFlag &editing,
                               std::function<void()> browse, PageCheck hasPage, QWidget *parent)
    : CardFrame(parent)
    , m_navigation(navigation)
    , m_hovered(hovered)
    , m_hasPage(std::move(hasPage))
    , m_rowsLayout(new QVBoxLayout)
{
    setObjectName(QStringLiteral("overview.categories"));
    // The rows' highlight reaches 8 px past their content, into the card's padding.
    const int inner = CardStyle::kPadding - CategoryListRow::kReach;
    content()->setContentsMargins(inner, CardStyle::kPadding, inner, CardStyle::kPadding);
    content()->setSpacing(12);

    auto *header = new QHBoxLayout;
    // Gives back what the card's side margins gave up for the highlight, so the title lines up
    // with the rows' content.
    header->setContentsMargins(CategoryListRow::kReach, 0, CategoryListRow::kReach, 0);
    header->addWidget(OverviewText::make(tr("Used Space"), TextStyle::headline, OverviewText::Tone::primary, this));
    header->addStretch(1);
    if (browse) {
        m_browse = new QPushButton(tr("Browse Folders"), this);
        m_browse->setObjectName(QStringLiteral("overview.categories.browse"));
        PointerCursor::apply(m_browse);
        HiddenWhileEditing::apply(m_browse, editing);
        // The function is moved into the connection, so the parameter must not be used after this
        // line.
        connect(m_browse, &QPushButton::clicked, this, [browse = std::move(browse)] { browse(); });
        header->addWidget(m_browse);
    }
    content()->addLayout(header);
    m_rowsLayout->setSpacing(0);
    content()->addLayout(m_rowsLayout);
}

// Goes by the slice alone: one that is not a bucket, or whose bucket belongs to no area, has no
// page. Whether the app offers the page is left to rowPage().
std::optional<SidebarItem> CategoriesView::pageOf(const UsageSegment &segment)
{
    if (segment.kind.kind != UsageSegment::Kind::Case::bucket)
        return std::nullopt;
    const auto area = storagearea::fromBucket(segment.kind.bucket);
    if (!area)
        return std::nullopt;
    // Qualified because the member function of the same name hides the free one.
    return sorvik::pageOf(*area);
}

void CategoriesView::clearRows()
{
    // takeAt() only detaches the item, and the item does not own its widget, so both are deleted.
    // The index stays 0 because the remaining items move up.
    while (QLayoutItem *item = m_rowsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_rows.clear();
    m_dividers = 0;
}

std::optional<SidebarItem> CategoriesView::rowPage(const UsageSegment &segment) const
{
    auto page = pageOf(segment);
    // Without a check function no page counts as present and every row is plain; calling an empty
    // std::function would throw.
    if (page && !(m_hasPage && m_hasPage(*page)))
        page.reset();
    return page;
}

bool CategoriesView::updateRows(const std::vector<UsageSegment> &segments)
{
    // Two empty lists match, so an empty card is not cleared again.
    if (segments.size() != m_rows.size())
        return false;
    const auto colors = ChartPalette::colors(segments);
    // Compares all rows before the second loop writes to any, so a mismatch in the last row leaves
    // the first ones untouched. Other differences, which setSegment() takes over, do not count as
    // a mismatch.
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const CategoryListRow &row = *m_rows[i];
        if (row.segment().id != segments[i].id || row.segment().kind != segments[i].kind ||
            row.color() != ChartPalette::color(colors, segments[i].id) || row.page() != rowPage(segments[i]))
            return false;
    }
    for (std::size_t i = 0; i < segments.size(); ++i)
        m_rows[i]->setSegment(segments[i]);
    return true;
}

// The live free space moves the hidden slice every few seconds: the same slices keep their rows, so
// nothing else is laid out or painted again and the row with the keyboard keeps it.
void CategoriesView::setSegments(std::vector<UsageSegment> segments, bool snapshots)
{
    // Looks at m_rows when called, not when defined, so the call at the end reaches the rows made
    // in between.
    const auto tell = [this, snapshots] {
        for (CategoryListRow *row : m_rows)
            row->setSnapshots(snapshots);
    };
    if (updateRows(segments)) {
        tell();
        return;
    }
    // Deletes the old rows before new ones are added, since the loop below only appends to the
    // layout and to m_rows.
    clearRows();
    const auto colors = ChartPalette::colors(segments);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const auto page = rowPage(segments[i]);
        auto *row =
            new CategoryListRow(segments[i], ChartPalette::color(colors, segments[i].id), m_hovered, page, this);
        connect(row, &CategoryListRow::opened, this, [this](SidebarItem item) { m_navigation.setSelection(item); });
        m_rowsLayout->addWidget(row);
        m_rows.push_back(row);
        // No line under the last slice (nor under any slice that shares its id).
        if (segments[i].id != segments.back().id) {
            m_rowsLayout->addWidget(new Divider(this));
            // Three slices with different ids give two dividers, a single slice none.
            ++m_dividers;
        }
    }
    tell();
}

} // namespace sorvik

#include "moc_CategoriesView.cpp"
