#pragma once
// The findings of AI coding agents: old versions, caches, logs and session history, by agent.

#include "SorvikKit/devdata/FindingsAreaStore.h"

namespace sorvik {

class AIAgentsStore : public FindingsAreaStore
{
    Q_OBJECT
public:
    AIAgentsStore(EngineClient &client, ScanStore &scan, CleanupStore &cleanup, Executor &mainThread,
                  QObject *parent = nullptr);
};

} // namespace sorvik
