/*
 * Loads one area in two steps, findings first and then the breakdown, and publishes both together
 * so the page does not show one without the other. Each load carries its own generation, scope and
 * cancel state through the callbacks, and a newer load makes the older ones stale by raising
 * m_generation. Ticks live in m_selection and are read against m_allFindings; a snapshot freezes
 * them for the cleanup. Listeners learn of new state through changed(), emitted after the fields
 * are set.
 */
#include "SorvikKit/devdata/FindingsAreaStore.h"

#include "SorvikKit/channel/EngineQuery.h"

#include <QPointer>

namespace sorvik {
namespace {

std::string couldNotAnswer(const std::string &command)
{
    return "The engine couldn\u2019t answer " + command + ".";
}

std::vector<std::string> withScope(std::vector<std::string> args, const std::vector<std::string> &scope)
{
    args.insert(args.end(), scope.begin(), scope.end());
    return args;
}

} // namespace

struct FindingsAreaStore::Handle::State
{
    bool cancelled = false;
    // The request in flight for the load, replaced as the load moves on.
    RequestHandle request;
};

void FindingsAreaStore::Handle::cancel() const
{
    // A default Handle has no state, and a second cancel does nothing. The flag is set before the
    // request is cancelled, so an answer that arrives during that call already finds the load
    // abandoned.
    if (!m_state || m_state->cancelled)
        return;
    m_state->cancelled = true;
    m_state->request.cancel();
}

struct FindingsAreaStore::Load
{
    std::int64_t generation = 0;
    std::optional<std::string> scanId;
    // The load's own copy, because a later load replaces m_scopeArguments while this one may still
    // have its breakdown to ask for.
    std::vector<std::string> scope;
    std::shared_ptr<Handle::State> handle;
    Done done;
    std::optional<FindingsResult> findings;

    void end()
    {
        // done is emptied before it is called, so a second end(), even one made from inside done,
        // does not run it again.
        if (done)
            std::exchange(done, nullptr)();
    }
};

FindingsAreaStore::FindingsAreaStore(EngineClient &client, ScanStore &scan, CleanupStore &cleanup, Executor &mainThread,
                                     Area area, QObject *parent)
    : QObject(parent)
    , m_client(client)
    , m_scan(scan)
    , m_cleanup(cleanup)
    , m_main(mainThread)
    , m_area(std::move(area))
{ }

FindingsAreaStore::~FindingsAreaStore() = default;

bool FindingsAreaStore::isCurrent(const Load &load) const
{
    return load.generation == m_generation;
}

FindingsAreaStore::Handle FindingsAreaStore::load(const std::optional<ScanReport> &report, const ScanScope &scope,
                                                  Done done)
{
    auto load = std::make_shared<Load>();
    // From here on isCurrent is false for the earlier loads, and their late answers change
    // nothing.
    load->generation = ++m_generation;
    load->handle = std::make_shared<Handle::State>();
    load->done = std::move(done);
    m_failure.reset();
    m_scopeArguments = scope.arguments();
    load->scope = m_scopeArguments;
    if (!report) {
        // Without a report there is nothing to ask: the page is emptied and done runs before the
        // caller has the handle.
        clear();
        emit changed();
        load->end();
        return Handle(load->handle);
    }
    load->scanId = report->scanId;
    // Tells the page that the old failure is gone; the previous sections and ticks stay until
    // publish replaces them.
    emit changed();
    fetchFindings(load);
    return Handle(load->handle);
}

void FindingsAreaStore::clear()
{
    // Forgetting the scan makes the next published load set default ticks again, even if it is for
    // the same scan.
    m_loadedScanId.reset();
    m_sections.clear();
    m_allFindings.clear();
    m_bucketBytes = 0;
    m_unlisted.reset();
    m_safeTotal.reset();
    m_selection = {};
}

void FindingsAreaStore::fetchFindings(const std::shared_ptr<Load> &load)
{
    // The callback may outlive the store, so it holds a guarded pointer to it; the load itself is
    // shared and stays alive with the callback.
    QPointer<FindingsAreaStore> self(this);
    load->handle->request = EngineQuery::fetch<FindingsResult>(
        m_client, m_main, withScope({ "findings", "--category", m_area.category, "--limit", "0" }, load->scope),
        kTimeout, couldNotAnswer("findings"), [self, load](QueryResult<FindingsResult> answer) {
            if (self)
                self->findingsAnswered(load, std::move(answer));
        });
}

void FindingsAreaStore::findingsAnswered(const std::shared_ptr<Load> &load, QueryResult<FindingsResult> answer)
{
    // fail decides whether the message is shown; the load ends in either case, so a stale or
    // cancelled one still runs done.
    if (auto *failure = std::get_if<QueryFailure>(&answer))
        return fail(*load, *failure), load->end();
    // A superseded or abandoned load asks nothing more.
    if (!isCurrent(*load) || load->handle->cancelled)
        return load->end();
    load->findings = std::move(std::get<FindingsResult>(answer));
    QPointer<FindingsAreaStore> self(this);
    // Replacing the finished request lets the caller's handle cancel the breakdown now in flight.
    load->handle->request =
        EngineQuery::fetch<Breakdown>(m_client, m_main, withScope({ "breakdown" }, load->scope), kTimeout,
                                      couldNotAnswer("breakdown"), [self, load](QueryResult<Breakdown> answer) {
                                          if (self)
                                              self->breakdownAnswered(load, std::move(answer));
                                      });
}

void FindingsAreaStore::breakdownAnswered(const std::shared_ptr<Load> &load, QueryResult<Breakdown> answer)
{
    if (auto *failure = std::get_if<QueryFailure>(&answer))
        fail(*load, *failure);
    else if (isCurrent(*load))
        publish(*load, std::get<Breakdown>(answer));
    load->end();
}

void FindingsAreaStore::fail(const Load &load, const QueryFailure &failure)
{
    // A stale load must not put its error over a newer load's state, and a caller that has left is
    // shown none.
    if (!isCurrent(load) || load.handle->cancelled)
        return;
    m_failure = failure.message;
    emit changed();
}

void FindingsAreaStore::publish(const Load &load, const Breakdown &breakdown)
{
    const FindingsResult &result = *load.findings;
    m_sections = m_area.grouping(result.findings);
    m_allFindings = result.findings;
    m_safeTotal = result.totals.safe;
    // The breakdown may have no such bucket; the size is then 0 and the unlisted folders an empty
    // list.
    const Breakdown::Bucket *bucket = breakdown.bucket(m_area.bucket);
    m_bucketBytes = bucket ? bucket->allocatedBytes : 0;
    m_unlisted = UnlistedSpace::compute(m_bucketBytes, result.findings,
                                        bucket && bucket->unlisted ? *bucket->unlisted
                                                                   : std::vector<Breakdown::UnlistedFolder> {});
    // Reloading the same scan keeps what the user ticked: a finding they unticked stays unticked.
    // Another scan id brings back the defaults. This comes before changed(), so listeners see
    // ticks that match the new findings.
    if (load.scanId != m_loadedScanId) {
        m_selection = FindingSelection::defaults(result.findings);
        m_loadedScanId = load.scanId;
    }
    emit changed();
}

void FindingsAreaStore::toggle(const Finding &finding)
{
    m_selection = m_selection.toggling(finding, m_allFindings);
    emit changed();
}

FindingsAreaStore::Snapshot FindingsAreaStore::snapshot() const
{
    // The values fill Snapshot by position: safe, review, count, bytes, keeps. A reordered field
    // there must be reordered here.
    return { m_selection.safePaths(m_allFindings), m_selection.reviewPaths(m_allFindings),
             m_selection.numberTicked(m_allFindings), m_selection.tickedBytes(m_allFindings),
             m_selection.tickedKeeps(m_allFindings) };
}

bool FindingsAreaStore::clean(const Snapshot &snapshot)
{
    // Reads the snapshot and not m_selection, which may have changed since the user was asked.
    return m_cleanup.cleanFindings(m_area.kind, snapshot.safe, snapshot.review);
}

} // namespace sorvik

#include "moc_FindingsAreaStore.cpp"
