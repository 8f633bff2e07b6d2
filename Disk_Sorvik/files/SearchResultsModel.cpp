/*
 * Shows the store's search results as a table with tick boxes. The model keeps its own copy of the
 * rows, the ticks and the busy state, and follow() compares that copy with the store and the job
 * center, so a view hears of each difference through the proper model signal. A tick travels from
 * setData() to the store and comes back through follow(). Which undeletable rows have lost their
 * file is found out in the background and added later.
 */
#include "Disk_Sorvik/files/SearchResultsModel.h"

#include "Disk_Sorvik/files/CopyRowDelegate.h"
#include "Disk_Sorvik/files/LargeFilesTableModel.h"
#include "SorvikKit/channel/JobCenter.h"
#include "SorvikKit/files/SearchStore.h"
#include "SorvikUI/controls/QtText.h"
#include "SorvikUI/files/Background.h"
#include "SorvikUI/files/FileIcons.h"
#include "shared/text/Format.h"
#include "shared/text/PathText.h"

#include <sys/stat.h>

#include <vector>

namespace sorvik {
namespace {

// Seven days of 86,400 seconds each.
constexpr std::chrono::seconds kWeek { 604'800 };

} // namespace

SearchResultsModel::SearchResultsModel(SearchStore &search, JobCenter &jobs, const Clock &clock, std::string home,
                                       QObject *parent)
    : QAbstractTableModel(parent)
    , m_search(search)
    , m_jobs(jobs)
    , m_clock(clock)
    , m_home(std::move(home))
    , m_version(search.resultsVersion())
    , m_items(search.results() ? search.results()->items : std::vector<SearchItem> {})
    , m_checked(search.checked())
    , m_busy(!jobs.isIdle())
{
    // A change of ticks and the start or end of a job both affect the boxes, so both signals lead
    // to the same comparison.
    connect(&m_search, &SearchStore::changed, this, &SearchResultsModel::follow);
    connect(&m_jobs, &JobCenter::runningChanged, this, &SearchResultsModel::follow);
    checkGone();
}

void SearchResultsModel::follow()
{
    if (m_search.resultsVersion() != m_version) {
        // Everything the rows depend on changes between begin and end, so a view does not meet new
        // rows with old ticks. The missing files belonged to the old rows and are forgotten too.
        beginResetModel();
        m_version = m_search.resultsVersion();
        m_items = m_search.results() ? m_search.results()->items : std::vector<SearchItem> {};
        m_checked = m_search.checked();
        m_busy = !m_jobs.isIdle();
        m_gone.clear();
        endResetModel();
        checkGone();
        // Sent last, so a listener already finds the new rows in place.
        emit rowsReplaced();
        return;
    }
    const bool busy = !m_jobs.isIdle();
    // The store's signal also reaches this point when neither the ticks nor the busy state moved;
    // then there is nothing to redraw.
    if (m_search.checked() == m_checked && busy == m_busy)
        return;
    m_checked = m_search.checked();
    m_busy = busy;
    // An empty table has no last row: rowCount() - 1 would be -1 and give an invalid index.
    if (rowCount() > 0)
        emit dataChanged(index(0, tick), index(rowCount() - 1, tick), { Qt::CheckStateRole });
}

// Rows the engine would not delete say when their file has gone since the scan; looking costs a file
// system call each, so it happens off the main thread.
void SearchResultsModel::checkGone()
{
    // The paths are gathered here and moved into the job, which therefore never touches the
    // model's rows from another thread. Lossy paths are left out, because the check has only the
    // display text to go by.
    std::vector<std::string> paths;
    for (int r = 0; r < rowCount(); ++r) {
        const SearchItem *hit = item(r);
        if (!hit->selectable && !hit->path.lossy)
            paths.push_back(hit->path.display);
    }
    if (paths.empty())
        return;
    // The number of the results being checked goes along with the job, so an answer about rows
    // since replaced can be told apart and dropped.
    const std::uint64_t version = m_version;
    runInBackground<std::set<std::string>, SearchResultsModel>(
        this,
        [paths = std::move(paths)] {
            std::set<std::string> gone;
            struct stat info
            {
            };
            for (const auto &path : paths) {
                // lstat() looks at a symbolic link itself, so a link whose target is missing still
                // counts as there.
                if (::lstat(path.c_str(), &info) != 0)
                    gone.insert(path);
            }
            return gone;
        },
        [version](SearchResultsModel &model, std::set<std::string> gone) {
            // Past this test the results are the ones that were checked and at least one of them
            // is gone, so the table has rows and the last index below is valid.
            if (version != model.m_version || gone.empty())
                return;
            model.m_gone = std::move(gone);
            emit model.dataChanged(model.index(0, name), model.index(model.rowCount() - 1, name), { kGoneRole });
        });
}

int SearchResultsModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : int(m_items.size());
}

int SearchResultsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columnCount_;
}

const SearchItem *SearchResultsModel::item(int row) const
{
    // An invalid index has row -1 and ends up here as null, which data(), setData() and flags()
    // rely on. The pointer is good only until the next reset replaces the rows.
    if (row < 0 || row >= int(m_items.size()))
        return nullptr;
    return &m_items[std::size_t(row)];
}

int SearchResultsModel::row(const std::string &path) const
{
    // Looks through the rows from the top and returns the first match, or -1 when the path is not
    // among the results.
    for (int r = 0; r < rowCount(); ++r) {
        if (item(r)->path.display == path)
            return r;
    }
    return -1;
}

QString SearchResultsModel::modifiedText(SystemTime modified, SystemTime now)
{
    FormatContext context;
    context.now = now;
    // A file changed three days ago gets a relative text. At exactly one week the comparison fails
    // and the date is shown.
    if (modified > now - kWeek)
        return qtText(Format::ago(modified, context));
    return qtText(Format::date(modified, context));
}

QVariant SearchResultsModel::data(const QModelIndex &index, int role) const
{
    const SearchItem *hit = item(index.row());
    if (!hit)
        return {};
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return display(*hit, column);
    case Qt::ToolTipRole:
        return toolTip(*hit, column);
    case Qt::CheckStateRole:
        // An empty value, unlike Unchecked, makes the view draw no box at all.
        if (column != tick || !SearchStore::canBeTicked(*hit))
            return {};
        // Read from the model's copy, so the boxes change only once follow() has announced it.
        return m_checked.contains(hit->path.display) ? Qt::Checked : Qt::Unchecked;
    case Qt::AccessibleTextRole:
        // The tick column has no text to show, so it gets a spoken one that names the row's item.
        if (column == tick)
            return SearchStore::canBeTicked(*hit) ? QStringLiteral("Select %1").arg(display(*hit, name).toString())
                                                  : QString();
        return display(*hit, column);
    case Qt::AccessibleDescriptionRole:
        return LargeFilesTableModel::keysText(SearchStore::canBeTicked(*hit), !hit->path.lossy);
    case Qt::DecorationRole:
        if (column != name)
            return {};
        return fileIcon(qtText(hit->path.display), hit->type != SearchItem::ItemType::folder);
    case Qt::TextAlignmentRole:
        return column == size ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                              : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case kGoneRole:
        return column == name && m_gone.contains(hit->path.display);
    default:
        return {};
    }
}

QVariant SearchResultsModel::display(const SearchItem &hit, int column) const
{
    switch (column) {
    case name:
        return qtText(PathText::shown(hit.name.display));
    case where:
        return qtText(Format::location(hit.path.display, m_home));
    case size:
        return qtText(Format::bytes(hit.allocatedBytes));
    case modified:
        // A hit without a modification time leaves its cell blank.
        return hit.modified ? modifiedText(*hit.modified, m_clock.now()) : QString();
    case kind:
        return qtText(hit.kindText());
    default:
        return {};
    }
}

QVariant SearchResultsModel::toolTip(const SearchItem &hit, int column) const
{
    switch (column) {
    case name:
    case where:
        return qtText(PathText::shown(hit.path.display));
    case size:
        // This test comes first, so a hit with both marks gets the clone help and not the text on
        // shared space.
        if (hit.sharesStorage)
            return CopyRowDelegate::cloneHelp();
        return hit.shared ? QStringLiteral("Shares its space with another file, so it may free less.") : QVariant();
    case modified:
        return hit.modified ? QVariant(qtText(Format::time(*hit.modified))) : QVariant();
    default:
        return {};
    }
}

bool SearchResultsModel::setData(const QModelIndex &index, const QVariant &, int role)
{
    const SearchItem *hit = item(index.row());
    // While a job runs, ticks are refused here as well as through the flags. The incoming value is
    // not used, because the store toggles the path.
    if (!hit || index.column() != tick || role != Qt::CheckStateRole || m_busy)
        return false;
    // The store decides; the tick follows its answer.
    m_search.toggle(hit->path.display);
    return true;
}

Qt::ItemFlags SearchResultsModel::flags(const QModelIndex &index) const
{
    const SearchItem *hit = item(index.row());
    if (!hit)
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (index.column() == tick && SearchStore::canBeTicked(*hit)) {
        flags |= Qt::ItemIsUserCheckable;
        // The box alone is disabled during a job; the other cells stay enabled, so the row can
        // still be selected.
        if (m_busy)
            flags &= ~Qt::ItemIsEnabled;
    }
    return flags;
}

QVariant SearchResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    // Titles are looked up by section number, so a column that is added or moved needs its title
    // at the same position here.
    static const char *const titles[] = { "", "Name", "Where", "Size", "Modified", "Kind" };
    if (role == Qt::DisplayRole && section >= 0 && section < columnCount_)
        return QString::fromLatin1(titles[section]);
    // The alignment repeats that of data(), so that each heading lines up with its cells.
    if (role == Qt::TextAlignmentRole)
        return section == size ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                               : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

} // namespace sorvik

#include "moc_SearchResultsModel.cpp"
