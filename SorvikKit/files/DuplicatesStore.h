#pragma once
// Everything the Duplicates page knows: the search for identical files in the scope of the current scan
// (a long job under the job centre, with its own progress), the sets it found, the copies ticked for
// deletion and the set picked in the list, and the two choices kept in the preferences (whether the user
// ever searched, the minimum file size). The first search waits for the user; later scans of the scope
// are searched when the page prepares the store. Deleting hands the ticked copies to the cleanup store.
// Main thread only.

#include "SorvikKit/channel/EngineClient.h"
#include "SorvikKit/files/DuplicateSelection.h"
#include "SorvikKit/overview/ScanProgress.h"
#include "SorvikKit/records/DuplicatesResult.h"
#include "SorvikKit/records/ScanReport.h"
#include "SorvikKit/records/ScanScope.h"

#include <QObject>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

class CleanupStore;
class ScanStore;
class SettingsStore;

class DuplicatesStore : public QObject
{
    Q_OBJECT
public:
    static constexpr std::array<std::uint64_t, 5> kSizeChoices { 10'000, 100'000, 1'000'000, 10'000'000, 100'000'000 };
    static constexpr std::uint64_t kDefaultMinSize = 1'000'000;
    static constexpr std::string_view kSearchedKey = "DiskSorvikDuplicatesSearched";
    static constexpr std::string_view kMinSizeKey = "DiskSorvikDuplicatesMinSize";
    static constexpr const char *kSearchFailed = "The search for duplicates failed.";

    // Reads the two preferences; searches nothing.
    DuplicatesStore(EngineClient &client, ScanStore &scan, CleanupStore &cleanup, SettingsStore &defaults,
                    Executor &mainThread, QObject *parent = nullptr);

    const std::optional<DuplicatesResult> &result() const { return m_result; }
    bool isSearching() const { return m_isSearching; }
    const std::optional<std::string> &failure() const { return m_failure; }
    // The scan the last search was for.
    const std::optional<std::string> &searchedScan() const { return m_searchedScan; }
    const DuplicateSelection &selection() const { return m_selection; }
    // The sha256 of the set picked in the list; the list writes it.
    const std::optional<std::string> &selectedGroup() const { return m_selectedGroup; }
    void setSelectedGroup(std::optional<std::string> sha256);
    bool hasSearched() const { return m_hasSearched; }
    std::uint64_t minSizeBytes() const { return m_minSizeBytes; }
    ScanProgress &progress() { return m_progress; }

    // Called by the page while the engine is ready and no long job runs: forgets an old scope, and
    // searches once the user has searched before and this scan (or the size) was not searched yet.
    void prepare(const std::optional<ScanReport> &report, const ScanScope &scope);
    // The user's own search ("Find Duplicates", "Try Again").
    void findDuplicates(const std::optional<ScanReport> &report);
    // Only one of kSizeChoices; saved, and searched again once the user has searched.
    void setMinimumSize(std::uint64_t bytes);
    // Asks the engine to stop the search; its `cancelled` answer ends it without a failure.
    void stop();

    void toggle(const DuplicatesResult::Member &member, const DuplicatesResult::Group &group);
    void keep(DuplicateSelection::Keep keep);
    void clearSelection();
    // Hands the ticked copies to the cleanup store; the ticks clear once the deletion has started.
    bool deleteChecked();

    static std::uint64_t storedMinSize(const SettingsStore &defaults);

signals:
    void resultChanged();
    void selectionChanged();
    void selectedGroupChanged();
    // isSearching, failure, hasSearched or minSizeBytes.
    void stateChanged();

private:
    void search(const std::optional<ScanReport> &report);
    std::vector<std::string> arguments() const;
    void answered(EngineResult<Answer<DuplicatesResult>> answer);
    void decoded(EngineResult<DuplicatesResult> decoded);
    void apply(DuplicatesResult result);
    void endSearch();
    void setSelection(DuplicateSelection selection);

    EngineClient &m_client;
    ScanStore &m_scan;
    CleanupStore &m_cleanup;
    SettingsStore &m_defaults;
    Executor &m_main;

    std::optional<DuplicatesResult> m_result;
    bool m_isSearching = false;
    std::optional<std::string> m_failure;
    DuplicateSelection m_selection;
    std::optional<std::string> m_selectedGroup;
    bool m_hasSearched;
    std::uint64_t m_minSizeBytes;
    ScanProgress m_progress;

    RequestHandle m_task;
    std::optional<std::vector<std::string>> m_scopeArguments;
    std::optional<std::string> m_searchedScan;
    std::optional<ScanReport> m_shownReport;
    bool m_needsMinimumSizeSearch = false;
};

} // namespace sorvik
