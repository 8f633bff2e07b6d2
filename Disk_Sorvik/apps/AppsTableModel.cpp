/*
 * Presents the store's apps as table rows without copying them: m_rows holds positions in the
 * store's list, filtered by the search text and then sorted. A new list, search text or sort order
 * runs rebuild(), which resets the model. Ticks are read from the store and changed through its
 * toggle, and its signal brings the repaint. Rows are only valid until the next rebuild, so
 * callers that keep an app across one hold its id and ask rowOf() again.
 */
#include "Disk_Sorvik/apps/AppsTableModel.h"

#include "Disk_Sorvik/apps/AppsLabels.h"

#include "SorvikUI/controls/QtText.h"

#include "SorvikKit/apps/AppsStore.h"
#include "SorvikUI/files/AppIcons.h"
#include "shared/text/Format.h"
#include "shared/text/PathText.h"

#include <algorithm>

namespace sorvik {
namespace { } // namespace

AppsTableModel::AppsTableModel(AppsStore &apps, AppIcons &icons, QObject *parent)
    : QAbstractTableModel(parent)
    , m_apps(apps)
    , m_icons(icons)
{
    // Names sort as a file manager lists them: letter case ignored, runs of digits by their value.
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    m_collator.setNumericMode(true);
    connect(&m_apps, &AppsStore::appsChanged, this, &AppsTableModel::rebuild);
    // The signal does not say which app changed, so the whole tick column is repainted. With no
    // rows there is no last row to name, hence the check.
    connect(&m_apps, &AppsStore::checkedChanged, this, [this] {
        if (!m_rows.empty())
            emit dataChanged(index(0, tick), index(int(m_rows.size()) - 1, tick), { Qt::CheckStateRole });
    });
    // The icon's path is matched against app ids; an app the search hides gives -1 and needs no
    // repaint.
    connect(&m_icons, &AppIcons::found, this, [this](const QString &path) {
        if (const int row = rowOf(path.toStdString()); row >= 0)
            emit dataChanged(index(row, name), index(row, name), { Qt::DecorationRole });
    });
    rebuild();
}

bool AppsTableModel::matches(const InstalledApp &app, const QString &search)
{
    // Searches the name as the store has it, not the escaped form the cell shows.
    return search.isEmpty() || qtText(app.name).contains(search, Qt::CaseInsensitive);
}

void AppsTableModel::setSearch(const QString &search)
{
    // The same text again would reset the model for nothing and make the table set its selection
    // anew.
    if (search == m_search)
        return;
    m_search = search;
    rebuild();
}

void AppsTableModel::sort(int column, Qt::SortOrder order)
{
    // The tick column has no order of its own.
    if (column <= tick || column >= columnCount_)
        return;
    m_sortColumn = Column(column);
    m_sortOrder = order;
    rebuild();
}

bool AppsTableModel::before(const InstalledApp &a, const InstalledApp &b) const
{
    switch (m_sortColumn) {
    case name:
        return m_collator.compare(qtText(a.name), qtText(b.name)) < 0;
    case version:
        // An app without a version sorts as the empty text.
        return m_collator.compare(qtText(a.version.value_or("")), qtText(b.version.value_or(""))) < 0;
    // Only size is left here, since sort() lets through no column but name, version and size.
    default:
        return a.totalBytes < b.totalBytes;
    }
}

// Has to run whenever the store's list changes, because old positions could point at another app
// or past the end. With sizes 5, 9 and 7 in the store and the largest first, m_rows becomes 1, 2,
// 0, so the app at position 0 is in row 2.
void AppsTableModel::rebuild()
{
    beginResetModel();
    m_rows.clear();
    const auto &apps = m_apps.apps();
    for (std::size_t i = 0; i < apps.size(); ++i) {
        if (matches(apps[i], m_search))
            m_rows.push_back(i);
    }
    // Descending swaps the two apps instead of negating the result: a negated "less than" would be
    // true for equal apps, which std::stable_sort does not allow. Equal apps keep the store's
    // order in both directions.
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](std::size_t a, std::size_t b) {
        return m_sortOrder == Qt::AscendingOrder ? before(apps[a], apps[b]) : before(apps[b], apps[a]);
    });
    endResetModel();
}

int AppsTableModel::rowOf(const std::string &id) const
{
    const auto &apps = m_apps.apps();
    const auto found = std::find_if(m_rows.begin(), m_rows.end(), [&](std::size_t i) { return apps[i].id() == id; });
    return found == m_rows.end() ? -1 : int(found - m_rows.begin());
}

// Does not check the row: it has to lie within the current rows.
const InstalledApp &AppsTableModel::appAt(int row) const
{
    return m_apps.apps()[m_rows[std::size_t(row)]];
}

int AppsTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int AppsTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columnCount_;
}

QVariant AppsTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const InstalledApp &app = appAt(index.row());
    // Answered before the columns are told apart, so each cell of a row gives the same id.
    if (role == kIdRole)
        return qtText(app.id());
    switch (index.column()) {
    case tick:
        // Without a check state the view draws no box at all for an app that cannot be
        // uninstalled.
        if (!AppsStore::canUninstall(app))
            return {};
        if (role == Qt::CheckStateRole)
            return m_apps.checked().contains(app.id()) ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::AccessibleTextRole)
            return tr("Uninstall %1").arg(AppsLabels::appName(app.name));
        return {};
    case name:
        if (role == Qt::DisplayRole)
            return AppsLabels::appName(app.name);
        // The AppIcons signal connected in the constructor repaints this cell when an icon is
        // found later.
        if (role == Qt::DecorationRole)
            return m_icons.icon(qtText(app.path.display), qtText(app.bundleId.value_or("")));
        if (role == Qt::ToolTipRole)
            return qtText(PathText::shown(app.path.display));
        return {};
    case version:
        // The dash is for display only; before() compares a missing version as empty text.
        if (role == Qt::DisplayRole)
            return app.version ? qtText(*app.version) : QStringLiteral("—");
        return {};
    case size:
        if (role == Qt::DisplayRole)
            return qtText(Format::bytes(app.totalBytes));
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

// The value passed in is ignored: each accepted call flips the store's tick, which is why the
// table may pass an empty one. No dataChanged is sent from here, as the store's checkedChanged
// does that.
bool AppsTableModel::setData(const QModelIndex &index, const QVariant &, int role)
{
    if (role != Qt::CheckStateRole || index.column() != tick || !(flags(index) & Qt::ItemIsUserCheckable))
        return false;
    m_apps.toggle(appAt(index.row()).id());
    return true;
}

Qt::ItemFlags AppsTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // This flag is what both setData() and the table's Space key test, so the rule for what may be
    // ticked is applied in one place.
    if (index.column() == tick && AppsStore::canUninstall(appAt(index.row())))
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant AppsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole) {
        switch (section) {
        case name:
            return tr("Name");
        case version:
            return tr("Version");
        case size:
            return tr("Size");
        default:
            return QString();
        }
    }
    // Aligned like the cells below it.
    if (role == Qt::TextAlignmentRole && section == size)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

} // namespace sorvik

#include "moc_AppsTableModel.cpp"
