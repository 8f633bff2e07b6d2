/*
 * Decides what fills a page through a chain of early returns, in which the first match wins, so
 * the order of the tests is the priority. The result names a kind and, for a stopped engine or a
 * failed scan, carries its message.
 */
#include "Disk_Sorvik/frame/PageState.h"

#include "SorvikKit/overview/ScanStore.h"

namespace sorvik {

PageScan PageScan::of(const ScanStore &scan)
{
    return { scan.job(), scan.report().has_value(), scan.hasLoaded() };
}

PageOrder::Decided PageOrder::decide(const EngineStore::State &engine, const PageScan &scan, const Rules &rules)
{
    if (engine.kind == EngineStore::State::Kind::Stopped)
        return { PageKind::engineStopped, engine.message };
    if (rules.overScan)
        return { PageKind::own, {} };
    // A rescan over an existing report falls through to the later tests unless the rules ask
    // otherwise.
    if (scan.job.is(ScanJob::Kind::scanning) && (!scan.hasReport || rules.scanningOverReport))
        return { PageKind::scanning, {} };
    if (scan.job.is(ScanJob::Kind::failed) &&
        (rules.failed == FailedScan::always || (rules.failed == FailedScan::withoutReport && !scan.hasReport)))
        return { PageKind::scanFailed, scan.job.message };
    if (rules.overNoScan)
        return { PageKind::own, {} };
    // No report after loading means there is no scan; before that, the answer is still awaited.
    if (!scan.hasReport)
        return { scan.hasLoaded ? PageKind::noScan : PageKind::loading, {} };
    return { PageKind::own, {} };
}

PageOrder::Decided PageOrder::decide(const EngineStore::State &engine)
{
    if (engine.kind == EngineStore::State::Kind::Stopped)
        return { PageKind::engineStopped, engine.message };
    return { PageKind::own, {} };
}

} // namespace sorvik
