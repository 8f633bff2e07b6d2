#pragma once
// The one road by which the app deletes anything: the reviewed safe clean, the findings of the developer
// and AI-agent pages, selected files and search results, duplicate copies, app leftovers, uninstalls and
// the Trash. Runs one deletion at a time through the engine under the job centre, keeps the engine's
// progress, publishes exactly one outcome, and rescans the scope after a run that deleted something.
// Main thread only.

#include "SorvikKit/channel/EngineClient.h"
#include "SorvikKit/cleaning/CleanupState.h"
#include "SorvikKit/overview/ScanProgress.h"
#include "SorvikKit/records/UninstallResult.h"

#include <QObject>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sorvik {

class ScanStore;

class CleanupStore : public QObject
{
    Q_OBJECT
public:
    using State = CleanupState;

    // Whose deletion the state belongs to; each page shows the store's state only for its own kind.
    enum class Kind { safe, duplicates, developer, aiAgents, apps, large, trash, leftovers, search };

    // One app to uninstall: the engine's target for it, then its own path and the leftovers to remove.
    struct AppRemoval
    {
        std::string name;
        std::vector<std::string> paths;
        bool operator==(const AppRemoval &) const = default;
    };

    // An app of the last uninstall run that was not removed, with the sentence saying why.
    struct AppFailure
    {
        std::string name;
        std::string message;
        bool operator==(const AppFailure &) const = default;
    };

    // listFolder: where the lists handed to `apply` are written; empty means the user's private
    // temporary folder.
    CleanupStore(EngineClient &client, ScanStore &scan, Executor &mainThread, std::filesystem::path listFolder = {},
                 QObject *parent = nullptr);
    ~CleanupStore() override;

    const State &state() const { return m_state; }
    Kind kind() const { return m_kind; }
    bool isRunning() const { return m_state.isRunning(); }
    // Whether a deletion would be admitted now: none runs and no other long job holds the job centre.
    bool canStart() const;
    // The last uninstall run: each app's result whose answer decoded, and each app not removed.
    const std::vector<UninstallResult> &lastUninstalls() const { return m_lastUninstalls; }
    const std::vector<AppFailure> &uninstallFailures() const { return m_uninstallFailures; }
    // The running deletion's latest progress event; kept after the end until the next one starts.
    ScanProgress &progress() { return m_progress; }

    // Each entry point returns whether the deletion started. Nothing changes when it is refused: for
    // empty arguments, while a deletion runs, or while another long job holds the job centre. The paths
    // are deleted exactly as given; callers hand over the selection they showed the user.

    // The reviewed safe clean: exclusions first (`exclude`, `exclude --remove`), then `clean --safe`.
    bool applyReview(std::vector<std::string> clean, std::vector<std::string> exclude,
                     std::vector<std::string> include);
    // Safe findings through `clean --safe`, the others through `apply` after the review list is current.
    bool cleanFindings(Kind kind, std::vector<std::string> safe, std::vector<std::string> review);
    // `apply` with a list file. When the list cannot be written the state turns failed under the kind
    // (no job is claimed) and false is returned.
    bool deleteLeftovers(std::vector<std::string> paths);
    bool deleteCopies(std::vector<std::string> paths);
    bool deleteItems(std::vector<std::string> paths, Kind kind);
    // Deletes these Trash items; an empty list is refused, it never means "everything".
    bool emptyTrash(std::vector<std::string> paths);
    // Empties every Trash folder.
    bool emptyWholeTrash();
    // Uninstalls the apps one after the other; refused when any app has no paths.
    bool uninstall(std::vector<AppRemoval> apps);

    // Asks the engine to stop the running deletion; the run ends through its own steps.
    void stop();
    // Clears a finished or failed outcome; does nothing while a deletion runs.
    void dismissResult();

signals:
    void stateChanged();
    void kindChanged();
    // lastUninstalls or uninstallFailures.
    void uninstallsChanged();

private:
    struct Run;
    struct UninstallRun;
    enum class Feed { none, deleting, all };
    using Answered = std::function<void(CleanupStore &, EngineResult<Envelope>)>;
    template<typename T> using Decoded = std::function<void(CleanupStore &, EngineResult<Answer<T>>)>;
    using Cleaned = EngineResult<Answer<CleanupResult>>;

    // ---- running one deletion ----
    // Takes the job centre and publishes the start; an uninstall run also empties the last run's lists.
    void claim(Kind kind);
    void send(std::vector<std::string> args, Feed feed, Answered then);
    // send, for a command whose answer carries a T.
    template<typename T> void send(std::vector<std::string> args, Feed feed, Decoded<T> then);
    EngineClient::ProgressHandler progressFor(Feed feed);
    // args, then --progress and the scope, then `--` and the operands.
    std::vector<std::string> scoped(std::vector<std::string> args, const std::vector<std::string> &operands) const;
    // What a deletion's answer says was deleted; none when it failed or its result does not decode.
    static std::optional<CleanupResult> resultOf(Answer<CleanupResult> answer);
    // Publishes the answer as finished or failed; true when it carried a result.
    bool settle(Answer<CleanupResult> answer);
    void reportFailure(const Envelope &answer, const char *fallback = kCleanupFailed);
    void end(bool rescan);
    bool stopped() const;
    std::optional<std::filesystem::path> writeList(const std::vector<std::string> &paths, std::string &error) const;

    // ---- the deletions ----
    void sendExclusions(std::vector<std::vector<std::string>> commands, std::vector<std::string> clean, bool excluded);
    void cleanReviewed(std::vector<std::string> clean, bool excluded);
    void safeCleaned(Cleaned answer, std::vector<std::string> review);
    void safeDecoded(EnvelopeStatus status, std::optional<CleanupResult> result, std::vector<std::string> review);
    void refreshed(EngineResult<Envelope> answer, std::vector<std::string> review);
    void applyReviewPaths(std::vector<std::string> review, std::optional<CleanupResult> safe);
    void applied(Cleaned answer, std::filesystem::path list, std::optional<CleanupResult> safe);
    void finishFindings(std::optional<CleanupResult> safe, std::optional<CleanupResult> applied, std::string failure);
    bool deleteList(std::vector<std::string> paths, Kind kind, const char *listFailure);
    void perform(std::vector<std::string> args, std::optional<std::filesystem::path> list, bool rescan);
    void nextApp(UninstallRun run);
    void appAnswered(UninstallRun run, EngineResult<Answer<UninstallResult>> answer);
    void appDecoded(UninstallRun run, EnvelopeStatus status, UninstallResult result);
    void appFailed(UninstallRun run, std::string message);
    void finishUninstall(const UninstallRun &run);

    void setState(State state);
    void setKind(Kind kind);

    static constexpr const char *kCleanupFailed = "The cleanup failed.";

    EngineClient &m_client;
    ScanStore &m_scan;
    Executor &m_main;
    std::filesystem::path m_listFolder;

    State m_state;
    Kind m_kind = Kind::safe;
    std::vector<UninstallResult> m_lastUninstalls;
    std::vector<AppFailure> m_uninstallFailures;
    ScanProgress m_progress;
    // The running deletion; a stop marks it and cancels its request.
    std::shared_ptr<Run> m_run;
};

} // namespace sorvik
