/*
 * Holds one duplicate group with its folder crumbs, a copy of the selection and a deleting flag,
 * and answers the view's role queries from them. Ticks travel in a circle: setData() only calls
 * the toggle callback, and the new state shows once setSelection() brings in a changed selection.
 * m_crumbs runs parallel to the group's members, so both are replaced inside one model reset.
 */
#include "Disk_Sorvik/files/CopiesModel.h"

#include "SorvikUI/controls/QtText.h"
#include "shared/text/Format.h"
#include "shared/text/PathText.h"

namespace sorvik {
namespace {

QString joined(const std::vector<std::string> &crumbs, const char *separator)
{
    QStringList parts;
    for (const auto &crumb : crumbs)
        parts << qtText(crumb);
    return parts.join(QString::fromUtf8(separator));
}

} // namespace

CopiesModel::CopiesModel(std::string home, Toggle toggle, QObject *parent)
    : QAbstractListModel(parent)
    , m_home(std::move(home))
    , m_toggle(std::move(toggle))
{ }

void CopiesModel::setGroup(const DuplicatesResult::Group &group, const std::vector<PathValue> &roots)
{
    beginResetModel();
    m_group = group;
    m_crumbs.clear();
    for (const auto &member : m_group.members) {
        // The crumbs are worked out from the unaltered path and only then turned into display
        // text, so folderCrumbs() gets the path, home and roots in the same form.
        m_crumbs.push_back(DuplicatesResult::folderCrumbs(member.path.display, m_home, roots));
        for (auto &crumb : m_crumbs.back())
            crumb = PathText::shown(crumb);
    }
    endResetModel();
}

void CopiesModel::setSelection(const DuplicateSelection &selection)
{
    // An equal selection emits nothing, which spares the view a repaint.
    if (selection == m_selection)
        return;
    m_selection = selection;
    allChanged();
}

void CopiesModel::setDeleting(bool deleting)
{
    if (deleting == m_deleting)
        return;
    m_deleting = deleting;
    allChanged();
}

void CopiesModel::allChanged()
{
    // An empty group has no last row: index(-1) would be invalid.
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1));
}

const DuplicatesResult::Member *CopiesModel::member(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return nullptr;
    // Points into m_group, so it must not be kept beyond the next setGroup().
    return &m_group.members[static_cast<std::size_t>(index.row())];
}

int CopiesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_group.members.size());
}

Qt::ItemFlags CopiesModel::flags(const QModelIndex &index) const
{
    const auto *copy = member(index);
    if (!copy)
        return Qt::NoItemFlags;
    // The row stays enabled for its menu; only its check box follows the rules.
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    if (!m_deleting && m_selection.canToggle(*copy, m_group))
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant CopiesModel::data(const QModelIndex &index, int role) const
{
    const auto *copy = member(index);
    if (!copy)
        return {};
    // member() has already checked the row, and there is one crumb list for each member.
    const auto &crumbs = m_crumbs[static_cast<std::size_t>(index.row())];
    const QString folder = crumbs.empty() ? QString() : qtText(crumbs.back());
    switch (role) {
    case Qt::DisplayRole:
        return folder;
    case TrailRole:
        // A single crumb would only repeat the folder name. Crumbs "Home", "Photos", "Trip" give
        // "Trip" as the name and "Home › Photos › Trip" as the trail.
        return crumbs.size() >= 2 ? joined(crumbs, " › ") : QString();
    case Qt::CheckStateRole:
        return m_selection.isTicked(*copy) ? Qt::Checked : Qt::Unchecked;
    case CloneRole:
        return copy->clone;
    case OtherNamesRole:
        return copy->otherNames;
    case TimeRole:
        return copy->modified() ? qtText(Format::time(*copy->modified())) : QString();
    case PathRole:
        return qtText(copy->path.display);
    case LossyRole:
        return copy->path.lossy;
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
        return qtText(PathText::shown(copy->path.display));
    case Qt::AccessibleTextRole:
        return tr("Delete the copy in %1").arg(folder);
    default:
        return {};
    }
}

bool CopiesModel::setData(const QModelIndex &index, const QVariant &, int role)
{
    // Any click asks for a toggle, whatever value the box would take; the store decides.
    const auto *copy = member(index);
    // Tests the same flag that the check box follows, so a direct call cannot get round a running
    // deletion or the selection's rules.
    if (role != Qt::CheckStateRole || !copy || !(flags(index) & Qt::ItemIsUserCheckable))
        return false;
    m_toggle(*copy, m_group);
    // True means that the request was passed on, not that the tick changed; no dataChanged is
    // emitted here.
    return true;
}

} // namespace sorvik

#include "moc_CopiesModel.cpp"
