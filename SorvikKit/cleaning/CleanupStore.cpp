/*
 * Carries out one deletion at a time as a chain of engine requests and publishes its state, kind,
 * progress and uninstall outcomes. An entry point checks canStart(), calls claim() and sends the
 * first command; each answer comes back on the main executor and either sends the next command or
 * sets the final state. Once claimed, every path must set a state other than running and then call
 * end(), which frees the job and may start a rescan. stop() only marks the run and cancels its
 * request, and the steps check stopped() before they send more.
 */
#include "SorvikKit/cleaning/CleanupStore.h"

#include "SorvikKit/channel/EngineQuery.h"
#include "SorvikKit/channel/EngineStore.h"
#include "SorvikKit/overview/ScanStore.h"
#include "SorvikKit/records/SelectionFile.h"

#include <QPointer>

#include <algorithm>

namespace sorvik {
namespace {

constexpr const char *kRefreshFailed = "The review list couldn’t be refreshed.";
constexpr const char *kUninstallFailed = "The uninstall failed.";
constexpr const char *kNothingRemoved = "No files were removed.";
// Shown when an uninstall ends with nothing removed and no failure recorded, for instance when it
// was stopped during the first app.
constexpr const char *kNoAppsRemoved = "No apps were removed.";

std::vector<std::string> joined(std::vector<std::string> head, const std::vector<std::string> &tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// Paths and app names come from outside: after `--` the engine never reads them as options.
std::vector<std::string> withOperands(std::vector<std::string> args, const std::vector<std::string> &operands)
{
    args.push_back("--");
    return joined(std::move(args), operands);
}

} // namespace

// Lives from claim() to end() and covers all requests of one deletion.
struct CleanupStore::Run
{
    // Cancelling reaches only the request in flight; this flag keeps the next step of the chain
    // from being sent.
    bool stopped = false;
    // Replaced by each send(), so it belongs to the latest request.
    RequestHandle request;
};

// The progress of a batch, handed by value from one answer to the next, with next as the index of
// the app being removed.
struct CleanupStore::UninstallRun
{
    std::vector<AppRemoval> apps;
    std::size_t next = 0;
    std::optional<CleanupResult> total;
    // Kept apart from total, which is also set by an answer that removed nothing.
    bool removed = false;
};

CleanupStore::CleanupStore(EngineClient &client, ScanStore &scan, Executor &mainThread,
                           std::filesystem::path listFolder, QObject *parent)
    : QObject(parent)
    , m_client(client)
    , m_scan(scan)
    , m_main(mainThread)
    , m_listFolder(std::move(listFolder))
{ }

CleanupStore::~CleanupStore() = default;

bool CleanupStore::canStart() const
{
    // Both are needed: the state covers this store, while the job center also covers other work
    // that a deletion must not run beside.
    return !m_state.isRunning() && m_scan.jobs().isIdle();
}

// ---- entry points ------------------------------------------------------------------------------

bool CleanupStore::applyReview(std::vector<std::string> clean, std::vector<std::string> exclude,
                               std::vector<std::string> include)
{
    // With all three lists empty there is nothing to send, so the store is not claimed.
    if ((clean.empty() && exclude.empty() && include.empty()) || !canStart())
        return false;
    claim(Kind::safe);
    std::vector<std::vector<std::string>> commands;
    if (!exclude.empty())
        commands.push_back(withOperands({ "exclude" }, exclude));
    if (!include.empty())
        commands.push_back(withOperands({ "exclude", "--remove" }, include));
    // Nothing has been excluded yet, hence false; the value turns true with the first exclusion
    // the engine accepts.
    sendExclusions(std::move(commands), std::move(clean), false);
    return true;
}

bool CleanupStore::cleanFindings(Kind kind, std::vector<std::string> safe, std::vector<std::string> review)
{
    // True from here on means that the work has started; the outcome arrives later through the
    // state.
    if ((safe.empty() && review.empty()) || !canStart())
        return false;
    claim(kind);
    // Without a safe part the review list is refreshed first, and the chosen paths are applied
    // once that has succeeded. With one, the safe clean runs first and the review paths follow
    // from its answer.
    if (safe.empty()) {
        send(scoped({ "review", "--refresh" }, {}), Feed::deleting,
             [review = std::move(review)](CleanupStore &self, EngineResult<Envelope> answer) {
                 self.refreshed(std::move(answer), review);
             });
        return true;
    }
    send<CleanupResult>(scoped({ "clean", "--safe" }, safe), Feed::deleting,
                        [review = std::move(review)](CleanupStore &self, Cleaned answer) {
                            self.safeCleaned(std::move(answer), review);
                        });
    return true;
}

bool CleanupStore::deleteLeftovers(std::vector<std::string> paths)
{
    return deleteList(std::move(paths), Kind::leftovers, "The list of leftovers to delete couldn’t be saved.");
}

bool CleanupStore::deleteCopies(std::vector<std::string> paths)
{
    return deleteList(std::move(paths), Kind::duplicates, "The list of copies to delete couldn’t be saved.");
}

bool CleanupStore::deleteItems(std::vector<std::string> paths, Kind kind)
{
    return deleteList(std::move(paths), kind, "The list of items to delete couldn’t be saved.");
}

bool CleanupStore::emptyTrash(std::vector<std::string> paths)
{
    // A selection that lost its items must not fall back to emptying everything.
    if (paths.empty() || !canStart())
        return false;
    claim(Kind::trash);
    // The Trash lies inside the home, so the scope shown measured what this frees.
    perform(withOperands({ "empty-trash", "--yes", "--progress" }, paths), std::nullopt, true);
    return true;
}

bool CleanupStore::emptyWholeTrash()
{
    if (!canStart())
        return false;
    claim(Kind::trash);
    // Without operands the command covers the whole Trash, which is why emptyTrash() refuses an
    // empty selection.
    perform({ "empty-trash", "--yes", "--progress" }, std::nullopt, true);
    return true;
}

bool CleanupStore::uninstall(std::vector<AppRemoval> apps)
{
    // A single app without paths refuses the whole batch before anything has been removed.
    const bool pathless =
        std::any_of(apps.begin(), apps.end(), [](const AppRemoval &app) { return app.paths.empty(); });
    if (apps.empty() || pathless || !canStart())
        return false;
    claim(Kind::apps);
    nextApp(UninstallRun { std::move(apps) });
    return true;
}

void CleanupStore::stop()
{
    // The run is not reset here: the cancelled request still answers, and that answer takes the
    // chain to end().
    if (!m_run)
        return;
    m_run->stopped = true;
    m_run->request.cancel();
}

void CleanupStore::dismissResult()
{
    // A running state must stay, since canStart() relies on it.
    if (!m_state.isRunning())
        setState(State::idle());
}

// ---- running one deletion ----------------------------------------------------------------------

void CleanupStore::claim(Kind kind)
{
    // The caller must have passed canStart() just before, as the outcome of this call is not
    // looked at.
    m_scan.jobs().tryStart(JobCenter::Job::Cleanup);
    setKind(kind);
    // The results and failures of the last uninstall stay readable through other kinds of deletion
    // and are cleared when a new uninstall begins.
    if (kind == Kind::apps) {
        m_lastUninstalls.clear();
        m_uninstallFailures.clear();
        emit uninstallsChanged();
    }
    setState(State::running());
    // Otherwise the last event of the previous deletion would show until the first new one
    // arrives.
    m_progress.setLatest(std::nullopt);
    m_run = std::make_shared<Run>();
}

// Adds the options in the order the engine needs them: { "clean", "--safe" } with the operand "/a"
// becomes clean --safe --progress, the scope's arguments, then -- /a. Without operands the "--" is
// left out, and a caller can put a list file directly after the command.
std::vector<std::string> CleanupStore::scoped(std::vector<std::string> args,
                                              const std::vector<std::string> &operands) const
{
    args.push_back("--progress");
    args = joined(std::move(args), m_scan.scope().arguments());
    return operands.empty() ? args : withOperands(std::move(args), operands);
}

EngineClient::ProgressHandler CleanupStore::progressFor(Feed feed)
{
    if (feed == Feed::none)
        return {};
    // The store may be destroyed while an event waits in the executor's queue, so the pointer is
    // tested when the posted task runs, not when it is posted.
    QPointer<CleanupStore> self(this);
    Executor *main = &m_main;
    // Runs on the client's side; each event is published on the main thread in the order it came.
    return [self, main, feed](const ProgressEvent &event) {
        // Feed::deleting lets through the deleting phase alone; Feed::all forwards whatever phase
        // the engine reports.
        if (feed == Feed::deleting && event.phase != ProgressEvent::Phase::Deleting)
            return;
        main->post([self, event] {
            if (self)
                self->m_progress.setLatest(event);
        });
    };
}

// Needs a run from claim(). An answer that arrives after the store is gone is dropped.
void CleanupStore::send(std::vector<std::string> args, Feed feed, Answered then)
{
    QPointer<CleanupStore> self(this);
    // Storing the new handle is what makes stop() reach this request and not the one before it.
    m_run->request = m_client.request(std::move(args), std::nullopt, progressFor(feed), m_main,
                                      [self, then = std::move(then)](EngineResult<Envelope> answer) {
                                          if (self)
                                              then(*self, std::move(answer));
                                      });
}

// The same as the overload above, with the payload decoded as T beside the envelope.
template<typename T> void CleanupStore::send(std::vector<std::string> args, Feed feed, Decoded<T> then)
{
    QPointer<CleanupStore> self(this);
    m_run->request = m_client.request<T>(std::move(args), std::nullopt, progressFor(feed), m_main,
                                         [self, then = std::move(then)](EngineResult<Answer<T>> answer) {
                                             if (self)
                                                 then(*self, std::move(answer));
                                         });
}

std::optional<CleanupResult> CleanupStore::resultOf(Answer<CleanupResult> answer)
{
    const EnvelopeStatus status = answer.envelope.status;
    // A cancelled answer is let through if it has a payload: what was deleted before the stop is a
    // real result. A failed or not-found answer gives none, even with a payload.
    if (status == EnvelopeStatus::Failed || status == EnvelopeStatus::NotFound || !answer.payload)
        return std::nullopt;
    return std::move(answer.payload.value());
}

// Publishes the outcome of a single decoded answer and tells the caller whether there was a
// result, which decides about the rescan.
bool CleanupStore::settle(Answer<CleanupResult> answer)
{
    // Copied because the answer is moved away on the next line and reportFailure() still needs its
    // status.
    const Envelope envelope = answer.envelope;
    auto result = resultOf(std::move(answer));
    if (result)
        setState(State::finished(std::move(*result)));
    else
        reportFailure(envelope);
    // Moving the value out above leaves the optional engaged, so this is still true after a
    // success.
    return result.has_value();
}

void CleanupStore::reportFailure(const Envelope &answer, const char *fallback)
{
    // A stop by the user is not an error, so the store goes back to showing nothing.
    if (answer.status == EnvelopeStatus::Cancelled)
        return setState(State::idle());
    setState(State::failed(EngineQuery::failureMessage(answer, fallback)));
}

// Call it after the final state is set, and once per claim(). The rescan is asked for when
// something on disk or in the exclusions may have changed.
void CleanupStore::end(bool rescan)
{
    m_run.reset();
    // Released before the scan is started, so the scan does not meet a cleanup that still holds
    // the job.
    m_scan.jobs().finish(JobCenter::Job::Cleanup);
    if (rescan)
        m_scan.scan();
}

bool CleanupStore::stopped() const
{
    // False without a run, so after end() an earlier stop no longer counts.
    return m_run && m_run->stopped;
}

std::optional<std::filesystem::path> CleanupStore::writeList(const std::vector<std::string> &paths,
                                                             std::string &error) const
{
    // Failing to write the list becomes a sentence in error and an empty return, so no exception
    // reaches the callers. An empty folder setting leaves the place to SelectionFile.
    try {
        return m_listFolder.empty() ? SelectionFile::write(paths) : SelectionFile::write(paths, m_listFolder);
    } catch (const std::exception &e) {
        error = EngineStore::message(e);
        return std::nullopt;
    }
}

// ---- the reviewed safe clean -------------------------------------------------------------------

void CleanupStore::sendExclusions(std::vector<std::vector<std::string>> commands, std::vector<std::string> clean,
                                  bool excluded)
{
    // Sends the commands one after another, each from the answer to the one before. With paths to
    // exclude, to include and to clean, the order is exclude, exclude --remove, clean, so the
    // clean never starts before the new exclusions are in force.
    if (commands.empty())
        return cleanReviewed(std::move(clean), excluded);
    if (stopped()) {
        setState(State::idle());
        // If the first command went through and the stop came before the second, excluded is true
        // and the rescan shows the change already made.
        return end(excluded);
    }
    auto args = std::move(commands.front());
    commands.erase(commands.begin());
    send(std::move(args), Feed::none,
         [commands = std::move(commands), clean = std::move(clean), excluded](CleanupStore &self,
                                                                              EngineResult<Envelope> answer) {
             if (!answer) {
                 self.setState(State::failed(EngineStore::message(answer.error())));
                 return self.end(excluded);
             }
             if (answer.value().status != EnvelopeStatus::Ok) {
                 self.reportFailure(answer.value());
                 return self.end(excluded);
             }
             // Reached only after an Ok answer, so at least one exclusion change now stands.
             self.sendExclusions(commands, clean, true);
         });
}

void CleanupStore::cleanReviewed(std::vector<std::string> clean, bool excluded)
{
    // A review that only changed exclusions ends idle, since there is no deletion result to show.
    if (clean.empty() || stopped()) {
        setState(State::idle());
        return end(excluded);
    }
    send<CleanupResult>(scoped({ "clean", "--safe" }, clean), Feed::deleting,
                        [excluded](CleanupStore &self, Cleaned answer) {
                            if (!answer) {
                                self.setState(State::failed(EngineStore::message(answer.error())));
                                return self.end(excluded);
                            }
                            const bool decoded = self.settle(std::move(answer.value()));
                            // Either change calls for a rescan: accepted exclusions even if the
                            // clean failed, or a clean that gave a result.
                            self.end(excluded || decoded);
                        });
}

// ---- findings ----------------------------------------------------------------------------------

void CleanupStore::safeCleaned(Cleaned answer, std::vector<std::string> review)
{
    // If the safe part gives no result, the review paths are left untouched.
    if (!answer) {
        setState(State::failed(EngineStore::message(answer.error())));
        return end(false);
    }
    const Envelope envelope = answer.value().envelope;
    auto result = resultOf(std::move(answer.value()));
    if (!result) {
        reportFailure(envelope);
        return end(false);
    }
    safeDecoded(envelope.status, std::move(result), std::move(review));
}

void CleanupStore::safeDecoded(EnvelopeStatus status, std::optional<CleanupResult> result,
                               std::vector<std::string> review)
{
    // A stopped safe clean leaves the other findings alone.
    if (status == EnvelopeStatus::Cancelled || review.empty())
        return finishFindings(std::move(result), std::nullopt, {});
    // The safe result travels along, so a failure in the review part cannot hide what was already
    // deleted.
    applyReviewPaths(std::move(review), std::move(result));
}

void CleanupStore::refreshed(EngineResult<Envelope> answer, std::vector<std::string> review)
{
    if (!answer) {
        setState(State::failed(EngineStore::message(answer.error())));
        return end(false);
    }
    if (answer.value().status != EnvelopeStatus::Ok) {
        // The paths are not applied against a list that could not be refreshed.
        reportFailure(answer.value(), kRefreshFailed);
        return end(false);
    }
    applyReviewPaths(std::move(review), std::nullopt);
}

void CleanupStore::applyReviewPaths(std::vector<std::string> review, std::optional<CleanupResult> safe)
{
    // Covers a stop that came after the previous answer was given but before this step. Nothing is
    // written then, and an earlier safe result is still shown.
    if (stopped())
        return finishFindings(std::move(safe), std::nullopt, {});
    std::string error;
    const auto list = writeList(review, error);
    if (!list)
        return finishFindings(std::move(safe), std::nullopt, error);
    // The list file must exist until the engine has answered, so its path goes into the callback
    // and applied() removes it.
    send<CleanupResult>(scoped({ "apply", list->string() }, {}), Feed::deleting,
                        [list = *list, safe = std::move(safe)](CleanupStore &self, Cleaned answer) {
                            self.applied(std::move(answer), list, safe);
                        });
}

void CleanupStore::applied(Cleaned answer, std::filesystem::path list, std::optional<CleanupResult> safe)
{
    // Removed before the answer is examined, so the file goes away on success, failure and
    // cancellation alike.
    SelectionFile::remove(list);
    if (!answer)
        return finishFindings(std::move(safe), std::nullopt, EngineStore::message(answer.error()));
    const Envelope envelope = answer.value().envelope;
    auto result = resultOf(std::move(answer.value()));
    // Cancelled without a payload is no failure; the outcome is then the safe result or, without
    // one, idle.
    if (result || envelope.status == EnvelopeStatus::Cancelled)
        return finishFindings(std::move(safe), std::move(result), {});
    finishFindings(std::move(safe), std::nullopt, EngineQuery::failureMessage(envelope, kCleanupFailed));
}

// Whatever the safe clean deleted stays in the outcome, with a failure of the later steps added to it.
void CleanupStore::finishFindings(std::optional<CleanupResult> safe, std::optional<CleanupResult> applied,
                                  std::string failure)
{
    const bool deleted = safe || applied;
    // Both results are merged into one. A single result is shown with the failure sentence
    // attached, and with no result the sentence alone decides between failed and idle. No sentence
    // is lost in the merge, because applied() passes an empty one whenever it has a result.
    if (safe && applied)
        setState(State::finished(safe->merging(*applied)));
    else if (safe || applied)
        setState(State::finished(safe ? std::move(*safe) : std::move(*applied), std::move(failure)));
    else
        setState(failure.empty() ? State::idle() : State::failed(std::move(failure)));
    // A rescan follows if either step gave a result, even when the other one failed.
    end(deleted);
}

// ---- list deletions and the Trash --------------------------------------------------------------

bool CleanupStore::deleteList(std::vector<std::string> paths, Kind kind, const char *listFailure)
{
    if (paths.empty() || !canStart())
        return false;
    std::string error;
    // Written before claim(), so a failure here holds no job and needs no end(). That is also why
    // the kind is set by hand below.
    const auto list = writeList(paths, error);
    if (!list) {
        setKind(kind);
        setState(State::failed(listFailure));
        return false;
    }
    claim(kind);
    // The path is passed twice: in the arguments for the engine to read, and on its own so that
    // perform() can remove the file afterwards.
    perform(scoped({ "apply", list->string() }, {}), *list, true);
    return true;
}

// One command, one result: used for list deletions and for the Trash. The list is empty for the
// Trash, which passes its paths as operands or none at all.
void CleanupStore::perform(std::vector<std::string> args, std::optional<std::filesystem::path> list, bool rescan)
{
    send<CleanupResult>(std::move(args), Feed::all, [list, rescan](CleanupStore &self, Cleaned answer) {
        const auto removeList = [list] {
            if (list)
                SelectionFile::remove(*list);
        };
        if (!answer) {
            self.setState(State::failed(EngineStore::message(answer.error())));
            removeList();
            return self.end(false);
        }
        const bool decoded = self.settle(std::move(answer.value()));
        removeList();
        // Without a decoded result there is no rescan, even if the caller asked for one.
        self.end(rescan && decoded);
    });
}

// ---- uninstalling ------------------------------------------------------------------------------

void CleanupStore::nextApp(UninstallRun run)
{
    // Ends the batch when the last app is done or a stop came between two apps; otherwise one
    // request is sent for one app.
    if (run.next == run.apps.size() || stopped())
        return finishUninstall(run);
    const AppRemoval &app = run.apps[run.next];
    // Built before run is moved into the callback, because app refers into it. The name comes
    // first after "--", followed by the app's paths.
    auto args = scoped({ "uninstall", "--yes" }, joined({ app.name }, app.paths));
    send<UninstallResult>(std::move(args), Feed::all,
                          [run = std::move(run)](CleanupStore &self, EngineResult<Answer<UninstallResult>> answer) {
                              self.appAnswered(run, std::move(answer));
                          });
}

void CleanupStore::appAnswered(UninstallRun run, EngineResult<Answer<UninstallResult>> answer)
{
    if (!answer) {
        // After a stop, a broken request ends the batch and is not recorded as a failure of this
        // app.
        if (stopped())
            return finishUninstall(run);
        return appFailed(std::move(run), EngineStore::message(answer.error()));
    }
    const Envelope &envelope = answer.value().envelope;
    if (envelope.status == EnvelopeStatus::Failed || envelope.status == EnvelopeStatus::NotFound)
        return appFailed(std::move(run), EngineQuery::failureMessage(envelope, kUninstallFailed));
    // Also taken for a cancelled answer with a payload, so that what was removed before the stop
    // is counted.
    if (auto &result = answer.value().payload)
        return appDecoded(std::move(run), envelope.status, std::move(result.value()));
    if (envelope.status == EnvelopeStatus::Cancelled)
        return finishUninstall(run);
    appFailed(std::move(run), EngineQuery::failureMessage(envelope, kUninstallFailed));
}

void CleanupStore::appDecoded(UninstallRun run, EnvelopeStatus status, UninstallResult result)
{
    const bool cancelled = status == EnvelopeStatus::Cancelled;
    // Read before result is moved into m_lastUninstalls.
    const bool removed = result.removedSomething();
    // The first answer starts the total and later ones are merged into it.
    run.total = run.total ? run.total->merging(result.cleanupResult()) : result.cleanupResult();
    run.removed = run.removed || removed;
    m_lastUninstalls.push_back(std::move(result));
    // The engine answered normally but nothing went, so the app is listed as failed. A cancelled
    // app is not, since the user stopped it.
    if (!removed && !cancelled)
        m_uninstallFailures.push_back({ run.apps[run.next].name, kNothingRemoved });
    emit uninstallsChanged();
    if (cancelled)
        return finishUninstall(run);
    ++run.next;
    nextApp(std::move(run));
}

// Records the failure and goes on: one app that cannot be removed does not hold up the rest.
void CleanupStore::appFailed(UninstallRun run, std::string message)
{
    m_uninstallFailures.push_back({ run.apps[run.next].name, std::move(message) });
    emit uninstallsChanged();
    ++run.next;
    nextApp(std::move(run));
}

void CleanupStore::finishUninstall(const UninstallRun &run)
{
    // If one of three apps was removed and two failed, the state is finished with the total and
    // the two failures stay in their own list. If none was removed, the first failure recorded
    // becomes the message.
    if (run.removed && run.total)
        setState(State::finished(*run.total));
    else
        setState(State::failed(m_uninstallFailures.empty() ? kNoAppsRemoved : m_uninstallFailures.front().message));
    // Nothing removed means that the last scan still holds, so no new one is started.
    end(run.removed);
}

// ---- publishing --------------------------------------------------------------------------------

void CleanupStore::setState(State state)
{
    // Setting an equal state sends no signal, so listeners are told about real changes only.
    if (state == m_state)
        return;
    m_state = std::move(state);
    emit stateChanged();
}

void CleanupStore::setKind(Kind kind)
{
    if (kind == m_kind)
        return;
    // Stored before the signal, so a slot that reads the kind gets the new one.
    m_kind = kind;
    emit kindChanged();
}

} // namespace sorvik

#include "moc_CleanupStore.cpp"
