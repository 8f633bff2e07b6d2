/*
 * Holds the app list, the selected app's details, the details for an uninstall and the leftovers
 * of removed apps, each filled by asynchronous engine requests. Every kind of load has its own
 * generation counter: a load takes the next number, and its answer is applied only while that
 * number is still the latest. load() also stores the scope that the other requests reuse, and a
 * fresh list trims the checked apps and reloads the selected one's details. Failures are kept as
 * messages beside the data, and the signals tell watchers to read again.
 */
#include "SorvikKit/apps/AppsStore.h"

#include "SorvikKit/channel/EngineCommands.h"
#include "SorvikKit/channel/EngineQuery.h"
#include "SorvikKit/channel/EngineStore.h"
#include "SorvikKit/cleaning/CleanupStore.h"
#include "shared/core/SaturatingSum.h"

#include <QPointer>

#include <algorithm>

namespace sorvik {
namespace {

const std::string kAppsFallback = "The engine couldn\u2019t answer apps.";
const std::string kAppFallback = "The engine couldn\u2019t answer app.";
const std::string kLeftoversFallback = "The engine couldn\u2019t answer leftovers.";

// The sentence of an answer that is not ok: the engine's first error, else the command's fallback.
std::string refusalOf(const Envelope &envelope, const std::string &fallback)
{
    return EngineQuery::failureMessage(envelope, fallback);
}

// done may be empty, so each load ends through this check.
void run(const AppsStore::Done &done)
{
    if (done)
        done();
}

} // namespace

// One uninstall-details load: the apps still to ask for and the details collected so far.
struct AppsStore::UninstallRun
{
    // Moved from one request into the next, so no member of the store holds a run in progress.
    // next equals collected.size() between steps.
    std::int64_t generation = 0;
    std::vector<InstalledApp> apps;
    std::size_t next = 0;
    std::vector<AppDetails> collected;
    Done done;
};

AppsStore::AppsStore(EngineClient &client, CleanupStore &cleanup, Executor &mainThread, QObject *parent)
    : QObject(parent)
    , m_client(client)
    , m_cleanup(cleanup)
    , m_main(mainThread)
{ }

AppsStore::~AppsStore() = default;

// Changes no list by itself: the next load() reads the flag and adds --all to its request.
void AppsStore::setShowsSystemApps(bool shows)
{
    if (shows == m_showsSystemApps)
        return;
    m_showsSystemApps = shows;
    emit showsSystemAppsChanged();
}

// The pointer leads into m_apps, so it holds only until the list is replaced or cleared.
const InstalledApp *AppsStore::app(const std::string &id) const
{
    const auto found = std::find_if(m_apps.begin(), m_apps.end(), [&](const InstalledApp &a) { return a.id() == id; });
    return found == m_apps.end() ? nullptr : &*found;
}

// ---- asking the engine ---------------------------------------------------------------------------

std::vector<std::string> AppsStore::scoped(std::vector<std::string> args) const
{
    args.insert(args.end(), m_scopeArguments.begin(), m_scopeArguments.end());
    return args;
}

template<typename T> RequestHandle AppsStore::ask(std::vector<std::string> args, Answered<T> then)
{
    // Becomes null once the store is destroyed. A late answer is then dropped, and the caller's
    // done does not run either.
    QPointer<AppsStore> self(this);
    return m_client.request<T>(std::move(args), kTimeout, {}, m_main,
                               [self, then = std::move(then)](EngineResult<Answer<T>> answer) {
                                   if (self)
                                       then(*self, std::move(answer));
                               });
}

// ---- the app list -------------------------------------------------------------------------------

RequestHandle AppsStore::load(const std::optional<ScanReport> &report, const ScanScope &scope, Done done)
{
    // Raised before the report is looked at, so an answer still on its way is outdated even when
    // this call asks for nothing.
    const std::int64_t generation = ++m_loadGeneration;
    m_failure.reset();
    m_needsDriveScan = false;
    m_scopeArguments = scope.arguments();
    setDetailsFailure(std::nullopt);
    // Without a report there is nothing to ask: the list is emptied, done runs before this
    // returns, and the handle is an empty one.
    if (!report) {
        clearApps();
        emit appsChanged();
        run(done);
        return {};
    }
    // The previous apps are still in place here and stay until the answer arrives; only the
    // failure and the scan hint have been reset.
    emit appsChanged();

    std::vector<std::string> args { "apps", "--limit", "0" };
    if (m_showsSystemApps)
        args.push_back("--all");
    // The callback has to look at the handle that ask() returns, which does not exist yet when the
    // callback is built. Both therefore share this slot, filled by the assignment.
    auto cancelled = std::make_shared<RequestHandle>();
    *cancelled =
        ask<std::vector<InstalledApp>>(scoped(std::move(args)),
                                       [generation, cancelled, done = std::move(done)](
                                           AppsStore &store, EngineResult<Answer<std::vector<InstalledApp>>> answer) {
                                           // A load its caller gave up (the page left, or what it loads for changed) is
                                           // dropped, never shown as a failure.
                                           if (!cancelled->isCancelled())
                                               store.appsAnswered(generation, std::move(answer));
                                           // Runs for cancelled and outdated loads too, so a
                                           // caller waiting on done is not left hanging.
                                           run(done);
                                       });
    return *cancelled;
}

void AppsStore::appsAnswered(std::int64_t generation, EngineResult<Answer<std::vector<InstalledApp>>> answer)
{
    if (generation != m_loadGeneration)
        return;
    // An answer can fail at three levels, tested from the outside in: no answer came, the engine
    // refused, or the payload did not decode. A failure message leaves the earlier list in place.
    if (!answer) {
        m_failure = EngineStore::message(answer.error());
        emit appsChanged();
        return;
    }
    const Envelope &envelope = answer.value().envelope;
    if (envelope.status != EnvelopeStatus::Ok) {
        // Only the first error decides. This code alone empties the list and asks for a scan
        // instead of showing a failure.
        if (!envelope.errors.empty() && envelope.errors.front().code == EngineCommands::kAppsNotScanned) {
            clearApps();
            m_needsDriveScan = true;
        } else {
            m_failure = refusalOf(envelope, kAppsFallback);
        }
        emit appsChanged();
        return;
    }
    auto &apps = answer.value().payload;
    if (!apps) {
        m_failure = EngineStore::message(apps.error());
        emit appsChanged();
        return;
    }
    appsDecoded(std::move(apps.value()));
}

void AppsStore::appsDecoded(std::vector<InstalledApp> apps)
{
    m_apps = std::move(apps);
    m_listed = true;
    emit appsChanged();

    // Checks survive a reload only for apps that are still listed and can still be uninstalled:
    // with a and b checked, a list without a leaves just b.
    std::set<std::string> kept;
    for (const auto &app : m_apps) {
        if (canUninstall(app) && m_checked.contains(app.id()))
            kept.insert(app.id());
    }
    setChecked(std::move(kept));

    if (!m_selected)
        return;
    // A selection that is still listed gets its details again; one that is gone is cleared.
    select(app(*m_selected) ? m_selected : std::nullopt);
}

// Does not emit appsChanged; callers do so once their own fields are set as well.
void AppsStore::clearApps()
{
    m_apps.clear();
    m_listed = false;
    setChecked({});
    // Noted before the reset below. The local name hides the signal of the same name, hence the
    // this-> at the emit.
    const bool selectionChanged = m_selected.has_value();
    m_selected.reset();
    m_details.reset();
    m_uninstallDetails.clear();
    // Outdates a details answer still on its way, which would otherwise belong to an app no longer
    // listed.
    ++m_detailsGeneration;
    if (selectionChanged)
        emit this->selectionChanged();
    emit detailsChanged();
}

// ---- selection and details ----------------------------------------------------------------------

void AppsStore::select(std::optional<std::string> id)
{
    // Raised even when the selection is only cleared, so details asked for earlier cannot turn up
    // afterwards. An id that is not in the list stays selected, without details and without a
    // request.
    ++m_detailsGeneration;
    m_selected = std::move(id);
    m_details.reset();
    m_detailsFailure.reset();
    emit selectionChanged();
    emit detailsChanged();
    if (!m_selected)
        return;
    if (const InstalledApp *found = app(*m_selected))
        loadDetails(*found);
}

// The answer is shown only if the app is the selected one when it arrives; otherwise it is
// dropped, though done still runs.
void AppsStore::loadDetails(const InstalledApp &app, Done done)
{
    const std::int64_t generation = ++m_detailsGeneration;
    m_details.reset();
    // The uninstall details go as well, and both kinds of load share m_detailsFailure, so starting
    // either one clears the other's message.
    m_uninstallDetails.clear();
    m_detailsFailure.reset();
    emit detailsChanged();

    // detailsArguments() is given the scope itself, so the arguments do not go through scoped().
    // The failure branches need no check here because detailsFailed() makes it.
    ask<AppDetails>(
        app.detailsArguments(m_scopeArguments),
        [generation, id = app.id(), done = std::move(done)](AppsStore &store, EngineResult<Answer<AppDetails>> answer) {
            if (!answer)
                store.detailsFailed(generation, id, EngineStore::message(answer.error()));
            else if (answer.value().envelope.status != EnvelopeStatus::Ok)
                store.detailsFailed(generation, id, refusalOf(answer.value().envelope, kAppFallback));
            else if (auto &details = answer.value().payload; !details)
                store.detailsFailed(generation, id, EngineStore::message(details.error()));
            else if (store.detailsAreCurrent(generation, id))
                store.setDetails(std::move(details.value()));
            run(done);
        });
}

bool AppsStore::detailsAreCurrent(std::int64_t generation, const std::string &id) const
{
    // Late answers for an app that is no longer selected are dropped, even without a newer request.
    return generation == m_detailsGeneration && m_selected == id;
}

void AppsStore::detailsFailed(std::int64_t generation, const std::string &id, std::string message)
{
    if (detailsAreCurrent(generation, id))
        setDetailsFailure(std::move(message));
}

void AppsStore::setDetails(AppDetails details)
{
    m_details = std::move(details);
    emit detailsChanged();
}

// Emits only on a real change. The loads reset the field directly instead, since they emit
// detailsChanged anyway.
void AppsStore::setDetailsFailure(std::optional<std::string> failure)
{
    if (failure == m_detailsFailure)
        return;
    m_detailsFailure = std::move(failure);
    emit detailsChanged();
}

// ---- checking apps and their uninstall details --------------------------------------------------

void AppsStore::setChecked(std::set<std::string> checked)
{
    // Assigned only when it changed, so its watchers hear of real changes only.
    if (checked == m_checked)
        return;
    m_checked = std::move(checked);
    emit checkedChanged();
}

void AppsStore::toggle(const std::string &id)
{
    const InstalledApp *found = app(id);
    if (!found || !canUninstall(*found))
        return;
    // Works on a copy so that setChecked() can compare old with new. erase() returns 0 for an id
    // that was not there, which is then added: from a and b, toggling b leaves a, and toggling c
    // gives all three.
    std::set<std::string> checked = m_checked;
    if (!checked.erase(id))
        checked.insert(id);
    setChecked(std::move(checked));
}

void AppsStore::clearChecked()
{
    setChecked({});
}

// Apps are taken in list order, not in the order of ids; unknown ids and apps that cannot be
// uninstalled are left out, and a repeated id counts once. The run keeps copies, so a list
// reloaded meanwhile does not disturb it. If no app matches, it finishes at once with empty
// details.
void AppsStore::loadUninstallDetails(const std::vector<std::string> &ids, Done done)
{
    UninstallRun run { ++m_uninstallGeneration, {}, 0, {}, std::move(done) };
    for (const auto &app : m_apps) {
        if (canUninstall(app) && std::find(ids.begin(), ids.end(), app.id()) != ids.end())
            run.apps.push_back(app);
    }
    m_uninstallDetails.clear();
    m_detailsFailure.reset();
    emit detailsChanged();
    nextUninstallDetails(std::move(run));
}

// Asks for one app at a time. With three apps, next goes 0, 1, 2 with a request each, and at 3 the
// collected details are published together, so watchers never see a partial set.
void AppsStore::nextUninstallDetails(UninstallRun run)
{
    if (run.next == run.apps.size()) {
        if (run.generation == m_uninstallGeneration) {
            m_uninstallDetails = std::move(run.collected);
            emit detailsChanged();
        }
        return sorvik::run(run.done);
    }
    // Moving run into the callback hands over the vector's storage without moving its elements, so
    // this reference holds even if the callback is built before the arguments are.
    const InstalledApp &app = run.apps[run.next];
    ask<AppDetails>(app.detailsArguments(m_scopeArguments),
                    [run = std::move(run)](AppsStore &store, EngineResult<Answer<AppDetails>> answer) mutable {
                        if (!answer)
                            return store.uninstallAnswered(std::move(run), answer.error());
                        if (answer.value().envelope.status != EnvelopeStatus::Ok) {
                            // A refusal ends the run: the remaining apps are not asked for, and
                            // the details collected so far are dropped with it.
                            Done done = std::move(run.done);
                            if (run.generation == store.m_uninstallGeneration)
                                store.setDetailsFailure(refusalOf(answer.value().envelope, kAppFallback));
                            return sorvik::run(done);
                        }
                        store.uninstallAnswered(std::move(run), std::move(answer.value().payload));
                    });
}

void AppsStore::uninstallAnswered(UninstallRun run, EngineResult<AppDetails> details)
{
    // A newer load took over: this one ends here, without a change.
    if (run.generation != m_uninstallGeneration)
        return sorvik::run(run.done);
    // One failed app fails the whole load: if the second of three cannot be read, the first one's
    // details are not shown either.
    if (!details) {
        setDetailsFailure(EngineStore::message(details.error()));
        return sorvik::run(run.done);
    }
    run.collected.push_back(std::move(details.value()));
    ++run.next;
    nextUninstallDetails(std::move(run));
}

// ---- leftovers of removed apps ------------------------------------------------------------------

RequestHandle AppsStore::loadLeftovers(Done done)
{
    const std::int64_t generation = ++m_leftoversGeneration;
    // Only the old message goes; the leftovers shown before stay while the new ones are fetched.
    if (m_leftoversFailure) {
        m_leftoversFailure.reset();
        emit leftoversChanged();
    }
    auto cancelled = std::make_shared<RequestHandle>();
    *cancelled = ask<DeletedAppLeftovers>(
        scoped({ "leftovers", "--limit", "0" }),
        [generation, cancelled, done = std::move(done)](AppsStore &store,
                                                        EngineResult<Answer<DeletedAppLeftovers>> answer) {
            // A cancelled load changes nothing and shows no failure, but its done still runs.
            if (cancelled->isCancelled())
                return run(done);
            if (!answer)
                store.leftoversAnswered(generation, answer.error());
            else if (answer.value().envelope.status != EnvelopeStatus::Ok)
                store.leftoversRefused(generation, refusalOf(answer.value().envelope, kLeftoversFallback));
            else
                store.leftoversAnswered(generation, std::move(answer.value().payload));
            run(done);
        });
    return *cancelled;
}

void AppsStore::leftoversRefused(std::int64_t generation, std::string message)
{
    if (generation != m_leftoversGeneration)
        return;
    // The engine answered, but not with leftovers: what was shown no longer holds.
    m_leftovers.reset();
    m_leftoversFailure = std::move(message);
    emit leftoversChanged();
    // With no groups left, no check may remain.
    setCheckedLeftovers({});
}

void AppsStore::leftoversAnswered(std::int64_t generation, EngineResult<DeletedAppLeftovers> leftovers)
{
    if (generation != m_leftoversGeneration)
        return;
    if (!leftovers) {
        // The channel failed (a time-out, a stopped engine) or the answer did not decode: what is shown
        // stays.
        m_leftoversFailure = EngineStore::message(leftovers.error());
        emit leftoversChanged();
        return;
    }
    m_leftovers = std::move(leftovers.value());
    emit leftoversChanged();
    // Read from the new groups, so m_leftovers has to be set first. Checks on groups that are gone
    // or can no longer be deleted are dropped.
    std::set<std::string> kept;
    for (const auto &group : m_leftovers->groups) {
        if (isDeletable(group) && m_checkedLeftovers.contains(group.bundleId))
            kept.insert(group.bundleId);
    }
    setCheckedLeftovers(std::move(kept));
}

void AppsStore::setCheckedLeftovers(std::set<std::string> checked)
{
    if (checked == m_checkedLeftovers)
        return;
    m_checkedLeftovers = std::move(checked);
    emit checkedLeftoversChanged();
}

void AppsStore::toggleLeftover(const std::string &bundleId)
{
    // Checks can only be set on a group in the current answer that can be deleted, the same rule a
    // reload applies.
    if (!m_leftovers)
        return;
    const auto &groups = m_leftovers->groups;
    const auto group =
        std::find_if(groups.begin(), groups.end(), [&](const Group &g) { return g.bundleId == bundleId; });
    if (group == groups.end() || !isDeletable(*group))
        return;
    std::set<std::string> checked = m_checkedLeftovers;
    if (!checked.erase(bundleId))
        checked.insert(bundleId);
    setCheckedLeftovers(std::move(checked));
}

// Returns copies in the order of the answer, so they outlast a later reload; the list is empty
// while there are no leftovers.
std::vector<AppsStore::Group> AppsStore::checkedLeftoverGroups() const
{
    std::vector<Group> groups;
    if (!m_leftovers)
        return groups;
    std::copy_if(m_leftovers->groups.begin(), m_leftovers->groups.end(), std::back_inserter(groups),
                 [this](const Group &group) { return m_checkedLeftovers.contains(group.bundleId); });
    return groups;
}

std::uint64_t AppsStore::checkedLeftoverBytes() const
{
    std::uint64_t total = 0;
    // Counts only the bytes each group offers, and stays at the maximum instead of wrapping round.
    for (const auto &group : checkedLeftoverGroups())
        total = saturatingAdd(total, group.offeredBytes());
    return total;
}

// Deletes what the given groups offer, whatever is checked. If m_cleanup turns the request down,
// the checks stay as they were; otherwise all are cleared, including those of groups not passed
// in. m_leftovers is not changed here, so the groups stay listed until another answer replaces
// them.
bool AppsStore::deleteLeftovers(const std::vector<Group> &groups)
{
    std::vector<std::string> paths;
    for (const auto &group : groups) {
        for (const auto &item : group.offeredItems())
            paths.push_back(item.path.display);
    }
    if (!m_cleanup.deleteLeftovers(std::move(paths)))
        return false;
    setCheckedLeftovers({});
    return true;
}

} // namespace sorvik

#include "moc_AppsStore.cpp"
