#pragma once
// Everything that lists the largest files or folders of the current scan: the Large Files page's list
// with its filters (kept in the preferences), ticks and selection, and the overview's five-item preview.
// The full list and the preview each keep a generation; only the latest request of each is applied.
// Main thread only.

#include "SorvikKit/channel/EngineClient.h"
#include "SorvikKit/channel/QueryFailure.h"
#include "SorvikKit/records/LargeItems.h"
#include "SorvikKit/records/ScanReport.h"
#include "SorvikKit/records/ScanScope.h"
#include "shared/core/Clock.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

class CleanupStore;
class SettingsStore;

class LargeFilesStore : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void()>;

    static constexpr std::int64_t kListLimit = 1000;
    static constexpr std::int64_t kPreviewLimit = 5;
    static constexpr EngineClient::Duration kTimeout { 10'000 };
    static constexpr std::string_view kFoldersKey = "DiskSorvikLargeFolders";
    static constexpr std::string_view kMinSizeKey = "DiskSorvikLargeMinSize";
    static constexpr std::string_view kNotOpenedKey = "DiskSorvikLargeNotOpened";
    static constexpr std::string_view kNotModifiedKey = "DiskSorvikLargeNotModified";

    // Reads the filters from defaults; writes nothing until they change. Deletions go to cleanup; a store
    // without one deletes nothing.
    LargeFilesStore(EngineClient &client, SettingsStore &defaults, Executor &mainThread, const Clock &clock,
                    CleanupStore *cleanup = nullptr, QObject *parent = nullptr);

    const LargeFilters &filters() const { return m_filters; }
    const std::optional<LargeItems> &preview() const { return m_preview; }
    const std::optional<LargeItems> &result() const { return m_result; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<std::string> &failure() const { return m_failure; }
    const std::optional<std::string> &previewFailure() const { return m_previewFailure; }
    const std::set<std::string> &checked() const { return m_checked; }
    const std::optional<std::string> &selection() const { return m_selection; }
    // The report the last load was for; a filter change loads for it again.
    const std::optional<ScanReport> &loadedReport() const { return m_lastReport; }
    // The table's selected row.
    void setSelection(std::optional<std::string> path);

    // The ticked items in list order, and their size.
    std::vector<LargeItem> checkedItems() const;
    std::uint64_t checkedBytes() const;

    // The full list for the filters in the scope; without a report, clears the list.
    void load(const std::optional<ScanReport> &report, const ScanScope &scope, Done done = {});
    // The five largest files (or folders) of the scope, with no size or age filter.
    void loadPreview(const std::optional<ScanReport> &report, const ScanScope &scope, Done done = {});
    // Applies, saves and reloads; the preview reloads only when files and folders were switched.
    void setFilters(const LargeFilters &filters);
    void resetFilters();
    // Relaxes the filters just enough for the item to pass, and selects it once a list holds it.
    void showItem(const LargeItem &item, bool folders);
    // Ticks or unticks a row that can be deleted.
    void toggle(const std::string &path);
    // Hands the ticked items, in list order, to the cleanup store; the ticks clear once it has started.
    bool deleteChecked();

    static LargeFilters storedFilters(const SettingsStore &defaults);

signals:
    void changed();

private:
    // apply runs on the main thread while the store exists.
    void fetch(std::vector<std::string> args, std::function<void(LargeFilesStore &, QueryResult<LargeItems>)> apply);
    void listAnswered(std::int64_t generation, QueryResult<LargeItems> answer);
    void previewAnswered(std::int64_t generation, QueryResult<LargeItems> answer);
    void applyList(LargeItems items);
    void saveFilters();
    static bool canBeTicked(const LargeItem &item);

    EngineClient &m_client;
    SettingsStore &m_defaults;
    Executor &m_main;
    const Clock &m_clock;
    CleanupStore *m_cleanup;

    LargeFilters m_filters;
    std::optional<LargeItems> m_preview;
    std::optional<LargeItems> m_result;
    bool m_isLoading = false;
    std::optional<std::string> m_failure;
    std::optional<std::string> m_previewFailure;
    std::set<std::string> m_checked;
    std::optional<std::string> m_selection;

    std::optional<ScanReport> m_lastReport;
    ScanScope m_lastScope;
    std::optional<ScanReport> m_previewReport;
    ScanScope m_previewScope;
    bool m_loaded = false;
    std::int64_t m_generation = 0;
    std::int64_t m_previewGeneration = 0;
    std::optional<std::string> m_pendingSelection;
};

} // namespace sorvik
