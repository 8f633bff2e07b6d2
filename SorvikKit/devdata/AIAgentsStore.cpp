/*
 * Sets up the shared findings store for AI agents: the base class receives the area's names, its
 * cleanup kind and the function that builds its sections.
 */
#include "SorvikKit/devdata/AIAgentsStore.h"

#include "SorvikKit/devdata/AIAgentSections.h"

namespace sorvik {

AIAgentsStore::AIAgentsStore(EngineClient &client, ScanStore &scan, CleanupStore &cleanup, Executor &mainThread,
                             QObject *parent)
    : FindingsAreaStore(client, scan, cleanup, mainThread,
                        { "ai_agents", "ai_agents", CleanupStore::Kind::aiAgents, &AIAgentSections::sections }, parent)
{ }

} // namespace sorvik

#include "moc_AIAgentsStore.cpp"
