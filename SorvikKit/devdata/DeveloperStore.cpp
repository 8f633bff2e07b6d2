/*
 * Sets up the shared findings store for developer tools: loading, ticking and cleaning are
 * inherited, and DeveloperSections::sections is handed over as the grouping that each published
 * load runs.
 */
#include "SorvikKit/devdata/DeveloperStore.h"

#include "SorvikKit/devdata/DeveloperSections.h"

namespace sorvik {

DeveloperStore::DeveloperStore(EngineClient &client, ScanStore &scan, CleanupStore &cleanup, Executor &mainThread,
                               QObject *parent)
    : FindingsAreaStore(client, scan, cleanup, mainThread,
                        { "developer", "developer", CleanupStore::Kind::developer, &DeveloperSections::sections },
                        parent)
{ }

} // namespace sorvik

#include "moc_DeveloperStore.cpp"
