/*
 * Runs the engine's install command and keeps the state its answers describe. A load is one check;
 * a change is a run followed by a check, and the busy flag is held across both so that no second
 * operation starts between them. Answers pass through outcomeOf, which turns them into a response,
 * an error sentence or both, and apply copies the response into the model. Callbacks hold a
 * guarded pointer, so a run may outlast the model that asked for it.
 */
#include "SorvikKit/devdata/CLIAndAgentsModel.h"

#include "shared/settings/SettingsStore.h"

#include <QPointer>

#include <algorithm>

namespace sorvik {
namespace {

// Matched as prefixes. "/media/" ends in a slash so that "/media/usb/app" matches but
// "/mediafiles/app" does not; "/tmp/.mount_" has none because the rest of the folder's name
// follows directly.
constexpr std::string_view kPassingPlaces[] = { "/tmp/.mount_", "/media/", "/run/media/" };

// A missing value, or one of another type than bool, counts as off.
bool storedChoiceIsOn(const SettingsStore &defaults)
{
    const auto value = defaults.value(CLIAndAgentsModel::kLinkPreferenceKey);
    const bool *flag = value ? std::get_if<bool>(&*value) : nullptr;
    return flag && *flag;
}

// Also true for a timeout or an overlong answer: the command was started then and may have made
// its change, although its result is unknown.
bool reachedTheEngine(const InstallProcess::Result &result)
{
    using Outcome = InstallProcess::Result::Outcome;
    return result.outcome != Outcome::notRun && result.outcome != Outcome::skipped;
}

} // namespace

CLIAndAgentsModel::CLIAndAgentsModel(InstallProcess::Run run, SettingsStore &defaults, std::string appPath,
                                     QObject *parent)
    : QObject(parent)
    , m_run(std::move(run))
    , m_defaults(defaults)
    , m_appPath(std::move(appPath))
{ }

CLIAndAgentsModel::~CLIAndAgentsModel() = default;

bool CLIAndAgentsModel::isLinked() const
{
    return m_cli && m_cli->status == LinkStatus::installed;
}

bool CLIAndAgentsModel::isAlreadyACommand() const
{
    // A link without a path is not counted as an existing command.
    return isLinked() && m_cli->path && !m_cli->path->display.ends_with("/.local/bin/sorvik");
}

bool CLIAndAgentsModel::needsPathLine() const
{
    return isLinked() && !m_cli->onPath;
}

bool CLIAndAgentsModel::canLinkFrom(std::string_view appPath)
{
    return std::none_of(std::begin(kPassingPlaces), std::end(kPassingPlaces),
                        [&](std::string_view place) { return appPath.starts_with(place); });
}

// The settings are captured by reference and read when the arguments are asked for, so they must
// outlive the queued run; the path is moved into the closure.
void CLIAndAgentsModel::relinkIfWanted(std::string appPath, SettingsStore &defaults, const InstallProcess::Run &run,
                                       std::function<void()> done)
{
    // Asked when the run's turn comes: a change the user made meanwhile is not undone.
    auto arguments = [appPath = std::move(appPath), &defaults]() -> std::optional<std::vector<std::string>> {
        if (!storedChoiceIsOn(defaults) || !canLinkFrom(appPath))
            return std::nullopt;
        return std::vector<std::string> { "--cli" };
    };
    run(std::move(arguments), [done = std::move(done)](InstallProcess::Result) {
        if (done)
            done();
    });
}

// ---- runs ----------------------------------------------------------------------------------------

CLIAndAgentsModel::Outcome CLIAndAgentsModel::outcomeOf(const InstallProcess::Result &result)
{
    using Kind = InstallProcess::Result::Outcome;
    switch (result.outcome) {
    case Kind::notRun:
    case Kind::skipped:
        return { std::nullopt, kCouldNotRun };
    case Kind::timedOut:
        return { std::nullopt, kTookTooLong };
    case Kind::tooLong:
        return { std::nullopt, kCouldNotRead };
    case Kind::answered:
        break;
    }
    try {
        auto response = json::decodeText<InstallResponse>(result.output);
        std::optional<std::string> error;
        // Errors do not discard the response: an answer can carry results and errors together, and
        // both are passed on. The first error alone becomes the message.
        if (response.errors && !response.errors->empty())
            error = response.errors->front().message;
        return { std::move(response), std::move(error) };
    } catch (const json::DecodeError &) {
        return { std::nullopt, kCouldNotRead };
    }
}

// The first callback, ran, needs no model and runs for every result; then is called while the
// model still exists, with the decoded outcome. Code passed as ran must therefore not capture the
// model.
void CLIAndAgentsModel::perform(std::vector<std::string> arguments,
                                std::function<void(const InstallProcess::Result &)> ran, Then then)
{
    QPointer<CLIAndAgentsModel> self(this);
    m_run(InstallProcess::fixed(std::move(arguments)),
          [self, ran = std::move(ran), then = std::move(then)](InstallProcess::Result result) {
              // What a change leaves behind holds even when the page has gone.
              if (ran)
                  ran(result);
              if (self)
                  then(*self, outcomeOf(result));
          });
}

std::optional<std::string> CLIAndAgentsModel::apply(const Outcome &outcome)
{
    if (outcome.response && outcome.response->results) {
        const auto &results = *outcome.response->results;
        // Parts absent from the answer keep their earlier values, so a failed check leaves the
        // last known link and agents in place. A present but empty agent list does clear the rows.
        if (results.cli)
            m_cli = results.cli;
        if (results.agents) {
            m_agents.clear();
            for (const AgentInfo &info : *results.agents)
                m_agents.push_back(AgentRow::from(info));
        }
    }
    m_hasLoaded = true;
    return outcome.error;
}

void CLIAndAgentsModel::check(std::function<void(CLIAndAgentsModel &, std::optional<std::string>)> then)
{
    perform({ "--check" }, {},
            [then = std::move(then)](CLIAndAgentsModel &model, Outcome outcome) { then(model, model.apply(outcome)); });
}

void CLIAndAgentsModel::setBusy(bool busy)
{
    m_busy = busy;
    // Starting clears the previous error; finishing leaves it alone, so an error set just before
    // setBusy(false) is there when changed is emitted.
    if (busy)
        m_lastError.reset();
    emit changed();
}

// ---- operations ----------------------------------------------------------------------------------

void CLIAndAgentsModel::load()
{
    if (m_busy)
        return;
    setBusy(true);
    check([](CLIAndAgentsModel &model, std::optional<std::string> error) {
        // Stored before the busy flag falls, so listeners get the error and the end of the load in
        // one signal.
        model.m_lastError = std::move(error);
        model.m_hasLoaded = true;
        model.setBusy(false);
    });
}

void CLIAndAgentsModel::runAction(std::vector<std::string> arguments,
                                  std::function<void(const InstallProcess::Result &)> ran)
{
    if (m_busy)
        return;
    setBusy(true);
    // Has to be worked out before the arguments are moved into perform.
    const bool linkChange = std::find(arguments.begin(), arguments.end(), "--cli") != arguments.end();
    perform(std::move(arguments), std::move(ran), [linkChange](CLIAndAgentsModel &model, Outcome change) {
        // The change's own answer is not shown: the check after it tells the state as it now is.
        model.check(
            [linkChange, changeError = change.error](CLIAndAgentsModel &model, std::optional<std::string> checkError) {
                model.changeChecked(linkChange, changeError, std::move(checkError));
            });
    });
}

// Ends what runAction began. The change's error takes precedence over the check's, except where
// the link state explains it: if linking fails and the check finds a conflict, the change's
// sentence is dropped and the check's error, if any, is shown.
void CLIAndAgentsModel::changeChecked(bool linkChange, std::optional<std::string> changeError,
                                      std::optional<std::string> checkError)
{
    // A link left alone because something else is there is explained by the link's state itself.
    const bool explained =
        linkChange && m_cli && (m_cli->status == LinkStatus::conflict || m_cli->status == LinkStatus::installedOther);
    m_lastError = explained || !changeError ? std::move(checkError) : std::move(changeError);
    m_busy = false;
    emit changed();
}

void CLIAndAgentsModel::setLinked(bool on)
{
    if (m_busy)
        return;
    std::vector<std::string> arguments { "--cli" };
    if (!on)
        arguments.push_back("--remove");
    // The callback captures the settings and not the model, because it also runs after the model
    // is gone; the settings must outlive the run.
    SettingsStore *defaults = &m_defaults;
    runAction(std::move(arguments), [defaults, on](const InstallProcess::Result &result) {
        if (reachedTheEngine(result))
            defaults->set(kLinkPreferenceKey, PropertyValue(on));
    });
}

void CLIAndAgentsModel::setSkill(const SkillGroup &group, bool on)
{
    std::vector<std::string> arguments;
    if (!on)
        arguments.push_back("--remove");
    // Installing names the present agents, removing names every agent of the group, so leftovers
    // of an agent no longer present are removed too.
    for (const AgentRow &agent : on ? group.presentAgents() : group.agents) {
        arguments.push_back("--agent");
        arguments.push_back(agent.name);
    }
    // Installing for a group without a present agent leaves no arguments, and no run is started.
    if (on && arguments.empty())
        return;
    runAction(std::move(arguments));
}

} // namespace sorvik

#include "moc_CLIAndAgentsModel.cpp"
