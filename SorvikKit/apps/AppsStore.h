#pragma once
// Everything the Apps page knows about apps: the installed apps of the current scan, the data the selected
// app keeps, the apps checked for uninstalling with the details the uninstall sheet needs, and the
// leftovers of apps that are gone with the groups checked for deletion. The only part of the page that
// asks the engine; deletions go to the cleanup store. Each kind of load keeps its own generation, and
// only the latest load of a kind is applied. Main thread only.

#include "SorvikKit/channel/EngineClient.h"
#include "SorvikKit/records/DeletedAppLeftovers.h"
#include "SorvikKit/records/InstalledApp.h"
#include "SorvikKit/records/ScanReport.h"
#include "SorvikKit/records/ScanScope.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sorvik {

class CleanupStore;

class AppsStore : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void()>;
    using Group = DeletedAppLeftovers::Group;

    static constexpr EngineClient::Duration kTimeout { 10'000 };

    AppsStore(EngineClient &client, CleanupStore &cleanup, Executor &mainThread, QObject *parent = nullptr);
    ~AppsStore() override;

    const std::vector<InstalledApp> &apps() const { return m_apps; }
    // Whether apps holds an engine answer (possibly empty) rather than nothing asked yet.
    bool hasListed() const { return m_listed; }
    const std::optional<std::string> &selected() const { return m_selected; }
    const std::set<std::string> &checked() const { return m_checked; }
    const std::optional<AppDetails> &details() const { return m_details; }
    const std::vector<AppDetails> &uninstallDetails() const { return m_uninstallDetails; }
    bool needsDriveScan() const { return m_needsDriveScan; }
    const std::optional<std::string> &failure() const { return m_failure; }
    const std::optional<std::string> &detailsFailure() const { return m_detailsFailure; }
    const std::optional<DeletedAppLeftovers> &leftovers() const { return m_leftovers; }
    const std::optional<std::string> &leftoversFailure() const { return m_leftoversFailure; }
    const std::set<std::string> &checkedLeftovers() const { return m_checkedLeftovers; }
    CleanupStore &cleanup() { return m_cleanup; }

    // Whether the package manager's apps are listed too; read by the next load, not kept.
    bool showsSystemApps() const { return m_showsSystemApps; }
    void setShowsSystemApps(bool shows);

    // The listed app with this id (its path text), or null.
    const InstalledApp *app(const std::string &id) const;
    // How the engine is told which app: its path, or for a path that is not exact its bundle id, else
    // its name.
    static std::string target(const InstalledApp &app) { return app.engineTarget(); }
    // Whether the app may be checked and uninstalled: not the package manager's, and with an exact path
    // (a lossy path names another file than the one shown).
    static bool canUninstall(const InstalledApp &app) { return !app.system && !app.path.lossy; }
    // A group the user may tick: it has at least one item to delete.
    static bool isDeletable(const Group &group) { return !group.offeredItems().empty(); }

    // Reloads the list for the scan; without a report the list is emptied and nothing is asked. Cancelling
    // the returned request drops its answer (the caller went away), leaving what is shown. done runs once
    // the answer was handled.
    RequestHandle load(const std::optional<ScanReport> &report, const ScanScope &scope, Done done = {});
    // Changes the selection and loads the app's details.
    void select(std::optional<std::string> id);
    void loadDetails(const InstalledApp &app, Done done = {});
    void toggle(const std::string &id);
    void clearChecked();
    // Details of the listed apps among ids that can be uninstalled, asked one after the other; published
    // only when all of them arrived.
    void loadUninstallDetails(const std::vector<std::string> &ids, Done done = {});
    RequestHandle loadLeftovers(Done done = {});
    void toggleLeftover(const std::string &bundleId);
    // The checked groups, in list order, and the bytes of their deletable items.
    std::vector<Group> checkedLeftoverGroups() const;
    std::uint64_t checkedLeftoverBytes() const;
    // Hands the deletable items of exactly these groups (what the confirmation showed) to the cleanup
    // store; the ticks clear once the deletion started. Returns whether it started.
    bool deleteLeftovers(const std::vector<Group> &groups);

signals:
    // apps, needsDriveScan, failure
    void appsChanged();
    void selectionChanged();
    // details, uninstallDetails, detailsFailure
    void detailsChanged();
    void checkedChanged();
    // leftovers, leftoversFailure
    void leftoversChanged();
    void checkedLeftoversChanged();
    void showsSystemAppsChanged();

private:
    template<typename T> using Answered = std::function<void(AppsStore &, EngineResult<Answer<T>>)>;
    struct UninstallRun;

    // Asks with the store's scope arguments; then runs on the main thread while the store exists, unless
    // the caller cancelled the request.
    template<typename T> RequestHandle ask(std::vector<std::string> args, Answered<T> then);
    std::vector<std::string> scoped(std::vector<std::string> args) const;

    void appsAnswered(std::int64_t generation, EngineResult<Answer<std::vector<InstalledApp>>> answer);
    void appsDecoded(std::vector<InstalledApp> apps);
    void clearApps();
    bool detailsAreCurrent(std::int64_t generation, const std::string &id) const;
    void detailsFailed(std::int64_t generation, const std::string &id, std::string message);
    void setDetails(AppDetails details);
    void nextUninstallDetails(UninstallRun run);
    void uninstallAnswered(UninstallRun run, EngineResult<AppDetails> details);
    void leftoversRefused(std::int64_t generation, std::string message);
    void leftoversAnswered(std::int64_t generation, EngineResult<DeletedAppLeftovers> leftovers);

    void setChecked(std::set<std::string> checked);
    void setCheckedLeftovers(std::set<std::string> checked);
    void setDetailsFailure(std::optional<std::string> failure);

    EngineClient &m_client;
    CleanupStore &m_cleanup;
    Executor &m_main;

    std::vector<InstalledApp> m_apps;
    bool m_listed = false;
    std::optional<std::string> m_selected;
    std::set<std::string> m_checked;
    std::optional<AppDetails> m_details;
    std::vector<AppDetails> m_uninstallDetails;
    bool m_needsDriveScan = false;
    std::optional<std::string> m_failure;
    std::optional<std::string> m_detailsFailure;
    bool m_showsSystemApps = false;
    std::optional<DeletedAppLeftovers> m_leftovers;
    std::optional<std::string> m_leftoversFailure;
    std::set<std::string> m_checkedLeftovers;

    std::vector<std::string> m_scopeArguments;
    std::int64_t m_loadGeneration = 0;
    std::int64_t m_detailsGeneration = 0;
    std::int64_t m_uninstallGeneration = 0;
    std::int64_t m_leftoversGeneration = 0;
};

} // namespace sorvik
