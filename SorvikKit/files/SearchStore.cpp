/*
 * Runs the search page: it sends the current query to the engine, holds the hits with their ticks
 * and selection, remembers recent searches and starts deletions. A query set by setQuery waits out
 * the debounce in startSearch, goes out in runSearch and comes back through searchAnswered to
 * endSearch. A generation number and a cancelled flag on the shared task decide whether an answer
 * may still change the page. Searching needs a report from prepare first; until then the query is
 * only kept. Deleting repeats the search behind the shown hits and passes on only paths that are
 * still deletable.
 */
#include "SorvikKit/files/SearchStore.h"

#include "SorvikKit/channel/EngineStore.h"
#include "SorvikKit/cleaning/CleanupStore.h"
#include "shared/core/SaturatingSum.h"
#include "shared/settings/SettingsStore.h"

#include <QPointer>

#include <algorithm>

namespace sorvik {
namespace {

constexpr const char *kNoAnswer = "The engine couldn’t answer search.";
constexpr const char *kNotScanned = "That folder isn’t in this scan.";

// Only the first error is shown; a failed envelope without errors falls back to the general
// message.
std::string statusFailure(const Envelope &envelope)
{
    return envelope.errors.empty() ? std::string(kNoAnswer) : envelope.errors.front().message;
}

} // namespace

// The scheduled or running search. Cancelling it drops its answer; whoever waits for it hears when it
// has ended, either way.
struct SearchStore::SearchTask
{
    bool cancelled = false;
    bool finished = false;
    Executor::TimerId timer = 0;
    RequestHandle request;
    std::vector<Done> whenFinished;

    // May be called more than once: a cancelled search is finished by whoever cancels it and again
    // when its late callback runs. The exchange makes the second call do nothing. A callback added
    // after that would not run, which is why recentDue looks at finished first.
    void finish()
    {
        if (std::exchange(finished, true))
            return;
        for (auto &done : std::exchange(whenFinished, {}))
            done();
    }
};

// The wait before a query counts as a recent search.
struct SearchStore::RecentTask
{
    bool cancelled = false;
    Executor::TimerId timer = 0;
};

// A negative recentDelay is raised to zero. debounce needs no such step, because startSearch
// treats anything not above zero as immediate.
SearchStore::SearchStore(EngineClient &client, CleanupStore &cleanup, SettingsStore &defaults, Executor &mainThread,
                         std::string home, Delay debounce, Delay recentDelay, QObject *parent)
    : QObject(parent)
    , m_client(client)
    , m_cleanup(cleanup)
    , m_defaults(defaults)
    , m_main(mainThread)
    , m_home(std::move(home))
    , m_debounce(debounce)
    , m_recentDelay(std::max(recentDelay, Delay::zero()))
    , m_recents(storedRecents(defaults))
{ }

// Stops the timers and the request. Callbacks that still arrive hold a QPointer, find it null and
// leave the store alone.
SearchStore::~SearchStore()
{
    if (m_searchTask) {
        m_main.cancel(m_searchTask->timer);
        m_searchTask->request.cancel();
    }
    if (m_recentTask)
        m_main.cancel(m_recentTask->timer);
}

std::vector<SearchQuery> SearchStore::storedRecents(const SettingsStore &defaults)
{
    const auto text = defaults.string(kRecentsKey);
    if (!text)
        return {};
    // The list is decoded as a whole, so one unreadable entry gives an empty list and not a
    // shorter one.
    try {
        return json::decodeText<std::vector<SearchQuery>>(*text);
    } catch (const std::exception &) {
        // Left as it is until the next recent search replaces it.
        return {};
    }
}

bool SearchStore::canBeTicked(const SearchItem &item)
{
    // A lossy path names another file than the one shown: never delete it.
    return item.selectable && !item.path.lossy;
}

// The pointer leads into m_results and is good only until the results are replaced or cleared.
const SearchItem *SearchStore::item(const std::string &path) const
{
    if (!m_results)
        return nullptr;
    const auto &items = m_results->items;
    const auto found =
        std::find_if(items.begin(), items.end(), [&](const SearchItem &hit) { return hit.path.display == path; });
    return found == items.end() ? nullptr : &*found;
}

// Follows the order of the results, not the order of ticking. Without results it is empty, even if
// m_checked still holds paths.
std::vector<SearchItem> SearchStore::checkedItems() const
{
    std::vector<SearchItem> items;
    if (!m_results)
        return items;
    std::copy_if(m_results->items.begin(), m_results->items.end(), std::back_inserter(items),
                 [this](const SearchItem &hit) { return m_checked.contains(hit.path.display); });
    return items;
}

// With ticked hits of 300 and 500 bytes, the second sharing its storage, the total is 300.
std::uint64_t SearchStore::checkedBytes() const
{
    std::uint64_t total = 0;
    // A hit sharing its storage frees nothing while the other copy stays.
    for (const auto &hit : checkedItems())
        total = saturatingAdd(total, hit.sharesStorage ? 0 : hit.allocatedBytes);
    return total;
}

// The scope goes last, after the arguments built by the query.
std::vector<std::string> SearchStore::withScope(std::vector<std::string> args) const
{
    for (auto &argument : m_scope.arguments())
        args.push_back(std::move(argument));
    return args;
}

// ---- the scan on show --------------------------------------------------------------------------

void SearchStore::prepare(const std::optional<ScanReport> &report, const ScanScope &scope, Done done)
{
    // Stored before any search starts, because withScope reads m_scope when the request is built.
    m_report = report;
    m_scope = scope;
    if (!m_report) {
        // Cancelling comes first and raises the generation, so an answer still under way cannot
        // refill the results cleared below. m_query is kept, and the next prepare with a report
        // searches for it.
        cancelSearch();
        m_results.reset();
        ++m_resultsVersion;
        m_resultsQuery.reset();
        m_failure.reset();
        m_checked.clear();
        m_selection.reset();
        emit changed();
        if (done)
            done();
        return;
    }
    if (m_query.isEmpty()) {
        if (done)
            done();
        return;
    }
    // No debounce here: the query is already settled and only the scan has changed. done runs when
    // this search ends or is replaced.
    startSearch(m_query, Delay::zero(), std::move(done));
}

void SearchStore::warmUp()
{
    // One request per report. m_warmed is set before the answer comes, so repeated calls send
    // nothing more, and a failed attempt is not repeated for the same report.
    if (!m_report || m_warmed == m_report)
        return;
    m_warmed = m_report;
    // Nobody waits for it: its answer and its errors mean nothing to the page.
    m_client.request(withScope({ "search", "--min-size", "0", "--limit", "1", "--no-save" }), kTimeout, {}, m_main,
                     [](const EngineResult<Envelope> &) {});
}

// ---- the query ---------------------------------------------------------------------------------

void SearchStore::setQuery(SearchQuery query)
{
    // Setting an equal query must not restart the debounce or the wait for the recent list.
    if (query == m_query)
        return;
    m_query = std::move(query);
    // Each change starts the wait again, so a half-typed query replaced within the delay never
    // reaches the recent list.
    if (m_recentTask) {
        m_recentTask->cancelled = true;
        m_main.cancel(m_recentTask->timer);
        m_recentTask.reset();
    }
    const bool searchable = !m_query.isEmpty();
    if (searchable && m_report) {
        startSearch(m_query, m_debounce);
        scheduleRecent(m_query);
    } else {
        // Covers two cases. Without a report the query just waits for prepare; an empty query also
        // takes the old hits off the page.
        cancelSearch();
        if (!searchable) {
            m_results.reset();
            ++m_resultsVersion;
            m_resultsQuery.reset();
            m_failure.reset();
        }
    }
    emit changed();
}

// The task is shared with the callback, so the cancelled flag still stops a callback that the
// timer's cancellation came too late for.
void SearchStore::scheduleRecent(SearchQuery query)
{
    auto task = std::make_shared<RecentTask>();
    m_recentTask = task;
    QPointer<SearchStore> self(this);
    task->timer = m_main.postAfter(m_recentDelay, [self, task, query = std::move(query)] {
        if (self && !task->cancelled)
            self->recentDue(task, query);
    });
}

// The delay may end while the search is still running. In that case the decision is hung on the
// search's end, where it is known whether results for this query arrived.
void SearchStore::recentDue(const std::shared_ptr<RecentTask> &task, SearchQuery query)
{
    if (m_query != query)
        return;
    const auto search = m_searchTask;
    QPointer<SearchStore> self(this);
    auto record = [self, task, search, query = std::move(query)] {
        if (!self || task->cancelled || (search && search->cancelled))
            return;
        // The results must belong to this query. A request error or an undecodable answer leaves
        // m_resultsQuery as it was, so a new query that failed that way is not recorded.
        if (self->m_resultsQuery == query)
            self->addRecent(query);
    };
    if (search && !search->finished)
        search->whenFinished.push_back(std::move(record));
    else
        record();
}

// Trimming makes " report " and "report" the same entry. Equality covers all fields, so the same
// words with another sort order stay a separate entry.
void SearchStore::addRecent(const SearchQuery &query)
{
    SearchQuery trimmed = query;
    const auto first = trimmed.text.find_first_not_of(" \t\n\r\v\f");
    const auto last = trimmed.text.find_last_not_of(" \t\n\r\v\f");
    trimmed.text = first == std::string::npos ? std::string() : trimmed.text.substr(first, last - first + 1);
    if (trimmed.terms().empty() && !trimmed.hasFilters())
        return;
    // Erasing before inserting moves a repeated search to the front: a, b, c with b searched again
    // becomes b, a, c. Beyond kRecentLimit the oldest entries at the end drop out.
    std::erase(m_recents, trimmed);
    m_recents.insert(m_recents.begin(), std::move(trimmed));
    if (m_recents.size() > kRecentLimit)
        m_recents.resize(kRecentLimit);
    saveRecents();
    emit changed();
}

void SearchStore::saveRecents()
{
    json::Json list = json::Json::array();
    for (const auto &recent : m_recents)
        list.push_back(toJson(recent));
    // Invalid UTF-8 in the text or a folder path would make dump throw; the replace handler writes
    // a replacement character instead.
    m_defaults.set(kRecentsKey, list.dump(-1, ' ', false, json::Json::error_handler_t::replace));
}

// ---- searching ---------------------------------------------------------------------------------

void SearchStore::cancelSearch()
{
    if (m_searchTask) {
        m_searchTask->cancelled = true;
        m_main.cancel(m_searchTask->timer);
        m_searchTask->request.cancel();
        // The member is emptied before finish runs the waiting callbacks, so they see no current
        // search.
        std::exchange(m_searchTask, nullptr)->finish();
    }
    // Makes any answer still on its way count as outdated, even if the request could not be
    // stopped in time.
    ++m_generation;
    m_isSearching = false;
}

// Only one search is current. The previous one is cancelled and finished first, so its waiters are
// told before the new task takes its place.
void SearchStore::startSearch(SearchQuery query, Delay delay, Done done)
{
    if (auto previous = std::exchange(m_searchTask, nullptr)) {
        previous->cancelled = true;
        m_main.cancel(previous->timer);
        previous->request.cancel();
        previous->finish();
    }
    auto task = std::make_shared<SearchTask>();
    if (done)
        task->whenFinished.push_back(std::move(done));
    m_searchTask = task;
    QPointer<SearchStore> self(this);
    // The flag check matters most for an immediate start, which goes through post and has no timer
    // to cancel.
    auto run = [self, task, query = std::move(query)] {
        if (!self || task->cancelled)
            return task->finish();
        self->runSearch(task, query);
    };
    if (delay > Delay::zero())
        task->timer = m_main.postAfter(delay, std::move(run));
    else
        m_main.post(std::move(run));
}

void SearchStore::runSearch(const std::shared_ptr<SearchTask> &task, SearchQuery query)
{
    // The timer has fired, so its id must not be cancelled later.
    task->timer = 0;
    const std::uint64_t generation = ++m_generation;
    m_isSearching = true;
    emit changed();
    QPointer<SearchStore> self(this);
    // Saving is off for searches made while browsing; only deleteChecked turns it on.
    auto args = withScope(query.arguments(kHitLimit, false, m_home));
    task->request =
        m_client.request<SearchResults>(std::move(args), kTimeout, {}, m_main,
                                        [self, task, generation, query](EngineResult<Answer<SearchResults>> answer) {
                                            if (!self)
                                                return task->finish();
                                            self->searchAnswered(task, generation, query, std::move(answer));
                                        });
}

// The checks run from the outside in: a request error, then an outdated or cancelled answer, then
// a failed status, and last the payload. Each path ends in endSearch, so the task's waiters are
// always told. A request error leaves the old rows on show, while a failed status clears them.
void SearchStore::searchAnswered(const std::shared_ptr<SearchTask> &task, std::uint64_t generation, SearchQuery query,
                                 EngineResult<Answer<SearchResults>> answer)
{
    const bool current = generation == m_generation && !task->cancelled;
    if (!answer) {
        if (current)
            m_failure = EngineStore::message(answer.error());
        return endSearch(task, generation);
    }
    const Envelope &envelope = answer.value().envelope;
    if (!current || envelope.status == EnvelopeStatus::Cancelled)
        return endSearch(task, generation);
    if (envelope.status != EnvelopeStatus::Ok) {
        applyFailedStatus(envelope, std::move(query));
        return endSearch(task, generation);
    }
    searchDecoded(task, generation, std::move(query), std::move(answer.value().payload));
}

void SearchStore::searchDecoded(const std::shared_ptr<SearchTask> &task, std::uint64_t generation, SearchQuery query,
                                EngineResult<SearchResults> decoded)
{
    if (generation == m_generation && !task->cancelled) {
        if (decoded)
            applyResults(std::move(decoded.value()), std::move(query));
        else
            m_failure = EngineStore::message(decoded.error());
    }
    endSearch(task, generation);
}

// Ticks survive a new search only for rows that are listed again and can still be ticked: with a
// and b ticked and b and c returned, only b stays ticked. The set has to be built before the
// results are moved away.
void SearchStore::applyResults(SearchResults results, SearchQuery query)
{
    std::set<std::string> kept;
    bool selectionListed = false;
    for (const auto &hit : results.items) {
        if (canBeTicked(hit) && m_checked.contains(hit.path.display))
            kept.insert(hit.path.display);
        selectionListed = selectionListed || hit.path.display == m_selection;
    }
    m_results = std::move(results);
    ++m_resultsVersion;
    m_resultsQuery = std::move(query);
    m_failure.reset();
    m_checked = std::move(kept);
    if (!selectionListed)
        m_selection.reset();
}

// The query is recorded as answered although there are no rows, so the page can tell which search
// the failure belongs to.
void SearchStore::applyFailedStatus(const Envelope &envelope, SearchQuery query)
{
    m_results.reset();
    ++m_resultsVersion;
    m_resultsQuery = std::move(query);
    m_checked.clear();
    const bool notScanned = !envelope.errors.empty() && envelope.errors.front().code == "path_not_scanned";
    m_failure = notScanned ? std::string(kNotScanned) : statusFailure(envelope);
}

// An outdated search must neither switch off the busy state of a newer one nor clear its task,
// hence the two comparisons. finish comes after the results are in place, because the waiting
// recent-search callback reads m_resultsQuery.
void SearchStore::endSearch(const std::shared_ptr<SearchTask> &task, std::uint64_t generation)
{
    if (generation == m_generation)
        m_isSearching = false;
    if (m_searchTask == task)
        m_searchTask.reset();
    task->finish();
    emit changed();
}

// ---- ticks and selection -----------------------------------------------------------------------

void SearchStore::setSelection(std::optional<std::string> path)
{
    if (path == m_selection)
        return;
    m_selection = std::move(path);
    emit changed();
}

void SearchStore::toggle(const std::string &path)
{
    const SearchItem *hit = item(path);
    if (!hit || !canBeTicked(*hit))
        return;
    // erase returns 0 when the path was not ticked, and only then is it inserted.
    if (!m_checked.erase(path))
        m_checked.insert(path);
    emit changed();
}

void SearchStore::clearChecked()
{
    if (m_checked.empty())
        return;
    m_checked.clear();
    emit changed();
}

// ---- deleting ----------------------------------------------------------------------------------

void SearchStore::deleteChecked(std::function<void(bool)> done)
{
    // An empty callback is replaced, so the later steps can call done without testing it.
    if (!done)
        done = [](bool) {
        };
    std::vector<std::string> paths;
    for (const auto &hit : checkedItems())
        paths.push_back(hit.path.display);
    if (paths.empty() || !m_report || !m_resultsQuery)
        return done(false);
    // Repeats the query behind the rows on show, not m_query, which may already be newer while its
    // search waits. This request has its own callbacks and leaves m_generation alone, so typing
    // does not cancel it.
    const SearchQuery query = *m_resultsQuery;
    QPointer<SearchStore> self(this);
    m_client.request<SearchResults>(
        withScope(query.arguments(kHitLimit, true, m_home)), kTimeout, {}, m_main,
        [self, paths = std::move(paths), query, done](EngineResult<Answer<SearchResults>> answer) mutable {
            if (!self)
                return done(false);
            self->rerunAnswered(std::move(paths), query, std::move(answer), std::move(done));
        });
}

void SearchStore::rerunAnswered(std::vector<std::string> paths, SearchQuery query,
                                EngineResult<Answer<SearchResults>> answer, std::function<void(bool)> done)
{
    // Unlike in searchAnswered, a cancelled status counts as a failure here, since the caller is
    // waiting for a yes or no.
    if (!answer || answer.value().envelope.status != EnvelopeStatus::Ok) {
        m_failure = answer ? statusFailure(answer.value().envelope) : EngineStore::message(answer.error());
        emit changed();
        return done(false);
    }
    rerunDecoded(std::move(paths), std::move(query), std::move(answer.value().payload), std::move(done));
}

void SearchStore::rerunDecoded(std::vector<std::string> paths, SearchQuery query, EngineResult<SearchResults> decoded,
                               std::function<void(bool)> done)
{
    if (!decoded) {
        m_failure = EngineStore::message(decoded.error());
        emit changed();
        return done(false);
    }
    // Only what the search still returns as deletable is deleted: the scan may have changed since the
    // hits were shown.
    std::set<std::string> deletable;
    for (const auto &hit : decoded.value().items) {
        if (canBeTicked(hit))
            deletable.insert(hit.path.display);
    }
    // With a, b and c ticked and only a and c still deletable, b is dropped and loses its tick,
    // while a and c go on to the cleanup store.
    const auto stale = std::erase_if(paths, [&](const std::string &path) { return !deletable.contains(path); });
    if (stale > 0) {
        std::erase_if(m_checked, [&](const std::string &path) { return !deletable.contains(path); });
        // The rows on show are out of date: search again so the table shows what can be deleted now.
        if (m_report && !m_query.isEmpty())
            startSearch(m_query, Delay::zero());
        emit changed();
    }
    // Nothing is left to delete once all the ticked paths have gone stale.
    if (paths.empty())
        return done(false);
    handOver(std::move(paths), query, std::move(done));
}

// If the cleanup store refuses, the ticks stay so the user can try again. On success the query
// joins the recent list at once, without the usual wait. done(true) means that the paths were
// accepted.
void SearchStore::handOver(std::vector<std::string> paths, const SearchQuery &query, std::function<void(bool)> done)
{
    if (!m_cleanup.deleteItems(std::move(paths), CleanupStore::Kind::search))
        return done(false);
    m_checked.clear();
    addRecent(query);
    emit changed();
    done(true);
}

} // namespace sorvik

#include "moc_SearchStore.cpp"
