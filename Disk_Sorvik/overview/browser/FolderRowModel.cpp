/*
 * Serves a folder listing to the view as rows, with texts and shares worked out from the entry
 * when a role is asked for. The colours are the exception: setListing computes them once, in step
 * with the entries, so that row n has colour n. entry() and color() index without a check, so
 * callers must pass a row below rowCount().
 */
#include "Disk_Sorvik/overview/browser/FolderRowModel.h"

#include "SorvikKit/overview/UsageSegments.h"
#include "SorvikUI/controls/OverviewText.h"
#include "SorvikUI/controls/QtText.h"
#include "SorvikUI/theme/ChartPalette.h"
#include "shared/text/Format.h"
#include "shared/text/PathText.h"

namespace sorvik {

FolderRowModel::FolderRowModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

void FolderRowModel::setListing(Listing listing)
{
    beginResetModel();
    m_listing = std::move(listing);
    // Reads m_listing, since the argument has been moved from. Colours are looked up by displayed
    // name, so two entries that display alike get the same one.
    const auto colors = ChartPalette::colors(UsageSegments::folder(m_listing));
    m_colors.clear();
    for (const auto &entry : m_listing.entries)
        m_colors.push_back(ChartPalette::color(colors, "item:" + entry.name.display));
    endResetModel();
}

std::optional<int> FolderRowModel::rowOf(const QString &name) const
{
    const Listing::Entry *found = m_listing.entry(name.toStdString());
    if (!found)
        return std::nullopt;
    // The found entry lies inside the entries vector, so its distance from the start is the row:
    // the third entry gives 2.
    return int(found - m_listing.entries.data());
}

double FolderRowModel::fraction(const Listing &listing, const Listing::Entry &entry)
{
    return listing.directory.share(entry).value_or(0.0);
}

bool FolderRowModel::opensInBrowser(const Listing::Entry &entry)
{
    // A folder with a lossy name is turned down even when it was read.
    return entry.kind == Listing::Entry::Kind::folder && !entry.name.lossy &&
        (entry.state == Listing::Entry::State::read || entry.state == Listing::Entry::State::partial);
}

int FolderRowModel::rowCount(const QModelIndex &parent) const
{
    // A flat list has no children, so a valid parent must report 0 rows.
    return parent.isValid() ? 0 : int(m_listing.entries.size());
}

QVariant FolderRowModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Listing::Entry &e = entry(index.row());
    const double share = fraction(m_listing, e);
    switch (role) {
    // The display text is rewritten by PathText::shown and may differ from the name. Code that
    // looks a row up again, as rowOf does, needs nameRole.
    case Qt::DisplayRole:
        return qtText(PathText::shown(e.name.display));
    case nameRole:
        return qtText(e.name.display);
    case noteRole:
        return qtText(e.stateNote().value_or(std::string()));
    case pathRole:
        return qtText(m_listing.directory.pathOf(e));
    case isFileRole:
        return e.kind != Listing::Entry::Kind::folder;
    case fractionRole:
        return share;
    case sizeRole:
        return qtText(Format::bytes(e.allocatedBytes));
    case percentRole:
        return qtText(Format::percent(share));
    // Joins name, note, size and share with commas; without a note its comma goes too.
    case Qt::AccessibleTextRole: {
        QString text = qtText(PathText::shown(e.name.display));
        if (const auto note = e.stateNote())
            text += QStringLiteral(", ") + qtText(*note);
        return text + QStringLiteral(", ") + qtText(Format::bytes(e.allocatedBytes)) + QStringLiteral(", ") +
            qtText(Format::percent(share));
    }
    default:
        return {};
    }
}

} // namespace sorvik

#include "moc_FolderRowModel.cpp"
