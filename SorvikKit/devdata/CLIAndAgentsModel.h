#pragma once
// The state behind the CLI and Agents page: whether `sorvik` is linked into the user's command path, and
// for each AI coding agent the engine knows whether its skill and note are installed; and the changes
// of both. Every check and change is a run of the engine's `install` command through the app's one
// queue of such runs. One model per visit of the page; only the link choice is kept in the preferences.
// Main thread only.

#include "SorvikKit/devdata/AgentRow.h"
#include "SorvikKit/devdata/InstallProcess.h"
#include "SorvikKit/devdata/SkillGroup.h"
#include "SorvikKit/records/InstallResponse.h"

#include <QObject>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

class SettingsStore;

class CLIAndAgentsModel : public QObject
{
    Q_OBJECT
public:
    // The user's last choice of the link switch (a flag).
    static constexpr std::string_view kLinkPreferenceKey = "LinksSorvikCommand";
    // What to add to a shell profile that does not search ~/.local/bin.
    static constexpr std::string_view kPathLine = R"(export PATH="$HOME/.local/bin:$PATH")";

    static constexpr const char *kCouldNotRun = "Disk Sorvik couldn't run its command-line tool.";
    static constexpr const char *kCouldNotRead = "Disk Sorvik couldn't read the command-line tool's answer.";
    static constexpr const char *kTookTooLong = "Disk Sorvik's command-line tool didn't answer in time.";

    // appPath: the running program; a copy in a place that does not last cannot be linked.
    CLIAndAgentsModel(InstallProcess::Run run, SettingsStore &defaults, std::string appPath, QObject *parent = nullptr);
    ~CLIAndAgentsModel() override;

    const std::optional<CLIInfo> &cli() const { return m_cli; }
    const std::vector<AgentRow> &agents() const { return m_agents; }
    bool busy() const { return m_busy; }
    const std::optional<std::string> &lastError() const { return m_lastError; }
    bool hasLoaded() const { return m_hasLoaded; }
    const std::string &appPath() const { return m_appPath; }

    bool isLinked() const;
    // The engine answered with a `sorvik` command that was there already (the package's /usr/bin/sorvik),
    // not with the link it makes in ~/.local/bin: there is nothing to link or unlink.
    bool isAlreadyACommand() const;
    bool needsPathLine() const;
    bool canLink() const { return canLinkFrom(m_appPath); }
    std::vector<SkillGroup> groups() const { return SkillGroup::groups(m_agents); }

    // Reads the link and the agents; skipped while a check or change runs.
    void load();
    // Links or unlinks, then checks again; dropped while busy. The choice is kept once the change ran.
    void setLinked(bool on);
    // Installs the skill for the group's present agents, or removes it for all of them; then checks.
    void setSkill(const SkillGroup &group, bool on);

    // A program that runs from a temporary mount (an AppImage's) or from removable media would leave a
    // dangling link behind.
    static bool canLinkFrom(std::string_view appPath);
    // The launch-time refresh: links again only when the user's stored choice is on and this copy can be
    // linked; the choice is read when the run's turn comes. done runs in every case, the outcome unread.
    static void relinkIfWanted(std::string appPath, SettingsStore &defaults, const InstallProcess::Run &run,
                               std::function<void()> done = {});

signals:
    void changed();

private:
    // A run's answer and the sentence for what went wrong, if anything.
    struct Outcome
    {
        std::optional<InstallResponse> response;
        std::optional<std::string> error;
    };
    using Then = std::function<void(CLIAndAgentsModel &, Outcome)>;

    static Outcome outcomeOf(const InstallProcess::Result &result);
    void perform(std::vector<std::string> arguments, std::function<void(const InstallProcess::Result &)> ran,
                 Then then);
    void check(std::function<void(CLIAndAgentsModel &, std::optional<std::string>)> then);
    std::optional<std::string> apply(const Outcome &outcome);
    void runAction(std::vector<std::string> arguments, std::function<void(const InstallProcess::Result &)> ran = {});
    void changeChecked(bool linkChange, std::optional<std::string> changeError, std::optional<std::string> checkError);
    void setBusy(bool busy);

    InstallProcess::Run m_run;
    SettingsStore &m_defaults;
    std::string m_appPath;

    std::optional<CLIInfo> m_cli;
    std::vector<AgentRow> m_agents;
    bool m_busy = false;
    std::optional<std::string> m_lastError;
    bool m_hasLoaded = false;
};

} // namespace sorvik
