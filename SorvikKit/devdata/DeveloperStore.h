#pragma once
// The findings of developer tools: caches, build output and dependencies, by tool and by project.

#include "SorvikKit/devdata/FindingsAreaStore.h"

namespace sorvik {

class DeveloperStore : public FindingsAreaStore
{
    Q_OBJECT
public:
    DeveloperStore(EngineClient &client, ScanStore &scan, CleanupStore &cleanup, Executor &mainThread,
                   QObject *parent = nullptr);
};

} // namespace sorvik
