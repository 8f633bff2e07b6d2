#pragma once
// What one area of the disk (developer tools, or AI coding agents) keeps: the findings of the current
// scan in the engine's category, grouped into the page's sections, which of them are ticked, how much of
// the area's breakdown bucket no finding explains, and the handing of the ticked findings to the
// cleanup. The Developer and AI Agents pages each have one for the whole run. Main thread only.

#include "SorvikKit/channel/EngineClient.h"
#include "SorvikKit/channel/QueryFailure.h"
#include "SorvikKit/cleaning/CleanupStore.h"
#include "SorvikKit/devdata/FindingSection.h"
#include "SorvikKit/devdata/FindingSelection.h"
#include "SorvikKit/devdata/UnlistedSpace.h"
#include "SorvikKit/records/Breakdown.h"
#include "SorvikKit/records/FindingsResult.h"
#include "SorvikKit/records/ScanReport.h"
#include "SorvikKit/records/ScanScope.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sorvik {

class ScanStore;

class FindingsAreaStore : public QObject
{
    Q_OBJECT
public:
    static constexpr EngineClient::Duration kTimeout { 10'000 };

    using Grouping = std::function<std::vector<FindingSection>(const std::vector<Finding> &)>;
    using Done = std::function<void()>;

    // What sets one area apart from the other.
    struct Area
    {
        std::string category; // the engine's findings category
        std::string bucket; // the breakdown bucket whose size the page shows
        CleanupStore::Kind kind;
        Grouping grouping;
    };

    // A caller's hold on a load. Cancelling stops the engine's work and keeps the load from publishing
    // a failure: the caller has left and no longer waits for it.
    class Handle
    {
    public:
        void cancel() const;
        struct State;
        explicit Handle(std::shared_ptr<State> state = {})
            : m_state(std::move(state))
        { }

    private:
        std::shared_ptr<State> m_state;
    };

    // The ticked findings as the user was asked about them: the clean deletes exactly these, whatever
    // a reload changed meanwhile.
    struct Snapshot
    {
        std::vector<std::string> safe;
        std::vector<std::string> review;
        std::uint64_t count = 0;
        std::uint64_t bytes = 0;
        std::vector<Finding> keeps;

        bool operator==(const Snapshot &) const = default;
    };

    FindingsAreaStore(EngineClient &client, ScanStore &scan, CleanupStore &cleanup, Executor &mainThread, Area area,
                      QObject *parent = nullptr);
    ~FindingsAreaStore() override;

    const std::vector<FindingSection> &sections() const { return m_sections; }
    std::uint64_t bucketBytes() const { return m_bucketBytes; }
    const std::optional<FindingsResult::Total> &safeTotal() const { return m_safeTotal; }
    const FindingSelection &selection() const { return m_selection; }
    const std::optional<std::string> &failure() const { return m_failure; }
    const std::optional<UnlistedSpace> &unlisted() const { return m_unlisted; }
    const std::vector<Finding> &allFindings() const { return m_allFindings; }
    const std::vector<std::string> &scopeArguments() const { return m_scopeArguments; }

    const Area &area() const { return m_area; }
    CleanupStore::Kind kind() const { return m_area.kind; }
    ScanStore &scan() { return m_scan; }
    CleanupStore &cleanup() { return m_cleanup; }

    // Loads the findings of report (the scan store's current one, or none) under scope; done runs when
    // this load has ended, published or not. Only the newest load publishes.
    Handle load(const std::optional<ScanReport> &report, const ScanScope &scope, Done done = {});
    void toggle(const Finding &finding);

    // The ticked findings now, for the confirmation.
    Snapshot snapshot() const;
    // Hands the snapshot to the cleanup; false when the cleanup would not start (a job runs).
    bool clean(const Snapshot &snapshot);

signals:
    void changed();

private:
    struct Load;

    void fetchFindings(const std::shared_ptr<Load> &load);
    void findingsAnswered(const std::shared_ptr<Load> &load, QueryResult<FindingsResult> answer);
    void breakdownAnswered(const std::shared_ptr<Load> &load, QueryResult<Breakdown> answer);
    void publish(const Load &load, const Breakdown &breakdown);
    void fail(const Load &load, const QueryFailure &failure);
    bool isCurrent(const Load &load) const;
    void clear();

    EngineClient &m_client;
    ScanStore &m_scan;
    CleanupStore &m_cleanup;
    Executor &m_main;
    const Area m_area;

    std::vector<FindingSection> m_sections;
    std::uint64_t m_bucketBytes = 0;
    std::optional<FindingsResult::Total> m_safeTotal;
    FindingSelection m_selection;
    std::optional<std::string> m_failure;
    std::optional<UnlistedSpace> m_unlisted;
    std::vector<Finding> m_allFindings;
    std::vector<std::string> m_scopeArguments;
    // The scan whose findings last set the ticks: the same scan keeps the user's ticks.
    std::optional<std::string> m_loadedScanId;
    std::int64_t m_generation = 0;
};

} // namespace sorvik
