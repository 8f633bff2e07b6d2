/*
 * Shows one folder as a path, a bar of slices and a list, and turns clicks and keys into requests
 * to the overview store or to the file actions. Opening a folder only asks the store; its change
 * signal leads back to a refresh, which fills the views from the store's listing. The selection is
 * remembered by name, not by row, so it can be restored after the rows are replaced. Opening,
 * previewing and the menu first resolve a name to a path and do nothing when that fails.
 */
#include "Disk_Sorvik/overview/browser/FolderBrowser.h"

#include "Disk_Sorvik/overview/OverviewStores.h"
#include "Disk_Sorvik/overview/ReportParts.h"
#include "Disk_Sorvik/overview/SegmentBar.h"
#include "Disk_Sorvik/overview/browser/FolderRowDelegate.h"
#include "Disk_Sorvik/overview/browser/FolderRowModel.h"
#include "Disk_Sorvik/overview/browser/PathBar.h"
#include "SorvikKit/overview/OverviewStore.h"
#include "SorvikKit/overview/UsageSegments.h"
#include "SorvikUI/controls/BorderedButton.h"
#include "SorvikUI/controls/FocusRing.h"
#include "SorvikUI/controls/OverviewText.h"
#include "SorvikUI/controls/QtText.h"
#include "shared/text/Format.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QVBoxLayout>

namespace sorvik {

FolderBrowser::FolderBrowser(OverviewStore &overview, std::function<std::vector<Crumb>()> crumbs,
                             std::function<void()> backToCategories, FileActions actions, QWidget *parent)
    : QWidget(parent)
    , m_overview(overview)
    , m_crumbs(std::move(crumbs))
    , m_actions(std::move(actions))
    , m_pathBar(new PathBar([&overview](int depth) { overview.goBack(depth); }, std::move(backToCategories), this))
    , m_segments(new SegmentBar(14, this))
    , m_model(new FolderRowModel(this))
    , m_list(new QListView(this))
    , m_truncated(OverviewText::make(QString(), TextStyle::callout, OverviewText::Tone::secondary, this))
    , m_showMore(new BorderedButton(QString(), this))
{
    setObjectName(QStringLiteral("overview.folder"));
    setAccessibleName(tr("Folder"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(m_pathBar);
    column->addWidget(m_segments);

    m_list->setObjectName(QStringLiteral("overview.folder.list"));
    m_list->setAccessibleName(tr("Items"));
    m_list->setAccessibleDescription(tr("Return opens, Space previews, Backspace goes up a folder."));
    // Setting a model gives the view a new selection model, so this must come before the
    // connection to selectionModel() below.
    m_list->setModel(m_model);
    // The view does not own its delegate; the parent given here deletes it.
    m_list->setItemDelegate(new FolderRowDelegate(*m_model, m_list));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->installEventFilter(this);
    FocusRing::followArrowKeys(m_list);
    column->addWidget(m_list, 1);
    m_truncated->setObjectName(QStringLiteral("overview.folder.truncated"));
    m_showMore->setObjectName(QStringLiteral("overview.folder.showMore"));
    m_showMore->hide();
    auto *truncatedRow = new QHBoxLayout;
    truncatedRow->setContentsMargins(0, 0, 0, 0);
    truncatedRow->setSpacing(10);
    truncatedRow->addWidget(m_truncated);
    truncatedRow->addWidget(m_showMore);
    truncatedRow->addStretch(1);
    column->addLayout(truncatedRow);
    connect(m_showMore, &QPushButton::clicked, this, [this] { m_overview.showMore(); });

    // An invalid row leaves the remembered name alone, so a refresh can look for it again.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &row) {
        if (row.isValid())
            m_selection = row.data(FolderRowModel::nameRole).toString();
    });
    connect(m_list, &QListView::doubleClicked, this,
            [this](const QModelIndex &row) { open(row.data(FolderRowModel::nameRole).toString()); });
    connect(m_list, &QListView::customContextMenuRequested, this, &FolderBrowser::showMenu);
    connect(&m_overview, &OverviewStore::changed, this, &FolderBrowser::refresh);
    // The signal reports only later changes, so a listing already in the store is taken over here.
    refresh();
}

void FolderBrowser::refresh()
{
    const auto &listing = m_overview.listing();
    // Set before the early return, so the path follows each signal even when the listing is absent
    // or unchanged.
    m_pathBar->setCrumbs(m_crumbs());
    if (!listing || *listing == m_model->listing())
        return;
    // Must be worked out before setListing overwrites the path it compares with.
    const bool otherFolder = listing->directory.path != m_model->listing().directory.path;
    m_model->setListing(*listing);
    // Another folder starts at its top; the same folder listed again keeps where the user was.
    if (otherFolder)
        m_list->scrollToTop();
    m_segments->setSegments(UsageSegments::folder(*listing));
    m_truncated->setText(qtText(Format::items(listing->truncated)) + tr(" not shown"));
    m_truncated->setVisible(listing->truncated > 0);
    // When what is left fits into one step the button offers all of it, otherwise one step's
    // worth.
    m_showMore->setText(listing->truncated <= std::uint64_t(OverviewStore::kListingStep)
                            ? tr("Show All")
                            : tr("Show %1 More").arg(qtText(Format::number(OverviewStore::kListingStep))));
    m_showMore->setVisible(listing->truncated > 0);
    if (m_selection)
        select(*m_selection);
}

void FolderBrowser::select(const QString &name)
{
    m_selection = name;
    const auto row = m_model->rowOf(name);
    if (!row) {
        // The name stays remembered, so the item is selected again if a later listing contains it.
        m_list->selectionModel()->clearSelection();
        return;
    }
    m_list->setCurrentIndex(m_model->index(*row));
}

// Gives nothing for a name without a row or an entry marked lossy, so neither can be opened,
// previewed or given a menu.
std::optional<QString> FolderBrowser::pathOf(const QString &name) const
{
    const auto row = m_model->rowOf(name);
    if (!row || m_model->entry(*row).name.lossy)
        return std::nullopt;
    return m_model->index(*row).data(FolderRowModel::pathRole).toString();
}

void FolderBrowser::open(const QString &name)
{
    const auto path = pathOf(name);
    if (!path)
        return;
    // A path was found, so the row exists and the result of rowOf can be dereferenced.
    if (FolderRowModel::opensInBrowser(m_model->entry(*m_model->rowOf(name))))
        m_overview.open(path->toStdString());
    else
        m_actions.preview(*path);
}

void FolderBrowser::previewSelection()
{
    if (!m_selection)
        return;
    if (const auto path = pathOf(*m_selection))
        m_actions.preview(*path);
}

void FolderBrowser::fillMenu(QMenu *menu, const QString &name)
{
    menu->clear();
    const auto path = pathOf(name);
    if (!path)
        return;
    // The name and the path are captured by value because an action runs after this call has
    // returned. Open looks the name up again when triggered; the others use the path found now.
    if (FolderRowModel::opensInBrowser(m_model->entry(*m_model->rowOf(name))))
        menu->addAction(tr("Open"), this, [this, name] { open(name); });
    menu->addAction(tr("Preview"), this, [this, path = *path] { m_actions.preview(path); });
    menu->addAction(tr("Show in Files"), this, [this, path = *path] { m_actions.showInFiles({ path }); });
    menu->addSeparator();
    menu->addAction(tr("Copy Path"), this, [path = *path] { FileActions::copy(path); });
}

void FolderBrowser::showMenu(const QPoint &position)
{
    const QModelIndex row = m_list->indexAt(position);
    if (!row.isValid())
        return;
    // exec returns only when the menu has closed, so a menu on the stack lives long enough.
    QMenu menu(this);
    fillMenu(&menu, row.data(FolderRowModel::nameRole).toString());
    // The position is in viewport coordinates, so the viewport, not the list, maps it to the
    // screen.
    if (!menu.isEmpty())
        menu.exec(m_list->viewport()->mapToGlobal(position));
}

bool FolderBrowser::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto key = static_cast<QKeyEvent *>(event)->key();
        // Space is consumed even without a selection, whereas Return and Enter then go on to the
        // list.
        if (key == Qt::Key_Space) {
            previewSelection();
            return true;
        }
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_selection) {
            open(*m_selection);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QWidget *folderBrowser(FolderBrowserInputs &inputs)
{
    // Without driveScan the path bar gets an empty callback for the way back to the categories.
    // The widget is created without a parent, so the caller has to take it over.
    return new FolderBrowser(inputs.stores.overview, inputs.crumbs,
                             inputs.driveScan ? inputs.backToCategories : std::function<void()>(),
                             FileActions::desktop());
}

} // namespace sorvik

#include "moc_FolderBrowser.cpp"
