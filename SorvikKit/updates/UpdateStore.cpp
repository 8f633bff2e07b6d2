/*
 * Turns the engine's answers into one UpdateState and emits changed() when a published value
 * differs. At start-up the remembered record is applied before checkIfDue decides; that and
 * checkNow both go through check(), whose answer ends in an offer, an up-to-date state or
 * checkFailed. An install starts from an offer, takes the update job and passes its answer through
 * installAnswered, installFinished and installDecoded. Each outcome they handle gives the job
 * back, except a ready update, which keeps it while the app quits.
 */
#include "SorvikKit/updates/UpdateStore.h"

#include "SorvikKit/channel/EngineCommands.h"
#include "SorvikKit/channel/EngineStore.h"
#include "SorvikKit/channel/JobCenter.h"
#include "SorvikKit/channel/SorvikKit.h"

#include <QPointer>

#include <limits>

namespace sorvik {
namespace {

using State = UpdateState;

// Folds over the listed alternatives: true when the state holds one of them.
template<typename... Kinds> bool is(const UpdateState &state)
{
    return (std::holds_alternative<Kinds>(state.value) || ...);
}

SystemTime dateOf(std::uint64_t ms)
{
    return json::dateFromUnixMs(static_cast<double>(ms));
}

// An unknown count becomes 0, and one above the signed maximum is capped there so that the cast
// cannot turn it negative.
std::int64_t signedBytes(const std::optional<std::uint64_t> &bytes)
{
    constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    return static_cast<std::int64_t>(std::min(bytes.value_or(0), largest));
}

void finish(const UpdateStore::Done &done)
{
    if (done)
        done();
}

} // namespace

// The client, job centre, settings, clock and executor are kept as references, so they must
// outlive the store. The automatic choice is read once here; later changes have to come through
// setAutomaticChecks.
UpdateStore::UpdateStore(EngineClient &client, JobCenter &jobs, SettingsStore &settings, int appPid,
                         std::function<void()> terminate, const Clock &clock, Executor &mainThread, QObject *parent)
    : QObject(parent)
    , m_client(client)
    , m_jobs(jobs)
    , m_settings(settings)
    , m_appPid(appPid)
    , m_terminate(std::move(terminate))
    , m_clock(clock)
    , m_main(mainThread)
    , m_automaticChecks(settings.boolean(kAutomaticKey))
{ }

void UpdateStore::setAutomaticChecks(bool on)
{
    // Written even when the value in memory is the same, so the settings hold an explicit choice.
    m_settings.set(kAutomaticKey, on);
    if (m_automaticChecks == on)
        return;
    m_automaticChecks = on;
    emit changed();
}

UpdateStore::Failure UpdateStore::failure(const Envelope &answer, const std::string &fallback)
{
    if (answer.errors.empty())
        return { fallback, Failure::Kind::plain };
    // Only the first error decides. Its kind matters to installs: blocked and busy keep the offer
    // on show, while plain ends in the failed state.
    const EngineErrorEntry &error = answer.errors.front();
    if (error.code == EngineCommands::kUpdateUnreachable)
        return { "Couldn\u2019t reach " + std::string(SorvikKit::kSiteHost), Failure::Kind::plain };
    if (error.code == EngineCommands::kUpdateUnsignedBuild)
        return { "Updates are off in this build.", Failure::Kind::plain };
    if (error.code == EngineCommands::kUpdateNotWritable || error.code == EngineCommands::kUpdateNotPermitted)
        return { error.message, Failure::Kind::blocked };
    if (error.code == EngineCommands::kBusy)
        return { error.message, Failure::Kind::busy };
    return { error.message, Failure::Kind::plain };
}

// ---- start-up -----------------------------------------------------------------------------------

void UpdateStore::load(Done done)
{
    // The pointer turns null when the store is destroyed, so a late answer is dropped; done is not
    // called then.
    QPointer<UpdateStore> self(this);
    m_client.request<UpdateVersionInfo>(
        { "version" }, kVersionTimeout, {}, m_main, [self, done](EngineResult<Answer<UpdateVersionInfo>> answer) {
            if (!self)
                return;
            // An answer that cannot be used is no record: the automatic
            // check still runs.
            if (answer && answer.value().envelope.status == EnvelopeStatus::Ok && answer.value().payload)
                self->apply(answer.value().payload.value());
            // Comes after apply, which may have filled in the time of the last check that decides
            // whether one is due.
            self->checkIfDue(self->m_clock.now());
            finish(done);
        });
}

void UpdateStore::apply(const UpdateVersionInfo &record)
{
    // Only an idle store takes the remembered result, so a check started while the version request
    // was running is not overwritten.
    if (is<State::Idle>(m_state) && record.latestKnown) {
        m_lastChecked = record.latestKnown->checkedAt();
        if (auto offer = record.rememberedOffer())
            setState({ State::Available { std::move(*offer) } });
        else
            setState({ State::UpToDate { record.latestKnown->checkedAt() } });
    }
    if (!record.lastUpdate)
        return;
    const auto note = record.lastUpdate->failureNote();
    // The attempt's time serves as its identity: the same failure read at the next start matches
    // the stored text and stays quiet.
    const std::string seen = std::to_string(record.lastUpdate->atMs);
    // Each failed attempt is told once.
    if (!note || m_settings.string(kLastSeenFailureKey) == seen)
        return;
    setNote(note);
    m_settings.set(kLastSeenFailureKey, seen);
}

// ---- checks -------------------------------------------------------------------------------------

void UpdateStore::checkIfDue(SystemTime now)
{
    // An offer, a running check and an install under way are not in this list, so the tick cannot
    // disturb them.
    if (!m_automaticChecks || !is<State::UpToDate, State::Failed, State::Idle>(m_state))
        return;
    // A last check in the future (the clock went back) is not due.
    if (m_lastChecked && now - *m_lastChecked <= kCheckInterval)
        return;
    check(true);
}

void UpdateStore::checkNow()
{
    if (is<State::UpToDate, State::Available, State::Failed, State::Idle>(m_state))
        check(false);
}

void UpdateStore::check(bool silent)
{
    // Only the user's check lifts a blocked install; a silent one leaves the note and the block in
    // place.
    if (!silent) {
        setNote(std::nullopt);
        setInstallBlocked(std::nullopt);
    }
    // Copied before the checking state replaces it, so that a silent check that fails can put it
    // back.
    const UpdateState previous = m_state;
    setState({ State::Checking {} });
    QPointer<UpdateStore> self(this);
    m_task = m_client.request<UpdateInfo>({ "update", "--check" }, kCheckTimeout, {}, m_main,
                                          [self, silent, previous](EngineResult<Answer<UpdateInfo>> answer) {
                                              if (self)
                                                  self->checkAnswered(silent, previous, std::move(answer));
                                          });
}

void UpdateStore::checkAnswered(bool silent, const UpdateState &previous, EngineResult<Answer<UpdateInfo>> answer)
{
    // A check can fail at three levels, each ending in checkFailed: no answer, an answer whose
    // status is not Ok, and a payload that cannot be decoded.
    if (!answer)
        return checkFailed(silent, previous, EngineStore::message(answer.error()));
    if (answer.value().envelope.status != EnvelopeStatus::Ok)
        return checkFailed(silent, previous, failure(answer.value().envelope, "The update check failed.").text);
    checkDecoded(silent, previous, std::move(answer.value().payload));
}

void UpdateStore::checkDecoded(bool silent, const UpdateState &previous, EngineResult<UpdateInfo> info)
{
    if (!info)
        return checkFailed(silent, previous, EngineStore::message(info.error()));
    m_task = {};
    const UpdateInfo &found = info.value();
    if (m_server != found.server) {
        m_server = found.server;
        emit changed();
    }
    // Set only by a check that succeeded. After a failed one the old time stands, so an overdue
    // automatic check is tried again at the next tick.
    m_lastChecked = found.checkedAt();
    if (found.available)
        setState({ State::Available { found } });
    else
        setState({ State::UpToDate { found.checkedAt() } });
}

void UpdateStore::checkFailed(bool silent, const UpdateState &previous, const std::string &text)
{
    m_task = {};
    // An automatic check never shows an error: it leaves things as they were.
    setState(silent ? previous : UpdateState { State::Failed { text } });
}

// ---- installs -----------------------------------------------------------------------------------

void UpdateStore::install()
{
    const auto *available = std::get_if<State::Available>(&m_state.value);
    // A recorded block stops the install even though the offer is still shown.
    if (!available || m_installBlocked)
        return;
    // From here on the job is held, so every ending that leaves the app running has to call
    // finish, or later updates would be refused.
    if (!m_jobs.tryStart(JobCenter::Job::Update)) {
        setNote(std::string(kFinishRunningTask));
        return;
    }
    // A copy is needed: the setState below replaces the offer that available points into, and the
    // answer handlers may have to restore it.
    const UpdateInfo info = available->info;
    setNote(std::nullopt);
    setState({ State::Downloading { 0, 0 } });
    QPointer<UpdateStore> self(this);
    Executor *main = &m_main;
    auto progress = [self, main](const ProgressEvent &event) {
        // Posted to the main thread, so the store is tested and touched there only, after any wait
        // in the queue.
        main->post([self, event] {
            if (self)
                self->applyProgress(event);
        });
    };
    // Unlike a check, the install is given no timeout; cancelInstall is the way to stop it.
    m_task = m_client.request<InstallAnswer>(
        { "update", "--yes", "--wait-for", std::to_string(m_appPid), "--progress" }, std::nullopt, std::move(progress),
        m_main, [self, info](EngineResult<Answer<InstallAnswer>> answer) {
            if (self)
                self->installAnswered(info, std::move(answer));
        });
}

void UpdateStore::installAnswered(const UpdateInfo &info, EngineResult<Answer<InstallAnswer>> answer)
{
    if (!answer) {
        m_task = {};
        setState({ State::Failed { EngineStore::message(answer.error()) } });
        return m_jobs.finish(JobCenter::Job::Update);
    }
    installFinished(info, std::move(answer.value()));
}

void UpdateStore::installFinished(const UpdateInfo &info, Answer<InstallAnswer> answer)
{
    const Envelope &envelope = answer.envelope;
    // A cancelled install is no failure: the offer returns and can be installed again.
    if (envelope.status == EnvelopeStatus::Cancelled) {
        m_task = {};
        setState({ State::Available { info } });
        return m_jobs.finish(JobCenter::Job::Update);
    }
    if (envelope.status != EnvelopeStatus::Ok) {
        m_task = {};
        const Failure refused = failure(envelope, "The update failed.");
        if (refused.kind == Failure::Kind::blocked)
            setInstallBlocked(refused.text);
        if (refused.kind == Failure::Kind::busy)
            setNote(std::string(kFinishRunningTask));
        // Blocked and busy go back to the offer, explained by the block reason or the note set
        // above; anything else shows its text as a failure.
        setState(refused.kind == Failure::Kind::plain ? UpdateState { State::Failed { refused.text } }
                                                      : UpdateState { State::Available { info } });
        return m_jobs.finish(JobCenter::Job::Update);
    }
    installDecoded(info, std::move(answer.payload));
}

void UpdateStore::installDecoded(const UpdateInfo &info, EngineResult<InstallAnswer> decoded)
{
    m_task = {};
    if (!decoded) {
        setState({ State::Failed { EngineStore::message(decoded.error()) } });
        return m_jobs.finish(JobCenter::Job::Update);
    }
    // A successful answer that is not ready means there was nothing to restart into, so it is
    // shown as up to date as of the time it carries.
    if (!decoded.value().ready) {
        setState({ State::UpToDate { dateOf(decoded.value().checkedAtMs) } });
        return m_jobs.finish(JobCenter::Job::Update);
    }
    // The update job stays taken: the app quits, and the engine waits for it to be gone.
    setState({ State::ReadyToRestart { decoded.value().version.value_or(info.latest) } });
    if (m_terminate)
        m_terminate();
}

void UpdateStore::applyProgress(const ProgressEvent &event)
{
    // Drops events that arrive after the install has settled. It also keeps the state from
    // stepping back: once verifying, a late download event changes nothing.
    if (!is<State::Downloading>(m_state))
        return;
    if (event.phase == ProgressEvent::Phase::Verifying)
        return setState({ State::Verifying {} });
    if (event.phase == ProgressEvent::Phase::Downloading)
        setState({ State::Downloading { signedBytes(event.bytesDone), signedBytes(event.bytesTotal) } });
}

void UpdateStore::cancelInstall()
{
    // The state is left alone here and changes when the answer arrives, with Cancelled handled in
    // installFinished. A running check also uses m_task but is not cancelled by this.
    if (is<State::Downloading, State::Verifying>(m_state))
        m_task.cancel();
}

// ---- publishing ---------------------------------------------------------------------------------

void UpdateStore::setState(UpdateState state)
{
    // Equal states are not announced, so repeated progress events with the same byte counts cause
    // no redraw signals.
    if (m_state == state)
        return;
    m_state = std::move(state);
    emit changed();
}

void UpdateStore::setNote(std::optional<std::string> note)
{
    if (m_note == note)
        return;
    m_note = std::move(note);
    emit changed();
}

void UpdateStore::setInstallBlocked(std::optional<std::string> reason)
{
    if (m_installBlocked == reason)
        return;
    m_installBlocked = std::move(reason);
    emit changed();
}

} // namespace sorvik

#include "moc_UpdateStore.cpp"
