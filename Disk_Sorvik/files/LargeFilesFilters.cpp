/*
 * Shows the store's filters in four pickers and writes each choice back to the store. A choice
 * copies the current filters, changes one field and sets the whole copy, so the other fields stay
 * as they are. refresh goes the other way, putting the pickers on the store's values and disabling
 * them while a job runs; it answers changes in the store and in the jobs. resizeEvent picks
 * between one row and two, and arrange moves the pairs within the grid.
 */
#include "Disk_Sorvik/files/LargeFilesFilters.h"

#include "SorvikKit/channel/JobCenter.h"
#include "SorvikKit/files/LargeFilesStore.h"
#include "SorvikUI/controls/ChoiceGroup.h"
#include "SorvikUI/controls/ChoiceMenu.h"
#include "SorvikUI/controls/QtText.h"
#include "SorvikUI/controls/SegmentButton.h"
#include "shared/text/Format.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QToolButton>

#include <algorithm>

namespace sorvik {
namespace {

using Age = LargeFilters::Age;

// A picker with its title before it, as a menu picker shows it.
QWidget *titled(const QString &title, QWidget *picker)
{
    auto *pair = new QWidget;
    auto *row = new QHBoxLayout(pair);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto *label = new QLabel(title);
    label->setBuddy(picker);
    row->addWidget(label);
    row->addWidget(picker);
    return pair;
}

} // namespace

LargeFilesFilters::LargeFilesFilters(LargeFilesStore &large, JobCenter &jobs, QWidget *parent)
    : QWidget(parent)
    , m_large(large)
    , m_jobs(jobs)
    , m_type(new QWidget)
    , m_files(new SegmentButton(tr("Files"), SegmentButton::Side::leading))
    , m_folders(new SegmentButton(tr("Folders"), SegmentButton::Side::trailing))
    , m_typeGroup(new ChoiceGroup(this))
    , m_size(new ChoiceMenu)
    , m_opened(ageMenu(tr("Last opened")))
    , m_modified(ageMenu(tr("Last modified")))
    , m_grid(new QGridLayout(this))
{
    setObjectName(QStringLiteral("largeFiles.filters"));
    m_type->setObjectName(QStringLiteral("largeFiles.type"));
    m_type->setAccessibleName(tr("Type"));
    m_files->setObjectName(QStringLiteral("largeFiles.type.files"));
    m_folders->setObjectName(QStringLiteral("largeFiles.type.folders"));
    auto *segments = new QHBoxLayout(m_type);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    segments->addWidget(m_files);
    segments->addWidget(m_folders);
    // The handler below and refresh go by these ids: 0 for files, 1 for folders.
    m_typeGroup->addButton(m_files, 0);
    m_typeGroup->addButton(m_folders, 1);
    connect(m_typeGroup, &ChoiceGroup::chosen, this, [this](int id) {
        LargeFilters filters = m_large.filters();
        filters.folders = id == 1;
        m_large.setFilters(filters);
    });

    m_size->setObjectName(QStringLiteral("largeFiles.minimumSize"));
    m_size->setAccessibleName(tr("Larger than"));
    for (const std::uint64_t size : LargeFilters::sizeChoices())
        m_size->addItem(QString::fromStdString(Format::bytes(size)), QVariant::fromValue<qulonglong>(size));
    connect(m_size, &ChoiceMenu::chosen, this, [this](int index) {
        LargeFilters filters = m_large.filters();
        // The size itself travels as the entry's data, so the index need not match a position in
        // sizeChoices.
        filters.minSize = m_size->itemData(index).toULongLong();
        m_large.setFilters(filters);
    });
    m_opened->setObjectName(QStringLiteral("largeFiles.lastOpened"));
    m_modified->setObjectName(QStringLiteral("largeFiles.lastModified"));
    connect(m_opened, &ChoiceMenu::chosen, this, [this](int index) {
        LargeFilters filters = m_large.filters();
        // Data that names no age leaves the filter at its former value.
        if (const auto age = LargeFilters::ageFromDays(m_opened->itemData(index).toInt()))
            filters.notOpened = *age;
        m_large.setFilters(filters);
    });
    connect(m_modified, &ChoiceMenu::chosen, this, [this](int index) {
        LargeFilters filters = m_large.filters();
        if (const auto age = LargeFilters::ageFromDays(m_modified->itemData(index).toInt()))
            filters.notModified = *age;
        m_large.setFilters(filters);
    });

    m_sizePair = titled(tr("Larger than"), m_size);
    m_openedPair = titled(tr("Last opened"), m_opened);
    m_modifiedPair = titled(tr("Last modified"), m_modified);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(kSpacing);
    m_grid->setVerticalSpacing(kRowSpacing);
    arrange(true);

    connect(&large, &LargeFilesStore::changed, this, &LargeFilesFilters::refresh);
    connect(&jobs, &JobCenter::runningChanged, this, &LargeFilesFilters::refresh);
    refresh();
}

QString LargeFilesFilters::noOpenDatesHelp()
{
    return tr("Folders have no open dates on this system.");
}

ChoiceMenu *LargeFilesFilters::ageMenu(const QString &name)
{
    auto *menu = new ChoiceMenu;
    menu->setAccessibleName(name);
    // Each entry carries its age as an int, the form in which the handlers and the lookups in
    // refresh expect it.
    for (const Age age : LargeFilters::kAllAges)
        menu->addItem(qtText(LargeFilters::title(age)), static_cast<int>(age));
    return menu;
}

void LargeFilesFilters::refresh()
{
    const LargeFilters &filters = m_large.filters();
    const bool idle = m_jobs.isIdle();
    m_typeGroup->select(filters.folders ? 1 : 0);
    m_type->setEnabled(idle);
    // The value is wrapped in the same type as when the entries were added, so the lookup compares
    // like with like.
    m_size->setCurrentIndex(m_size->findData(QVariant::fromValue<qulonglong>(filters.minSize)));
    m_opened->setCurrentIndex(m_opened->findData(static_cast<int>(filters.notOpened)));
    m_modified->setCurrentIndex(m_modified->findData(static_cast<int>(filters.notModified)));

    const auto &result = m_large.result();
    // The result may not be there yet; until it is, the picker counts as usable. Files are not
    // affected, even when folders have no open dates.
    const bool noOpenDates = filters.folders && result && result->folderOpenedDates == FolderOpenedDates::unavailable;
    m_openedPair->setEnabled(idle && !noOpenDates);
    // The tooltip is cleared again once open dates are available or files are chosen.
    m_openedPair->setToolTip(noOpenDates ? noOpenDatesHelp() : QString());
    m_opened->setToolTip(noOpenDates ? noOpenDatesHelp() : QString());
    m_modifiedPair->setEnabled(idle);
}

void LargeFilesFilters::arrange(bool oneRow)
{
    m_oneRow = oneRow;
    // removeWidget takes a pair out of the layout without deleting it or changing its parent, so
    // it can be added again in its new cell.
    for (QWidget *pair : { m_type, m_sizePair, m_openedPair, m_modifiedPair })
        m_grid->removeWidget(pair);
    // Each pair keeps its own width; what is left stays empty at the end of the row.
    for (int column = 0; column < m_grid->columnCount(); ++column)
        m_grid->setColumnStretch(column, 0);
    if (oneRow) {
        m_grid->addWidget(m_type, 0, 0);
        m_grid->addWidget(m_sizePair, 0, 1);
        m_grid->addWidget(m_openedPair, 0, 2);
        m_grid->addWidget(m_modifiedPair, 0, 3);
        // Column 4 holds no widget and takes the spare width. The two-row form uses column 2 for
        // this, which here holds a picker; that is why the stretches are reset above.
        m_grid->setColumnStretch(4, 1);
        return;
    }
    m_grid->addWidget(m_type, 0, 0, Qt::AlignLeft);
    m_grid->addWidget(m_sizePair, 0, 1, Qt::AlignLeft);
    m_grid->addWidget(m_openedPair, 1, 0, Qt::AlignLeft);
    m_grid->addWidget(m_modifiedPair, 1, 1, Qt::AlignLeft);
    m_grid->setColumnStretch(2, 1);
}

void LargeFilesFilters::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Three gaps lie between the four pairs. With widths of 160, 200, 220 and 230 the row needs 42
    // + 810 = 852, so a bar 852 wide shows one row and one of 851 shows two.
    int needed = 3 * kSpacing;
    for (QWidget *pair : { m_type, m_sizePair, m_openedPair, m_modifiedPair })
        needed += pair->sizeHint().width();
    const bool oneRow = event->size().width() >= needed;
    // The grid is rebuilt only when the form changes, not on each step of a resize.
    if (oneRow != m_oneRow)
        arrange(oneRow);
}

} // namespace sorvik

#include "moc_LargeFilesFilters.cpp"
