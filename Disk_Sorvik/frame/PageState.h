#pragma once
// Which one thing fills a page: one of the states every page shows alike (the engine stopped, the first
// scan running or failed, no scan yet, the saved scan still being asked for) or one of the page's own
// (its list, its messages). Every page decides it here, in one order; a page whose own states outrank
// some of the shared ones says so in its rules.

#include "SorvikKit/channel/EngineStore.h"
#include "SorvikKit/overview/ScanJob.h"

#include <optional>
#include <string>

namespace sorvik {

enum class PageKind { engineStopped, scanning, scanFailed, noScan, loading, own };

class ScanStore;

// What a page knows of the scan when it decides.
struct PageScan
{
    ScanJob job;
    bool hasReport = false;
    bool hasLoaded = false;

    static PageScan of(const ScanStore &scan);
};

// Whether a failed scan shows its own message: only while there is no report (the usual), over a report
// too, or never (the page shows its own states instead).
enum class FailedScan { withoutReport, always, never };

// Where a page departs from the usual order. Each own state given here wins where it stands.
template<typename Own> struct PageRules
{
    // Outranks everything but the stopped engine.
    std::optional<Own> overScan;
    // Outranks the missing report, not a first scan that runs or failed.
    std::optional<Own> overNoScan;
    // A running scan fills the page even over a report.
    bool scanningOverReport = false;
    FailedScan failed = FailedScan::withoutReport;
};

// The order itself, whatever the page's own states are.
struct PageOrder
{
    struct Rules
    {
        bool overScan = false;
        bool overNoScan = false;
        bool scanningOverReport = false;
        FailedScan failed = FailedScan::withoutReport;
    };
    struct Decided
    {
        PageKind kind;
        std::string message;
    };
    static Decided decide(const EngineStore::State &engine, const PageScan &scan, const Rules &rules);
    static Decided decide(const EngineStore::State &engine);
};

template<typename Own> struct PageState
{
    PageKind kind = PageKind::loading;
    // The page's own state, when kind is own.
    Own own {};
    // engineStopped and scanFailed: the sentence to show.
    std::string message;

    static PageState ofOwn(Own own) { return { PageKind::own, own, {} }; }

    // own: what the page shows once the engine, the scan and the rules leave it to the page.
    static PageState decide(const EngineStore::State &engine, const PageScan &scan, Own own,
                            const PageRules<Own> &rules = {})
    {
        PageOrder::Decided decided = PageOrder::decide(
            engine, scan,
            { rules.overScan.has_value(), rules.overNoScan.has_value(), rules.scanningOverReport, rules.failed });
        if (decided.kind != PageKind::own)
            return { decided.kind, Own {}, std::move(decided.message) };
        return ofOwn(rules.overScan ? *rules.overScan : rules.overNoScan ? *rules.overNoScan : own);
    }
    // A page that does not show the scan: the stopped engine, else its own state.
    static PageState decide(const EngineStore::State &engine, Own own)
    {
        PageOrder::Decided decided = PageOrder::decide(engine);
        if (decided.kind != PageKind::own)
            return { decided.kind, Own {}, std::move(decided.message) };
        return ofOwn(own);
    }

    bool is(Own state) const { return kind == PageKind::own && own == state; }
    bool operator==(const PageState &) const = default;
};

} // namespace sorvik
