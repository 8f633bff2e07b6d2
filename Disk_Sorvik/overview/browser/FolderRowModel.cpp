#include "Disk_Sorvik/overview/browser/FolderRowModel.h"

#include "Disk_Sorvik/kit/theme/ChartPalette.h"
#include "Disk_Sorvik/overview/OverviewText.h"
#include "SorvikKit/overview/UsageSegments.h"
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
    return int(found - m_listing.entries.data());
}

double FolderRowModel::fraction(const Listing &listing, const Listing::Entry &entry)
{
    return listing.directory.share(entry).value_or(0.0);
}

bool FolderRowModel::opensInBrowser(const Listing::Entry &entry)
{
    return entry.kind == Listing::Entry::Kind::folder && !entry.name.lossy &&
        (entry.state == Listing::Entry::State::read || entry.state == Listing::Entry::State::partial);
}

int FolderRowModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_listing.entries.size());
}

QVariant FolderRowModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Listing::Entry &e = entry(index.row());
    const double share = fraction(m_listing, e);
    switch (role) {
    case Qt::DisplayRole:
        return qText(PathText::shown(e.name.display));
    case nameRole:
        return qText(e.name.display);
    case noteRole:
        return qText(e.stateNote().value_or(std::string()));
    case pathRole:
        return qText(m_listing.directory.pathOf(e));
    case isFileRole:
        return e.kind != Listing::Entry::Kind::folder;
    case fractionRole:
        return share;
    case sizeRole:
        return qText(Format::bytes(e.allocatedBytes));
    case percentRole:
        return qText(Format::percent(share));
    case Qt::AccessibleTextRole: {
        QString text = qText(PathText::shown(e.name.display));
        if (const auto note = e.stateNote())
            text += QStringLiteral(", ") + qText(*note);
        return text + QStringLiteral(", ") + qText(Format::bytes(e.allocatedBytes)) + QStringLiteral(", ") +
            qText(Format::percent(share));
    }
    default:
        return {};
    }
}

} // namespace sorvik
