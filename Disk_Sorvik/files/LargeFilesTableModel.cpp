/*
 * Keeps the listing in the order it was given and sorts only a vector of indices, so that row r
 * shows m_items[m_order[r]]. New items are re-sorted inside a model reset, while a change of
 * column goes through a layout change that carries selection and current row along. Ticks and the
 * busy flag are copies pushed in from outside. A click on a box leaves through the toggle
 * callback, and the drawn tick changes only when a new set of ticked paths comes back. Cell
 * queries reach their item through one bounds-checked lookup, so an invalid index gives an empty
 * answer.
 */
#include "Disk_Sorvik/files/LargeFilesTableModel.h"

#include "Disk_Sorvik/files/CopyRowDelegate.h"
#include "SorvikUI/controls/QtText.h"
#include "SorvikUI/files/FileIcons.h"
#include "shared/text/Format.h"
#include "shared/text/PathText.h"

#include <algorithm>
#include <numeric>

namespace sorvik {
namespace {

// A missing date sorts as the distant past.
json::SystemTime orPast(const std::optional<json::SystemTime> &date)
{
    // No date is earlier than min(), so undated items end up last in a descending sort and first
    // in an ascending one.
    return date.value_or(json::SystemTime::min());
}

QString badge(Safety safety)
{
    // Without a default label a compiler can warn when an enumerator is added. The empty string at
    // the end is for a value outside the three.
    switch (safety) {
    case Safety::safe:
        return QObject::tr("Safe");
    case Safety::review:
        return QObject::tr("Review");
    case Safety::keep:
        return QObject::tr("Keep");
    }
    return {};
}

} // namespace

LargeFilesTableModel::LargeFilesTableModel(std::string home, Toggle toggle, QObject *parent)
    : QAbstractTableModel(parent)
    , m_home(std::move(home))
    , m_toggle(std::move(toggle))
{
    UErrorCode status = U_ZERO_ERROR;
    m_collator.reset(icu::Collator::createInstance(icu::Locale::getDefault(), status));
    // A null m_collator is the one sign of failure: textLess() tests it and falls back to Qt's
    // comparison.
    if (U_FAILURE(status)) {
        m_collator.reset();
        return;
    }
    // Secondary strength tells accents apart but not case: "Notes" and "notes" are equal, "resume"
    // and "résumé" are not.
    m_collator->setStrength(icu::Collator::SECONDARY);
    // Runs of digits compare by value, so "file 2" comes before "file 10".
    m_collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
}

LargeFilesTableModel::~LargeFilesTableModel() = default;

bool LargeFilesTableModel::textLess(const QString &a, const QString &b) const
{
    if (!m_collator)
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    UErrorCode status = U_ZERO_ERROR;
    // QString holds UTF-16 and a.size() counts its code units, which is what ICU's compare takes,
    // so no text is converted.
    const auto order =
        m_collator->compare(reinterpret_cast<const char16_t *>(a.utf16()), static_cast<int32_t>(a.size()),
                            reinterpret_cast<const char16_t *>(b.utf16()), static_cast<int32_t>(b.size()), status);
    // A failed comparison counts as "not less"; two texts that fail both ways are treated as equal
    // and keep the listing's order.
    return U_SUCCESS(status) && order == UCOL_LESS;
}

bool LargeFilesTableModel::canBeTicked(const LargeItem &item)
{
    return item.selectable && !item.path.lossy;
}

QString LargeFilesTableModel::name(const LargeItem &item)
{
    return qtText(PathText::shownName(item.path.display));
}

void LargeFilesTableModel::setItems(const std::vector<LargeItem> &items, bool folderOpenedDatesUnavailable)
{
    // Unchanged input must not cause a reset, because a reset makes attached views drop their
    // selection and current row.
    if (items == m_items && folderOpenedDatesUnavailable == m_folderDatesUnavailable)
        return;
    beginResetModel();
    // Pointers handed out by item() point into this vector and are no longer valid after the
    // assignment.
    m_items = items;
    m_folderDatesUnavailable = folderOpenedDatesUnavailable;
    // Must run before the reset ends: rowCount() goes by m_items while item() reads m_order, so
    // the two have to be the same length when views ask again.
    applyOrder();
    endResetModel();
}

void LargeFilesTableModel::setChecked(const std::set<std::string> &checked)
{
    if (checked == m_checked)
        return;
    m_checked = checked;
    // Only the check column depends on the ticks. The row test avoids building an index for row -1
    // when the table is empty.
    if (rowCount() > 0)
        emit dataChanged(index(0, checkColumn), index(rowCount() - 1, checkColumn));
}

void LargeFilesTableModel::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    // The busy flag alters only flags(), which has no change signal of its own, so dataChanged is
    // what tells views to look again.
    if (rowCount() > 0)
        emit dataChanged(index(0, checkColumn), index(rowCount() - 1, checkColumn));
}

const LargeItem *LargeFilesTableModel::item(int row) const
{
    // An invalid QModelIndex has row -1, so this test also covers the callers that pass
    // index.row() unchecked.
    if (row < 0 || row >= rowCount())
        return nullptr;
    return &m_items[m_order[static_cast<std::size_t>(row)]];
}

std::optional<int> LargeFilesTableModel::rowOf(const std::string &path) const
{
    // The first item with the path, as the listing orders them; then where it stands now.
    const auto found = std::find_if(m_items.begin(), m_items.end(),
                                    [&](const LargeItem &candidate) { return candidate.path.display == path; });
    if (found == m_items.end())
        return std::nullopt;
    // Inverts m_order by search: with m_order {2, 0, 1}, item 0 stands in row 1. The search finds
    // its item because m_order holds each index of m_items once.
    const auto at = std::find(m_order.begin(), m_order.end(), static_cast<std::size_t>(found - m_items.begin()));
    return static_cast<int>(at - m_order.begin());
}

int LargeFilesTableModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells have no children in a flat table.
    return parent.isValid() ? 0 : static_cast<int>(m_items.size());
}

int LargeFilesTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(kColumns);
}

QVariant LargeFilesTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    // The titles stand in the order of the Column enum and are indexed by it; a new column needs
    // its entry at the same place.
    static const char *const titles[] = { "", "Name", "Size", "Last Opened", "Modified", "Location" };
    if (role == Qt::DisplayRole && section >= 0 && section < columnCount())
        return tr(titles[section]);
    // Sizes and dates start with the largest and newest, names and places from A.
    if (role == Qt::InitialSortOrderRole)
        return section == nameColumn || section == locationColumn ? Qt::AscendingOrder : Qt::DescendingOrder;
    if (role == Qt::TextAlignmentRole && section == sizeColumn)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags LargeFilesTableModel::flags(const QModelIndex &index) const
{
    const LargeItem *row = item(index.row());
    if (!row)
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // Being busy removes only the ability to click. data() still returns the check state, so the
    // box stays drawn with its tick.
    if (index.column() == checkColumn && canBeTicked(*row) && !m_busy)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant LargeFilesTableModel::displayed(const LargeItem &item, int column) const
{
    const bool folderWithoutDates = item.kind == LargeItem::Kind::folder && m_folderDatesUnavailable;
    switch (column) {
    case nameColumn:
        return name(item);
    case sizeColumn:
        return qtText(Format::bytes(item.allocatedBytes));
    case openedColumn:
        // The dash replaces the "ago" text for folders when the system gives no open dates, so
        // that a folder isn't described like a file without a date.
        return folderWithoutDates ? QStringLiteral("—") : qtText(Format::ago(item.opened));
    case modifiedColumn:
        return qtText(Format::ago(item.modified));
    case locationColumn:
        return qtText(Format::location(item.path.display, m_home));
    default:
        return {};
    }
}

QVariant LargeFilesTableModel::tooltip(const LargeItem &item, int column) const
{
    switch (column) {
    case openedColumn:
        if (item.opened)
            return qtText(Format::time(*item.opened));
        if (item.kind == LargeItem::Kind::folder && m_folderDatesUnavailable)
            return tr("Folders have no open dates on this system.");
        return tr("Never");
    case modifiedColumn:
        return item.modified ? qtText(Format::time(*item.modified)) : QString();
    case sizeColumn:
        return item.sharesStorage ? CopyRowDelegate::cloneHelp() : QVariant();
    case nameColumn:
    case locationColumn:
        return qtText(PathText::shown(item.path.display));
    default:
        return {};
    }
}

// A row that can be ticked also has a path that is not lossy, so the first sentence can name both
// keys without testing previewable.
QString LargeFilesTableModel::keysText(bool tickable, bool previewable)
{
    if (tickable)
        return tr("Return ticks or unticks it, Space previews it.");
    return previewable ? tr("Space previews it.") : QString();
}

QVariant LargeFilesTableModel::data(const QModelIndex &index, int role) const
{
    const LargeItem *row = item(index.row());
    if (!row)
        return {};
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return displayed(*row, column);
    case Qt::ToolTipRole:
        return tooltip(*row, column);
    case Qt::CheckStateRole:
        // An empty variant means "no box at all", whereas Qt::Unchecked draws an empty one.
        if (column != checkColumn || !canBeTicked(*row))
            return {};
        return m_checked.contains(row->path.display) ? Qt::Checked : Qt::Unchecked;
    case Qt::DecorationRole:
        return column == nameColumn
            ? QVariant(fileIcon(qtText(row->path.display), row->kind != LargeItem::Kind::folder))
            : QVariant();
    case Qt::TextAlignmentRole:
        return column == sizeColumn ? QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    case Qt::AccessibleTextRole:
        // The check column has no display text, so a screen reader gets the item's name here
        // instead of silence.
        return column == checkColumn ? tr("Select %1").arg(name(*row)) : displayed(*row, column);
    case Qt::AccessibleDescriptionRole:
        return keysText(canBeTicked(*row), !row->path.lossy);
    case PathRole:
        return qtText(row->path.display);
    case SecondaryRole:
        return column == openedColumn || column == modifiedColumn;
    case BadgeRole:
        return row->rule ? badge(row->rule->safety) : QString();
    case BadgeHelpRole:
        return row->rule ? qtText(row->rule->title) : QString();
    case ToolRole:
        return row->rule && row->rule->tool ? qtText(*row->rule->tool) : QString();
    default:
        return {};
    }
}

bool LargeFilesTableModel::setData(const QModelIndex &index, const QVariant &, int role)
{
    // A click flips the tick in the store, whatever value the box would take.
    const LargeItem *row = item(index.row());
    // flags() already combines column, canBeTicked() and the busy state, so a click is refused by
    // the same rule that shows the box as clickable.
    if (role != Qt::CheckStateRole || !row || !(flags(index) & Qt::ItemIsUserCheckable))
        return false;
    // m_checked is left alone and no dataChanged is sent from here; the new tick is drawn once
    // setChecked() receives the changed set.
    m_toggle(row->path.display);
    return true;
}

// Has to be a strict "less", false for equal items, since std::stable_sort requires it. Sizes and
// dates compare by value and not by their rounded text.
bool LargeFilesTableModel::less(const LargeItem &a, const LargeItem &b, int column) const
{
    switch (column) {
    case nameColumn:
        return textLess(name(a), name(b));
    case sizeColumn:
        return a.allocatedBytes < b.allocatedBytes;
    case openedColumn:
        return orPast(a.opened) < orPast(b.opened);
    case modifiedColumn:
        return orPast(a.modified) < orPast(b.modified);
    case locationColumn:
        return textLess(qtText(Format::location(a.path.display, m_home)),
                        qtText(Format::location(b.path.display, m_home)));
    default:
        return false;
    }
}

void LargeFilesTableModel::applyOrder()
{
    m_order.resize(m_items.size());
    // Starting again from 0, 1, 2… makes ties fall back to the listing's order and not to that of
    // the previous sort.
    std::iota(m_order.begin(), m_order.end(), 0);
    std::stable_sort(m_order.begin(), m_order.end(), [this](std::size_t a, std::size_t b) {
        const auto &first = m_items[a];
        const auto &second = m_items[b];
        // Descending swaps the arguments instead of negating the result, which would make equal
        // items each "less" than the other. Sizes 5, 9, 5 give {1, 0, 2} descending and {0, 2, 1}
        // ascending.
        return m_sortOrder == Qt::AscendingOrder ? less(first, second, m_sortColumn)
                                                 : less(second, first, m_sortColumn);
    });
}

void LargeFilesTableModel::sort(int column, Qt::SortOrder order)
{
    // The first test also turns away column -1, Qt's value for "no sort column". Repeating the
    // current sort does nothing.
    if (column <= checkColumn || column >= columnCount() || (column == m_sortColumn && order == m_sortOrder))
        return;
    // Has to be sent before m_order changes, so that views can save their state as persistent
    // indexes against the old rows.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<std::size_t> itemsBefore;
    // Notes which item each persistent index stands on, as the row numbers lose their meaning once
    // applyOrder() has run.
    for (const QModelIndex &index : before)
        itemsBefore.push_back(m_order[static_cast<std::size_t>(index.row())]);
    m_sortColumn = column;
    m_sortOrder = order;
    applyOrder();
    // Selection and current row follow their items to where they now stand.
    std::vector<std::size_t> rowOfItem(m_order.size());
    // Builds the inverse of m_order in one pass: {2, 0, 1} becomes {1, 2, 0}, so item 0 is now in
    // row 1.
    for (std::size_t row = 0; row < m_order.size(); ++row)
        rowOfItem[m_order[row]] = row;
    QModelIndexList after;
    for (std::size_t i = 0; i < static_cast<std::size_t>(before.size()); ++i)
        after << index(static_cast<int>(rowOfItem[itemsBefore[i]]), before[static_cast<int>(i)].column());
    // The two lists are matched by position, so after must have one entry for each entry of
    // before, in the same order.
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace sorvik

#include "moc_LargeFilesTableModel.cpp"
