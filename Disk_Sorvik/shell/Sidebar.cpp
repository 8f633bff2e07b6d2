#include "Disk_Sorvik/shell/Sidebar.h"

#include "Disk_Sorvik/shell/PinnedRow.h"
#include "Disk_Sorvik/shell/SidebarDelegate.h"
#include "Disk_Sorvik/shell/SidebarModel.h"
#include "SorvikKit/shell/NavigationModel.h"
#include "SorvikUI/controls/FocusRing.h"
#include "SorvikUI/theme/Theme.h"

#include <QEvent>
#include <QListView>
#include <QPainter>
#include <QVBoxLayout>

namespace sorvik {
namespace {

// The list of pages. Arriving by Tab or Shift+Tab while a pinned page is shown, it marks no row: Qt's
// list would make its first row current, which opens that page. The keyboard ring then goes around the
// whole list until an arrow key picks a row.
class PageList : public QListView
{
public:
    using QListView::QListView;

    // Qt's own current row while the focus arrives, which picks nothing.
    bool isArriving() const { return m_arriving; }

protected:
    void focusInEvent(QFocusEvent *event) override
    {
        const bool noRow = !currentIndex().isValid();
        m_arriving = noRow;
        QListView::focusInEvent(event);
        m_arriving = false;
        if (noRow && currentIndex().isValid())
            selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }

    void paintEvent(QPaintEvent *event) override
    {
        QListView::paintEvent(event);
        if (currentIndex().isValid() || !FocusRing::shows(this))
            return;
        QPainter painter(viewport());
        FocusRing::paint(painter, QRectF(viewport()->rect()).adjusted(4, 0, -4, 0), 6, this);
    }

private:
    bool m_arriving = false;
};

} // namespace

Sidebar::Sidebar(NavigationModel &navigation, std::function<bool(SidebarItem)> hasPage, QWidget *parent)
    : QWidget(parent)
    , m_navigation(navigation)
    , m_model(new SidebarModel(navigation, hasPage, this))
    , m_list(new PageList(this))
{
    setObjectName(QStringLiteral("sidebar"));
    setMinimumWidth(kMinimumWidth);
    setMaximumWidth(kMaximumWidth);

    m_list->setObjectName(QStringLiteral("sidebarList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new SidebarDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    // The selection is the page shown: a click, the arrow keys and a screen reader's action on a row all
    // select it, and selecting is what opens the page.
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setUniformItemSizes(false);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    m_list->setAccessibleName(tr("Sidebar"));
    FocusRing::followArrowKeys(m_list);
    connect(m_list, &QListView::pressed, this, &Sidebar::pick);
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this, &Sidebar::pick);
    // A screen reader's toggle adds its row to the selection rather than replacing it: the row just
    // selected is the one asked for, whichever rows were selected before.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection &selected) {
                const QModelIndexList added = selected.indexes();
                if (!added.isEmpty())
                    pick(added.first());
                else
                    follow(); // the shown page stays until another is picked
            });

    auto *pinned = new QWidget(this);
    auto *pinnedLayout = new QVBoxLayout(pinned);
    pinnedLayout->setContentsMargins(10, 6, 10, 10);
    pinnedLayout->setSpacing(2);
    for (const SidebarItem item : SidebarModel::pinned()) {
        auto *row = new PinnedRow(item, pinned);
        row->setEnabled(hasPage(item));
        connect(row, &PinnedRow::picked, this, [this, item] { m_navigation.setSelection(item); });
        pinnedLayout->addWidget(row);
        m_pinned[item] = row;
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 6, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_list, 1);
    layout->addWidget(pinned);

    connect(&m_navigation, &NavigationModel::selectionChanged, this, &Sidebar::follow);
    follow();
}

PinnedRow *Sidebar::pinnedRow(SidebarItem item) const
{
    const auto found = m_pinned.find(item);
    return found == m_pinned.end() ? nullptr : found->second;
}

void Sidebar::setWorthFixingCount(int count)
{
    m_model->setWorthFixingCount(count);
}

QSize Sidebar::sizeHint() const
{
    return { kIdealWidth, QWidget::sizeHint().height() };
}

void Sidebar::pick(const QModelIndex &index)
{
    if (static_cast<PageList *>(m_list)->isArriving())
        return;
    const auto item = m_model->itemAt(index);
    if (item && m_model->hasPage(*item) && m_navigation.selection() != item)
        m_navigation.setSelection(*item);
    else
        follow(); // only the shown page's row stays marked
}

void Sidebar::follow()
{
    const auto selection = m_navigation.selection();
    for (const auto &[item, row] : m_pinned)
        row->setSelected(selection == item);
    // The keyboard moves on from the selected row; a pinned or absent selection leaves the list unmarked.
    const QModelIndex current = selection ? m_model->indexOf(*selection) : QModelIndex();
    QItemSelectionModel *selectionModel = m_list->selectionModel();
    if (m_list->currentIndex() != current)
        selectionModel->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    if (current.isValid() && selectionModel->selectedIndexes() != QModelIndexList { current })
        selectionModel->select(current, QItemSelectionModel::ClearAndSelect);
    else if (!current.isValid() && selectionModel->hasSelection())
        selectionModel->clearSelection();
}

void Sidebar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::canvasRaised.resolve(this));
}

void Sidebar::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange)
        m_list->viewport()->update();
    QWidget::changeEvent(event);
}

} // namespace sorvik

#include "moc_Sidebar.cpp"
