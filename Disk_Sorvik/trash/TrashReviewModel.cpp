/*
 * Flattens a Trash listing into the rows of a tick list: one header for each Trash folder, then
 * that folder's items in the chosen order. The rows hold only indices, so a change of listing or
 * order has to rebuild them inside a model reset. A press changes the selection and leaves the
 * rows where they are. Both new listings and presses that change ticks end in ticksChanged, from
 * which the sheet updates its totals and its Delete button.
 */
#include "Disk_Sorvik/trash/TrashReviewModel.h"

#include "SorvikUI/controls/QtText.h"
#include "SorvikUI/files/FileIcons.h"
#include "shared/text/Format.h"
#include "shared/text/PathText.h"

#include <algorithm>
#include <filesystem>
#include <map>

namespace sorvik {
namespace {

CleanReview::State stateOf(TrashSelection::GroupState state)
{
    switch (state) {
    case TrashSelection::GroupState::ticked:
        return CleanReview::State::on;
    case TrashSelection::GroupState::mixed:
        return CleanReview::State::mixed;
    case TrashSelection::GroupState::unticked:
        return CleanReview::State::off;
    }
    // Reached only by a value that is none of the enumerators; the box then shows as off.
    return CleanReview::State::off;
}

QString nameOf(const std::string &path)
{
    return qtText(PathText::shown(std::filesystem::path(path).filename().string()));
}

} // namespace

TrashReviewModel::TrashReviewModel(TrashListing listing, TrashSelection selection, TrashSort sort, SystemTime now,
                                   QObject *parent)
    : TickListModel(parent)
    , m_listing(std::move(listing))
    , m_selection(std::move(selection))
    , m_sort(sort)
    , m_now(now)
{
    // No reset is needed here, since no view can be attached before construction ends.
    rebuild();
}

void TrashReviewModel::setSort(TrashSort sort)
{
    // A reset makes attached views drop their current row, so choosing the same order again must
    // not cause one.
    if (sort == m_sort)
        return;
    beginResetModel();
    m_sort = sort;
    rebuild();
    endResetModel();
}

void TrashReviewModel::setListing(TrashListing listing)
{
    beginResetModel();
    // The ticks are matched against the new listing before the next line moves it away.
    m_selection.keepListed(listing);
    m_listing = std::move(listing);
    rebuild();
    endResetModel();
    // Sent after the reset has ended, so that a slot reading the model finds the new rows and
    // ticks together.
    emit ticksChanged();
}

void TrashReviewModel::rebuild()
{
    // The lines point into the listing, which keeps its own order for the delete list.
    m_lines.clear();
    for (std::size_t t = 0; t < m_listing.trashes.size(); ++t) {
        m_lines.push_back({ t, std::nullopt });
        auto &items = m_listing.trashes[t].items;
        // Sorting yields a separate sequence, so the map leads each sorted item back to its index
        // in the listing. Items listed as c, a, b and sorted by name give the indices 1, 2, 0.
        // This relies on ids being unique within a folder: with a duplicate, both lines would
        // point at the later item.
        const auto sorted = m_sort.sorted(items);
        std::map<std::string, std::size_t> position;
        for (std::size_t i = 0; i < items.size(); ++i)
            position[items[i].id()] = i;
        for (const auto &item : sorted)
            m_lines.push_back({ t, position[item.id()] });
    }
}

int TrashReviewModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

int TrashReviewModel::rowOf(const std::string &path) const
{
    for (std::size_t row = 0; row < m_lines.size(); ++row) {
        const Line &line = m_lines[row];
        // Headers are passed over but still count as rows, so the first item of the first folder
        // is row 1.
        if (line.item && m_listing.trashes[line.trash].items[*line.item].id() == path)
            return int(row);
    }
    return -1;
}

TickRow TrashReviewModel::line(int row) const
{
    const Line &at = m_lines.at(std::size_t(row));
    const auto &trash = m_listing.trashes[at.trash];
    TickRow shown;
    if (!at.item) {
        shown.kind = TickRow::Kind::header;
        shown.state = stateOf(m_selection.state(trash));
        // One tickable item is enough to make the header's box usable.
        shown.tickable = std::ranges::any_of(trash.items, [](const auto &item) { return item.canBeTicked(); });
        shown.title = qtText(trash.name);
        // A negative count is raised to 0 first, because converting -1 to unsigned would show an
        // enormous number.
        shown.detail = qtText(Format::items(std::uint64_t(std::max<std::int64_t>(0, trash.count))) + " · " +
                              Format::bytes(trash.allocatedBytes));
        shown.hasShowButton = true;
        shown.boxLabel = QObject::tr("Select all items in %1").arg(shown.title);
        shown.accessibleLabel = shown.title + QStringLiteral(", ") + shown.detail;
        shown.toolTip = qtText(PathText::shown(trash.path.display));
        return shown;
    }
    const auto &item = trash.items[*at.item];
    shown.kind = TickRow::Kind::item;
    shown.state = m_selection.isTicked(item.id()) ? CleanReview::State::on : CleanReview::State::off;
    shown.tickable = item.canBeTicked();
    shown.icon = fileIcon(qtText(item.path.display), item.kind != TrashListing::Trash::Item::Kind::folder);
    shown.title = nameOf(item.path.display);
    shown.size = qtText(Format::bytes(item.allocatedBytes));
    // An unknown date becomes an empty text, which the label below tests before it adds the day.
    shown.day = item.trashedAt ? qtText(Format::day(*item.trashedAt, m_now)) : QString();
    shown.boxLabel = QObject::tr("Select %1").arg(shown.title);
    shown.accessibleLabel = shown.title + QStringLiteral(", ") + shown.size;
    if (!shown.day->isEmpty())
        shown.accessibleLabel += QStringLiteral(", trashed ") + *shown.day;
    shown.accessibleLabel +=
        shown.state == CleanReview::State::on ? QStringLiteral(", ticked") : QStringLiteral(", not ticked");
    shown.toolTip = qtText(PathText::shown(item.path.display));
    return shown;
}

void TrashReviewModel::press(int row, TickRow::Part part)
{
    const Line &at = m_lines.at(std::size_t(row));
    const auto &trash = m_listing.trashes[at.trash];
    if (part == TickRow::Part::show) {
        if (!at.item && m_show)
            m_show(trash.path.display);
        return;
    }
    if (part == TickRow::Part::chevron)
        return;
    if (at.item) {
        const auto &item = trash.items[*at.item];
        if (!item.canBeTicked())
            return;
        m_selection.toggle(item.id());
    } else {
        // A ticked header clears its folder, while a mixed or unticked one ticks it: with 2 of 5
        // items ticked, the first press ticks and the second unticks.
        m_selection.set(trash, m_selection.state(trash) != TrashSelection::GroupState::ticked);
    }
    linesChanged();
    emit ticksChanged();
}

} // namespace sorvik

#include "moc_TrashReviewModel.cpp"
