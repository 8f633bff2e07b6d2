/*
 * Keeps a list of sets and a pane of copies in step with the duplicates store, which remembers the
 * picked set by its sha256. A pick in the list is written to the store; the store's
 * selectedGroupChanged runs refreshPicked, which sets the list's row and fills the pane. A new
 * result refills the model first and then takes the same path.
 */
#include "Disk_Sorvik/files/DuplicateSets.h"

#include "Disk_Sorvik/files/CopiesPane.h"
#include "Disk_Sorvik/files/DuplicateSetsModel.h"
#include "Disk_Sorvik/files/SetRowDelegate.h"
#include "SorvikKit/files/DuplicatesStore.h"

#include <QLabel>
#include <QListView>
#include <QResizeEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace sorvik {

DuplicateSets::DuplicateSets(DuplicatesStore &duplicates, JobCenter &jobs, FileActions actions, QWidget *parent)
    : QWidget(parent)
    , m_duplicates(duplicates)
    , m_model(new DuplicateSetsModel(this))
    , m_splitter(new QSplitter(Qt::Horizontal, this))
    , m_sets(new QListView)
    , m_right(new QStackedWidget)
    , m_placeholder(new QLabel(tr("Select a set to see its copies.")))
    , m_pane(new CopiesPane(duplicates, jobs, std::move(actions)))
{
    setObjectName(QStringLiteral("duplicates.sets"));
    setAccessibleName(tr("Duplicate sets"));

    m_sets->setObjectName(QStringLiteral("duplicates.sets.list"));
    m_sets->setAccessibleName(tr("Sets"));
    m_sets->setModel(m_model);
    m_sets->setItemDelegate(new SetRowDelegate(m_sets));
    m_sets->setSelectionMode(QAbstractItemView::SingleSelection);
    m_sets->setUniformItemSizes(true);
    m_sets->setFrameShape(QFrame::NoFrame);
    m_sets->viewport()->setAutoFillBackground(false);
    m_sets->setMinimumWidth(kListMinimum);
    // An invalid index names no set, so it leaves the store's selection alone.
    connect(m_sets->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        if (current.isValid())
            m_duplicates.setSelectedGroup(current.data(DuplicateSetsModel::ShaRole).toString().toStdString());
    });

    m_placeholder->setObjectName(QStringLiteral("duplicates.sets.placeholder"));
    m_placeholder->setAlignment(Qt::AlignCenter);
    m_placeholder->setForegroundRole(QPalette::PlaceholderText);
    m_right->addWidget(m_placeholder);
    m_right->addWidget(m_pane);
    m_right->setMinimumWidth(kPaneMinimum);

    // The list and the stack were made without a parent; the splitter becomes their owner here.
    m_splitter->addWidget(m_sets);
    m_splitter->addWidget(m_right);
    m_splitter->setChildrenCollapsible(false);
    // Width gained when the window grows goes to the copies, not to the list.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setHandleWidth(1);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_splitter);

    connect(&duplicates, &DuplicatesStore::resultChanged, this, &DuplicateSets::refreshResult);
    connect(&duplicates, &DuplicatesStore::selectedGroupChanged, this, &DuplicateSets::refreshPicked);
    // The store may hold a result from before this widget existed.
    refreshResult();
}

int DuplicateSets::listMaximum(int width)
{
    // 341 is the pane's minimum of 340 plus the 1 pixel handle. Width 700 gives 359, width 900
    // gives 559 and is cut to 420, width 500 gives 159 and is raised to 220.
    return std::max(kListMinimum, std::min(kListMaximum, width - 341));
}

CopiesPane *DuplicateSets::pane() const
{
    // The pane object exists even while nothing is picked, so the page the stack shows decides.
    return m_right->currentWidget() == m_pane ? m_pane : nullptr;
}

void DuplicateSets::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int maximum = listMaximum(event->size().width());
    m_sets->setMaximumWidth(maximum);
    if (!m_sized) {
        // The list opens at its ideal width; after that it keeps what the user dragged it to.
        m_sized = true;
        const int list = std::min(kListIdeal, maximum);
        // At width 1000 the list gets 300 and the pane 700; at 600 the maximum is 259, which
        // leaves 341. The floor of 0 matters when the width is smaller than the list.
        m_splitter->setSizes({ list, std::max(0, event->size().width() - list) });
    }
}

void DuplicateSets::refreshResult()
{
    const auto &result = m_duplicates.result();
    // The model must be filled before refreshPicked, which looks the selected sha256 up in it. A
    // set that is still in the new result is found again even if its row moved.
    m_model->setGroups(result ? result->groups : std::vector<DuplicatesResult::Group> {});
    refreshPicked();
}

void DuplicateSets::refreshPicked()
{
    const auto &selected = m_duplicates.selectedGroup();
    const auto row = selected ? m_model->rowOf(*selected) : std::nullopt;
    // A selected sha256 that is not among the rows is treated like no selection; the store keeps
    // its value.
    if (!row) {
        m_sets->selectionModel()->clearSelection();
        m_right->setCurrentWidget(m_placeholder);
        return;
    }
    const QModelIndex index = m_model->index(*row);
    if (m_sets->currentIndex() != index)
        m_sets->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    const auto &group = m_model->groups()[static_cast<std::size_t>(*row)];
    // An unchanged group that is already on show is not set again, so the pane keeps its scroll
    // position.
    if (group != m_pane->group() || m_right->currentWidget() != m_pane) {
        m_pane->setGroup(group, m_duplicates.result()->roots);
        m_pane->copies()->scrollToTop();
    }
    m_right->setCurrentWidget(m_pane);
}

} // namespace sorvik

#include "moc_DuplicateSets.cpp"
