/*
 * Keeps the state of the maintenance views and announces changes to it with signals. load()
 * fetches the task list and then the safe total; check() fetches the checkup and rebuilds the
 * selection. Fix runs and administrator runs share one job and one active flag, so they exclude
 * each other; a run that gave results reloads the list before it frees the job. Counters turn away
 * answers of older loads and progress of older fix runs. Completions hold a QPointer, so a
 * destroyed store is not touched.
 */
#include "SorvikKit/maintenance/MaintenanceStore.h"

#include "SorvikKit/channel/EngineQuery.h"
#include "SorvikKit/channel/EngineStore.h"
#include "SorvikKit/overview/ScanStore.h"

#include <QPointer>

#include <algorithm>
#include <cctype>
#include <string_view>

namespace sorvik {
namespace {

const std::string kNoTasks = "The engine couldn’t list maintenance tasks.";
const std::string kNoSafeItems = "The engine couldn’t read safe items.";
const std::string kNoCheckup = "The engine couldn’t check this computer.";
const std::string kFixesDidNotRun = "The fixes didn’t run.";
const std::string kNoHelperAnswer = HelperRunError::of(HelperRunError::Kind::noReply).errorDescription();

// Answers that carry a run's results, even when the run went wrong or was stopped.
bool carriesResults(EnvelopeStatus status)
{
    return status == EnvelopeStatus::Ok || status == EnvelopeStatus::Partial || status == EnvelopeStatus::Failed ||
        status == EnvelopeStatus::Cancelled;
}

// The helper's output read as one engine answer of our schema (or of none stated); none otherwise.
// The helper's answer, parsed once: its head, and the run it reports.
std::optional<Answer<MaintenanceRun>> helperAnswer(std::string_view output)
{
    try {
        const json::Json line = json::parse(output);
        const Head head = json::decode<Head>(line);
        if (head.schemaVersion && *head.schemaVersion != EngineClient::kSchemaVersion)
            return std::nullopt;
        // The payload's result is kept beside the envelope, so helperRunDecoded() can still take a
        // failure message from the envelope when the payload does not decode.
        return Answer<MaintenanceRun> { Envelope(head, {}), decodePayload<MaintenanceRun>(line) };
    } catch (const json::DecodeError &) {
        return std::nullopt;
    }
}

// Single-quoted for a POSIX shell when it holds anything but plain path characters.
std::string shellWord(const std::string &word)
{
    const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
        // isalnum() is undefined for negative values, which a byte of a UTF-8 character can be as
        // a plain char; hence the cast.
        return std::isalnum(static_cast<unsigned char>(c)) ||
            std::string_view("/._-+").find(c) != std::string_view::npos;
    });
    if (plain)
        return word;
    std::string quoted = "'";
    // Nothing can be escaped inside single quotes, so a quote in the word closes the string, adds
    // an escaped quote and opens it again: it's becomes 'it'\''s'. An empty word becomes a pair of
    // quotes.
    for (char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

} // namespace

// Shared between the caller's handle and the completions of its requests, so a cancel reaches
// whichever request is in flight.
struct MaintenanceStore::Handle::State
{
    bool cancelled = false;
    // Another caller waits for the same work: one caller leaving does not stop it.
    bool shared = false;
    // The request in flight for the caller, replaced as the work moves on.
    RequestHandle request;
};

void MaintenanceStore::Handle::cancel() const
{
    // A handle without state, such as check() returns while another check is running, cancels
    // nothing.
    if (!m_state || m_state->cancelled || m_state->shared)
        return;
    m_state->cancelled = true;
    m_state->request.cancel();
}

MaintenanceStore::MaintenanceStore(EngineClient &client, ScanStore &scan, HelperService &helper, Executor &mainThread,
                                   const Clock &clock, std::string installedEngine, QObject *parent)
    : QObject(parent)
    , m_client(client)
    , m_scan(scan)
    , m_jobs(scan.jobs())
    , m_helper(helper)
    , m_main(mainThread)
    , m_clock(clock)
    , m_installedEngine(std::move(installedEngine))
    , m_helperStatus(helper.status())
{ }

void MaintenanceStore::publish()
{
    emit changed();
}

// ---- the task list and what is safe to clean -------------------------------------------------

MaintenanceStore::Handle MaintenanceStore::load(Done done)
{
    // Makes any earlier load outdated: its answer still runs its done, but changes nothing and
    // starts no second request.
    const std::uint64_t generation = ++m_loadGeneration;
    // Taken now, so the second request uses the scope this load began with, even if the scan's
    // scope changes in between.
    m_scopeArguments = m_scan.scope().arguments();
    // The last safe total stays while the new one is on its way; a failed load puts it away.
    m_failure.reset();
    publish();

    auto handle = std::make_shared<Handle::State>();
    QPointer<MaintenanceStore> self(this);
    handle->request = EngineQuery::fetch<MaintenanceList>(
        m_client, m_main, { "maintain" }, kLoadTimeout, kNoTasks,
        [self, generation, handle, done = std::move(done)](QueryResult<MaintenanceList> answer) mutable {
            if (self)
                self->loadTasksAnswered(generation, handle, std::move(answer), std::move(done));
        });
    return Handle(handle);
}

void MaintenanceStore::loadTasksAnswered(std::uint64_t generation, const std::shared_ptr<Handle::State> &handle,
                                         QueryResult<MaintenanceList> answer, Done done)
{
    const bool current = generation == m_loadGeneration;
    if (auto *failure = std::get_if<QueryFailure>(&answer)) {
        // A failure after cancel() is not shown, and the last safe total stays.
        if (current && !handle->cancelled) {
            m_failure = failure->message;
            m_safe.reset();
            publish();
        }
        if (done)
            done();
        return;
    }
    if (!current) {
        if (done)
            done();
        return;
    }
    // The tasks are published before the safe total is asked for, so the list does not wait for
    // the second answer and stays if that one fails.
    m_tasks = std::move(std::get<MaintenanceList>(answer).tasks);
    publish();

    // Only the safe total of this answer is used, so a limit of one finding is enough.
    std::vector<std::string> args { "findings", "--safety", "safe", "--limit", "1" };
    args.insert(args.end(), m_scopeArguments.begin(), m_scopeArguments.end());
    QPointer<MaintenanceStore> self(this);
    handle->request = EngineQuery::fetch<FindingsResult>(
        m_client, m_main, std::move(args), kLoadTimeout, kNoSafeItems,
        [self, generation, handle, done = std::move(done)](QueryResult<FindingsResult> answer) mutable {
            if (self)
                self->loadSafeAnswered(generation, handle, std::move(answer), std::move(done));
        });
    // A cancel that came while the first answer was on its way reaches the second request too.
    if (handle->cancelled)
        handle->request.cancel();
}

void MaintenanceStore::loadSafeAnswered(std::uint64_t generation, const std::shared_ptr<Handle::State> &handle,
                                        QueryResult<FindingsResult> answer, Done done)
{
    // Even when this load is outdated, done below still runs, because callers such as
    // finishFixRun() free the job from it.
    if (generation == m_loadGeneration) {
        if (auto *failure = std::get_if<QueryFailure>(&answer)) {
            if (!handle->cancelled) {
                m_failure = failure->message;
                m_safe.reset();
            }
        } else {
            m_safe = std::get<FindingsResult>(answer).totals.safe;
        }
        publish();
    }
    if (done)
        done();
}

// ---- the checkup ------------------------------------------------------------------------------

MaintenanceStore::Handle MaintenanceStore::check(Done done)
{
    // A second caller starts no request: its done runs at once, before the running check has
    // ended, and its handle is empty. Marking the first handle as shared keeps its owner from
    // cancelling a check that others now rely on.
    if (m_isChecking) {
        if (const auto running = m_checkInFlight.lock())
            running->shared = true;
        if (done)
            done();
        return Handle();
    }
    m_isChecking = true;
    m_checkupFailure.reset();
    publish();

    auto handle = std::make_shared<Handle::State>();
    // Held weakly: the completion below keeps the state alive while the request runs, and lock()
    // gives nothing once it is gone.
    m_checkInFlight = handle;
    QPointer<MaintenanceStore> self(this);
    handle->request =
        EngineQuery::fetch<Checkup>(m_client, m_main, { "optimize", "--check" }, kCheckTimeout, kNoCheckup,
                                    [self, handle, done = std::move(done)](QueryResult<Checkup> answer) mutable {
                                        if (self)
                                            self->checkAnswered(handle, std::move(answer), std::move(done));
                                    });
    return Handle(handle);
}

void MaintenanceStore::checkAnswered(const std::shared_ptr<Handle::State> &handle, QueryResult<Checkup> answer,
                                     Done done)
{
    // A failed check leaves the last checkup and the selection as they were. After a cancel the
    // failure text is left out too, but the checking flag must still be cleared, or no later check
    // could start.
    if (auto *failure = std::get_if<QueryFailure>(&answer)) {
        if (!handle->cancelled)
            m_checkupFailure = failure->message;
        m_isChecking = false;
        publish();
    } else {
        applyCheckup(std::move(std::get<Checkup>(answer)));
    }
    if (done)
        done();
}

// Rebuilds the selection from the checkup's ticks and the person's own choices, which win. If the
// checkup ticks a and b, and the person has unticked b and ticked the task c, wanted grows to a, b
// and c, then loses b, and a and c are selected as long as both can be.
void MaintenanceStore::applyCheckup(Checkup checkup)
{
    m_checkedAt = m_clock.now();
    std::set<std::string> selectable;
    std::set<std::string> wanted = m_personTicked;
    for (const auto &item : checkup.items(Checkup::Item::Group::worthFixing)) {
        // An item without a fix, or one that needs an administrator, stays out of the selection
        // even when the checkup ticks it.
        if (!item.fix || item.admin)
            continue;
        selectable.insert(item.id);
        if (item.ticked)
            wanted.insert(item.id);
    }
    for (const auto &task : m_tasks) {
        if (!task.admin)
            selectable.insert(task.id);
    }
    for (const auto &id : m_personUnticked)
        wanted.erase(id);
    m_selection.clear();
    // Drops ids that were ticked earlier but are no longer offered. The algorithm needs both
    // ranges sorted, which std::set ensures.
    std::set_intersection(selectable.begin(), selectable.end(), wanted.begin(), wanted.end(),
                          std::inserter(m_selection, m_selection.end()));
    m_checkup = std::move(checkup);
    m_isChecking = false;
    publish();
}

// An id is put in one of the person's two sets and taken out of the other, so the latest choice is
// the one applyCheckup() follows.
void MaintenanceStore::setSelected(const std::string &id, bool on)
{
    if (on) {
        m_selection.insert(id);
        m_personTicked.insert(id);
        m_personUnticked.erase(id);
    } else {
        m_selection.erase(id);
        m_personUnticked.insert(id);
        m_personTicked.erase(id);
    }
    publish();
}

void MaintenanceStore::checkAgain()
{
    m_receipt.reset();
    m_fixFailure.reset();
    publish();
    emit receiptChanged();
    check();
}

void MaintenanceStore::stop()
{
    // Only the engine's fix work stops: the reload and the new checkup after it still run, so fixes
    // that did run stop showing as worth fixing.
    m_fixRequest.cancel();
}

// ---- fix runs ---------------------------------------------------------------------------------

bool MaintenanceStore::fix(std::vector<std::string> ids)
{
    // tryStart() comes last because it takes the job: when an earlier test refuses the run,
    // nothing has to be given back.
    if (ids.empty() || m_runActive || m_registering || !m_jobs.tryStart(JobCenter::Job::Maintenance))
        return false;
    // The run uses up the person's ticks. Afterwards an id is selected again only if the new
    // checkup ticks it or the person does.
    for (const auto &id : ids) {
        m_personTicked.erase(id);
        m_selection.erase(id);
    }
    m_queued = ids;
    m_running.clear();
    m_receipt.reset();
    m_fixFailure.reset();
    m_lastRun.reset();
    m_runActive = true;
    // Numbers the run, so applyProgress() can tell its events from those of an earlier one.
    const std::uint64_t run = ++m_fixRun;
    publish();
    emit receiptChanged();

    std::vector<std::string> args { "optimize" };
    args.insert(args.end(), ids.begin(), ids.end());
    args.push_back("--progress");
    QPointer<MaintenanceStore> self(this);
    // The executor is captured on its own because the callback does not run on the main thread,
    // where alone the store may be looked at. The QPointer is tested inside the posted call for
    // the same reason.
    Executor *main = &m_main;
    // Runs on the client's side; each event reaches the main thread in the order it came.
    auto progress = [self, main, run](const ProgressEvent &event) {
        main->post([self, run, event] {
            if (self)
                self->applyProgress(run, event);
        });
    };
    m_fixRequest = m_client.request<OptimizeResult>(std::move(args), std::nullopt, std::move(progress), m_main,
                                                    [self](EngineResult<Answer<OptimizeResult>> answer) {
                                                        if (self)
                                                            self->fixAnswered(std::move(answer));
                                                    });
    return true;
}

void MaintenanceStore::applyProgress(std::uint64_t run, const ProgressEvent &event)
{
    // An event that arrives after its run's answer names nothing that still runs.
    if (run != m_fixRun || m_queued.empty() || event.phase != ProgressEvent::Phase::Maintaining || !event.task)
        return;
    m_running = { *event.task };
    publish();
}

void MaintenanceStore::fixAnswered(EngineResult<Answer<OptimizeResult>> answer)
{
    // A missing answer, a status without results and, in fixDecoded(), an undecodable payload are
    // told apart for their messages. All of them go on to finishFixRun(), since the job is freed
    // only from there.
    if (!answer) {
        m_fixFailure = EngineStore::message(answer.error());
        return finishFixRun();
    }
    const Envelope &envelope = answer.value().envelope;
    if (!carriesResults(envelope.status)) {
        m_fixFailure = EngineQuery::failureMessage(envelope, kFixesDidNotRun);
        return finishFixRun();
    }
    // Only the payload is moved out of the answer, so the reference to its envelope stays valid.
    fixDecoded(envelope, std::move(answer.value().payload));
}

void MaintenanceStore::fixDecoded(const Envelope &envelope, EngineResult<OptimizeResult> result)
{
    // A payload that decodes becomes the receipt whatever the status, so a partial or stopped run
    // still shows what it did.
    if (result) {
        m_receipt = std::move(result.value());
        emit receiptChanged();
    } else if (envelope.status != EnvelopeStatus::Cancelled) {
        // A run stopped by the person that left nothing to show is no failure.
        m_fixFailure = EngineQuery::failureMessage(envelope, kFixesDidNotRun);
    }
    finishFixRun();
}

void MaintenanceStore::finishFixRun()
{
    m_running.clear();
    m_queued.clear();
    publish();
    // The run keeps the job centre through the reload and the new checkup, so nothing else starts
    // before the page shows what the fixes changed.
    QPointer<MaintenanceStore> self(this);
    // The active flag stays set until both steps have ended, so fix() and runAdministratorTask()
    // refuse meanwhile. Both steps call their done after a failure too, so a failed reload does
    // not keep the job taken.
    load([self] {
        if (!self)
            return;
        self->check([self] {
            if (!self)
                return;
            self->m_running.clear();
            self->m_queued.clear();
            self->m_runActive = false;
            // Lets go of the finished request, so a later stop() does not act on it.
            self->m_fixRequest = {};
            self->m_jobs.finish(JobCenter::Job::Maintenance);
            self->publish();
        });
    });
}

// ---- administrator tasks ----------------------------------------------------------------------

bool MaintenanceStore::runAdministratorTask(const std::string &id)
{
    // isIdle() only looks; the job is taken in administratorRunStarts(), after the helper has been
    // added if it was missing. True means that the work has begun, not that the task has run.
    const auto task = PrivilegedHelper::task(id);
    if (!task || m_runActive || m_registering || !m_jobs.isIdle())
        return false;
    // Asked afresh, as the helper may have been added or removed since the stored status was read.
    const HelperStatus status = m_helper.status();
    if (status == HelperStatus::unsupported) {
        m_helperStatus = status;
        publish();
        return false;
    }
    // A task without its tools would change nothing: it is not worth the administrator's password.
    const auto listed = std::find_if(m_tasks.begin(), m_tasks.end(), [&](const auto &t) { return t.id == id; });
    if (listed != m_tasks.end()) {
        if (auto missing = listed->missingToolsSentence()) {
            noteAdmin(id, std::move(*missing));
            publish();
            return false;
        }
    }
    m_adminNotes.erase(id);
    if (status == HelperStatus::notRegistered) {
        // Stands in for the job while the helper is being added: fix() and a second administrator
        // task both refuse as long as it is set.
        m_registering = true;
        publish();
        QPointer<MaintenanceStore> self(this);
        m_helper.registerHelper([self, task = *task](std::optional<std::string> failure) {
            if (self)
                self->registered(task, std::move(failure));
        });
        return true;
    }
    m_helperStatus = status;
    administratorRunStarts(*task);
    return true;
}

void MaintenanceStore::registered(const PrivilegedHelper::Task &task, std::optional<std::string> failure)
{
    m_registering = false;
    // Read again after success and failure alike, so the views show what is there now and not what
    // was asked for.
    m_helperStatus = m_helper.status();
    if (failure) {
        m_adminNotes[task.id] = HelperRunError::notAdded(*failure).errorDescription();
        publish();
        return;
    }
    // Added: the socket may still be on its way, so a status other than unsupported goes on to the run.
    if (m_helperStatus == HelperStatus::unsupported) {
        publish();
        return;
    }
    administratorRunStarts(task);
}

void MaintenanceStore::administratorRunStarts(const PrivilegedHelper::Task &task)
{
    // The job was not held while the helper was being added, so other work may have taken it
    // meanwhile. The task is then not started.
    if (m_runActive || !m_jobs.tryStart(JobCenter::Job::Maintenance)) {
        publish();
        return;
    }
    m_running = { task.id };
    m_lastRun.reset();
    m_failure.reset();
    m_runActive = true;
    publish();
    QPointer<MaintenanceStore> self(this);
    m_helper.run(task, [self, id = task.id](HelperRunResult result) {
        if (self)
            self->helperAnswered(id, std::move(result));
    });
}

// Sorts the result into an error, a dismissed dialog or an output to decode. Each way out must
// lead to endAdministratorRun(), at once or after the reload, or the job would stay taken.
void MaintenanceStore::helperAnswered(const std::string &id, HelperRunResult result)
{
    if (result.error) {
        noteAdmin(id, result.error->errorDescription());
        return endAdministratorRun();
    }
    // No output and no error: the password dialog was dismissed, which leaves no note.
    if (!result.output)
        return endAdministratorRun();
    auto answer = helperAnswer(*result.output);
    if (!answer) {
        noteAdmin(id, kNoHelperAnswer);
        return endAdministratorRun();
    }
    if (!carriesResults(answer->envelope.status)) {
        noteAdmin(id, EngineQuery::failureMessage(answer->envelope, kNoHelperAnswer));
        return endAdministratorRun();
    }
    helperRunDecoded(id, answer->envelope, std::move(answer->payload));
}

void MaintenanceStore::helperRunDecoded(const std::string &id, const Envelope &envelope,
                                        EngineResult<MaintenanceRun> run)
{
    if (!run) {
        noteAdmin(id, EngineQuery::failureMessage(envelope, kNoHelperAnswer));
        return endAdministratorRun();
    }
    // Published before the reload, so the run's result shows at once while the job is still held.
    m_lastRun = std::move(run.value());
    publish();
    QPointer<MaintenanceStore> self(this);
    load([self] {
        if (!self)
            return;
        // The checkup is run again only when one is on the page.
        if (!self->m_checkup)
            return self->endAdministratorRun();
        self->check([self] {
            if (self)
                self->endAdministratorRun();
        });
    });
}

void MaintenanceStore::noteAdmin(const std::string &id, std::string note)
{
    m_adminNotes[id] = std::move(note);
}

// Gives back what administratorRunStarts() took, so it is to be called once for each run that
// started.
void MaintenanceStore::endAdministratorRun()
{
    m_running.clear();
    m_runActive = false;
    m_jobs.finish(JobCenter::Job::Maintenance);
    publish();
}

void MaintenanceStore::refreshHelperStatus()
{
    const HelperStatus status = m_helper.status();
    // Views are told only about a real change, so this can be called often without making them
    // update.
    if (status == m_helperStatus)
        return;
    m_helperStatus = status;
    publish();
}

void MaintenanceStore::removeHelper(Done done)
{
    QPointer<MaintenanceStore> self(this);
    m_helper.unregisterHelper([self, done = std::move(done)](std::optional<std::string> failure) {
        if (self) {
            // The settings row shows this under the helper's row, so it says what failed, not just the command.
            self->m_helperFailure =
                failure ? std::optional("The system didn’t remove the helper: " + *failure) : std::nullopt;
            self->m_helperStatus = self->m_helper.status();
            self->publish();
        }
        // Runs even when the store is gone, unlike the done of load() and check(), so it must not
        // count on the store.
        if (done)
            done();
    });
}

std::optional<std::string> MaintenanceStore::terminalCommand(const std::string &taskId) const
{
    const auto task = PrivilegedHelper::task(taskId);
    if (!task || m_installedEngine.empty())
        return std::nullopt;
    // The engine's path is quoted because it may hold spaces: /opt/My Apps/engine becomes '/opt/My
    // Apps/engine'. The id is that of the task found above, not the caller's text.
    return "sudo " + shellWord(m_installedEngine) + " maintain " + task->id;
}

} // namespace sorvik

#include "moc_MaintenanceStore.cpp"
