/*
 * Collects the overview's figures and runs its folder browser through a chain of asynchronous
 * engine queries. refresh asks for the totals, then for a volume the breakdown, publishes both
 * together, and finally lists the last folder of the trail. browse, open and goBack change the
 * trail and list again. These four each take a new generation number, and an answer carrying an
 * older one publishes nothing, so a slow reply cannot overwrite newer state. The scope arguments
 * set by refresh are added to each query.
 */
#include "SorvikKit/overview/OverviewStore.h"

#include "SorvikKit/channel/EngineQuery.h"

#include <QPointer>

#include <limits>

namespace sorvik {
namespace {

// The first argument is the command, so a findings query gives "The engine couldn't answer
// findings." The empty check is needed because front on an empty vector is undefined.
std::string couldNotAnswer(const std::vector<std::string> &args)
{
    return "The engine couldn't answer " + (args.empty() ? std::string() : args.front()) + ".";
}

} // namespace

OverviewStore::OverviewStore(EngineClient &client, Executor &mainThread, QObject *parent)
    : QObject(parent)
    , m_client(client)
    , m_main(mainThread)
{ }

std::vector<std::string> OverviewStore::withScope(std::vector<std::string> args) const
{
    args.insert(args.end(), m_scopeArguments.begin(), m_scopeArguments.end());
    return args;
}

// ---- refresh -----------------------------------------------------------------------------------

void OverviewStore::refresh(const std::optional<ScanReport> &report, const ScanScope &scope, Done done)
{
    const std::int64_t generation = ++m_generation;
    m_failure.reset();
    // Remembers which report the queries are for. m_figuresFor takes this value once the figures
    // arrive, so until then it still names the report behind the old ones.
    m_refreshedFor = report;
    if (!report) {
        clear();
        emit changed();
        if (done)
            done();
        return;
    }
    m_scopeArguments = scope.arguments();
    const std::string &root = report->scope.root.display;
    const bool volume = report->isVolume();
    // A rescan of the same place keeps the browser where it was.
    if (m_scanRoot != root || m_isVolume != volume) {
        m_scanRoot = root;
        m_isVolume = volume;
        // For a volume an empty trail means that no folder is open. A folder scan starts inside
        // its root, so the root is the first element.
        m_trail = volume ? std::vector<std::string>() : std::vector<std::string> { root };
        m_listing.reset();
        m_listingLimit = kListingLimit;
    }
    emit changed();

    // The answer is used for its totals alone, so a single finding is enough.
    const auto args = withScope({ "findings", "--safety", "safe", "--limit", "1" });
    QPointer<OverviewStore> self(this);
    EngineQuery::fetch<FindingsResult>(m_client, m_main, args, kQueryTimeout, couldNotAnswer(args),
                                       [self, generation, done = std::move(done)](QueryResult<FindingsResult> r) {
                                           if (self)
                                               self->totalsAnswered(generation, std::move(r), std::move(done));
                                       });
}

// Forgetting the scan root also makes the next report count as a new place, so its trail is built
// afresh.
void OverviewStore::clear()
{
    m_figuresFor.reset();
    m_breakdown.reset();
    m_safe.reset();
    m_excluded.reset();
    m_safeCategories.reset();
    m_trail.clear();
    m_listing.reset();
    m_listingLimit = kListingLimit;
    m_scanRoot.reset();
    m_isVolume = false;
}

void OverviewStore::totalsAnswered(std::int64_t generation, QueryResult<FindingsResult> totals, Done done)
{
    // A superseded answer still runs done, so whoever waits for this refresh is released without
    // anything being published.
    if (generation != m_generation)
        return done ? done() : void();
    if (auto *failure = std::get_if<QueryFailure>(&totals))
        return refreshFailed(generation, *failure, std::move(done));
    const auto &answer = std::get<FindingsResult>(totals).totals;
    // The totals travel with the callbacks instead of going into the members at once. Otherwise
    // new totals could appear beside the previous breakdown while that query is pending. A folder
    // scan has no breakdown and publishes straight away.
    Totals published { answer.safe, answer.excluded };
    if (!m_isVolume)
        return publishTotals(generation, published, std::nullopt, std::move(done));

    const auto args = withScope({ "breakdown" });
    QPointer<OverviewStore> self(this);
    EngineQuery::fetch<Breakdown>(
        m_client, m_main, args, kQueryTimeout, couldNotAnswer(args),
        [self, generation, published, done = std::move(done)](QueryResult<Breakdown> breakdown) {
            if (self)
                self->breakdownAnswered(generation, published, std::move(breakdown), std::move(done));
        });
}

void OverviewStore::breakdownAnswered(std::int64_t generation, Totals totals, QueryResult<Breakdown> breakdown,
                                      Done done)
{
    // Without the breakdown the totals are not published either: the two describe one report.
    if (auto *failure = std::get_if<QueryFailure>(&breakdown))
        return refreshFailed(generation, *failure, std::move(done));
    publishTotals(generation, std::move(totals), std::move(std::get<Breakdown>(breakdown)), std::move(done));
}

void OverviewStore::publishTotals(std::int64_t generation, Totals totals, std::optional<Breakdown> breakdown, Done done)
{
    // Checked again because the user may have opened another folder, or a new refresh begun, while
    // the breakdown was pending.
    if (generation != m_generation)
        return done ? done() : void();
    m_safe = totals.safe;
    m_excluded = totals.excluded;
    m_breakdown = std::move(breakdown);
    m_figuresFor = m_refreshedFor;
    emit changed();
    listLast(generation, std::move(done));
}

void OverviewStore::refreshFailed(std::int64_t generation, const QueryFailure &failure, Done done)
{
    if (generation != m_generation)
        return done ? done() : void();
    // The earlier figures stay in place beside the message, and the listing is still requested
    // because it does not depend on them.
    m_failure = failure.message;
    emit changed();
    listLast(generation, std::move(done));
}

// ---- folder browser ----------------------------------------------------------------------------

void OverviewStore::listLast(std::int64_t generation, Done done)
{
    if (m_trail.empty())
        return done ? done() : void();
    list(m_trail.back(), generation, std::move(done));
}

void OverviewStore::list(const std::string &path, std::int64_t generation, Done done)
{
    QPointer<OverviewStore> self(this);
    // The callback holds its own copy of the path, since the trail it came from may change before
    // the answer arrives.
    m_client.request<Listing>(withScope({ "ls", path, "--limit", std::to_string(m_listingLimit) }), kQueryTimeout, {},
                              m_main,
                              [self, path, generation, done = std::move(done)](EngineResult<Answer<Listing>> answer) {
                                  if (self)
                                      self->listAnswered(path, generation, std::move(answer), std::move(done));
                              });
}

void OverviewStore::listAnswered(const std::string &path, std::int64_t generation, EngineResult<Answer<Listing>> answer,
                                 Done done)
{
    if (!answer)
        failIfCurrent(generation, answer.error().message());
    // An outdated answer ends here before its listing is looked at; failIfCurrent has already
    // ignored an outdated error.
    if (!answer || generation != m_generation)
        return done ? done() : void();
    const Envelope &envelope = answer.value().envelope;
    // The scan root is excluded because folderVanished lists the root of a folder scan again. If
    // the root itself were missing, that would repeat without end; instead it is reported as a
    // failure below.
    if (envelope.status == EnvelopeStatus::NotFound && m_scanRoot != path)
        return folderVanished(generation, std::move(done));
    // In these failure cases the previous listing is left alone and just the message changes.
    if (envelope.status != EnvelopeStatus::Ok)
        failIfCurrent(generation, EngineQuery::failureMessage(envelope, "This folder couldn't be read."));
    else if (!answer.value().payload)
        failIfCurrent(generation, answer.value().payload.error().message());
    else {
        m_listing = std::move(answer.value().payload.value());
        emit changed();
    }
    if (done)
        done();
}

// A folder that no longer exists sends the browser back to the root, quietly.
void OverviewStore::folderVanished(std::int64_t generation, Done done)
{
    // The generation stays the same, as this continues the request under way. On a volume the
    // trail ends up empty, so listLast simply runs done.
    m_trail.clear();
    if (!m_isVolume && m_scanRoot)
        m_trail.push_back(*m_scanRoot);
    m_listing.reset();
    m_listingLimit = kListingLimit;
    emit changed();
    listLast(generation, std::move(done));
}

void OverviewStore::failIfCurrent(std::int64_t generation, std::string message)
{
    if (generation != m_generation)
        return;
    m_failure = std::move(message);
    emit changed();
}

// Enters the scan root from the state with no folder open. It does nothing when a folder is
// already open or no scan root is known.
void OverviewStore::browse(Done done)
{
    if (!m_trail.empty() || !m_scanRoot)
        return done ? done() : void();
    m_trail.push_back(*m_scanRoot);
    m_listingLimit = kListingLimit;
    const std::int64_t generation = ++m_generation;
    emit changed();
    list(*m_scanRoot, generation, std::move(done));
}

void OverviewStore::open(const std::string &path, Done done)
{
    m_trail.push_back(path);
    m_listingLimit = kListingLimit;
    // The new number is taken before the request goes out, so listings still pending for the
    // previous folder are dropped when they arrive.
    const std::int64_t generation = ++m_generation;
    emit changed();
    list(path, generation, std::move(done));
}

void OverviewStore::goBack(std::ptrdiff_t count, Done done)
{
    // The count is how many trail elements to keep, not how many to drop. With three folders in
    // the trail, 1 returns to the first; 0 does the same for a folder scan, whose root must
    // remain, but closes the browser on a volume. A count of three or more changes nothing.
    const std::ptrdiff_t keep = std::max<std::ptrdiff_t>(count, isFolderScan() ? 1 : 0);
    if (keep >= static_cast<std::ptrdiff_t>(m_trail.size()))
        return done ? done() : void();
    m_trail.resize(static_cast<std::size_t>(keep));
    m_listingLimit = kListingLimit;
    const std::int64_t generation = ++m_generation;
    // With no folder open nothing will replace the listing, so it is dropped here. Otherwise the
    // old one stays until the new answer comes.
    if (m_trail.empty())
        m_listing.reset();
    emit changed();
    listLast(generation, std::move(done));
}

void OverviewStore::showMore(Done done)
{
    // Zero truncated means the listing is complete, so a higher limit would bring nothing new.
    if (m_trail.empty() || !m_listing || m_listing->truncated == 0)
        return done ? done() : void();
    // The comparison comes before the addition because signed overflow is undefined; close to the
    // maximum the limit stops there.
    m_listingLimit = m_listingLimit > std::numeric_limits<int>::max() - kListingStep ? std::numeric_limits<int>::max()
                                                                                     : m_listingLimit + kListingStep;
    // The same generation: the totals a refresh still waits for stay wanted, and the longer list, asked
    // last, is answered last.
    list(m_trail.back(), m_generation, std::move(done));
}

// ---- safe findings -----------------------------------------------------------------------------

void OverviewStore::safeFindings(std::optional<Duration> timeout, std::function<void(QueryResult<SafeFindings>)> done)
{
    const auto args = withScope({ "findings", "--safety", "safe", "--limit", "0" });
    // The callback does not use the store, so done receives its result even if the store has been
    // destroyed meanwhile.
    m_client.request<FindingsResult>(
        args, timeout, {}, m_main,
        [fallback = couldNotAnswer(args), done = std::move(done)](EngineResult<Answer<FindingsResult>> answer) {
            // Warnings are copied out first, because the next line moves the answer away.
            auto warnings = answer ? answer.value().envelope.warnings : std::vector<std::string> {};
            auto found = EngineQuery::payloadOf(std::move(answer), fallback);
            if (auto *failure = std::get_if<QueryFailure>(&found))
                return done(std::move(*failure));
            done(SafeFindings { std::move(std::get<FindingsResult>(found).findings), std::move(warnings) });
        });
}

void OverviewStore::loadSafeCategories(Done done)
{
    // The safe total serves as the check here instead of the generation, so opening a folder
    // meanwhile does not discard the categories. If a refresh has changed the total, the answer is
    // ignored, but done still runs.
    const auto remembered = m_safe;
    QPointer<OverviewStore> self(this);
    safeFindings(kQueryTimeout, [self, remembered, done = std::move(done)](QueryResult<SafeFindings> answer) {
        // Categories of another safe total would disagree with what the card shows.
        if (self && self->m_safe == remembered) {
            if (auto *found = std::get_if<SafeFindings>(&answer)) {
                // Findings are told apart by their tool, or by title when none is named.
                self->m_safeCategories = uniqueSafeFindings(
                    found->findings, [](const Finding &finding) { return finding.tool.value_or(finding.title); });
            } else {
                // A failed query clears the categories without setting the failure message.
                self->m_safeCategories.reset();
            }
            emit self->changed();
        }
        if (done)
            done();
    });
}

} // namespace sorvik

#include "moc_OverviewStore.cpp"
