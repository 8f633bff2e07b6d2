#pragma once
// What the maintenance store needs of the privileged helper: its status, adding and removing it, and
// running one administrator task. Work that waits (a password dialog, a run) never blocks the caller:
// its completion comes later on the executor the implementation was given.

#include "SorvikKit/maintenance/HelperRunResult.h"
#include "SorvikKit/maintenance/HelperStatus.h"
#include "shared/helper/PrivilegedHelper.h"

#include <functional>
#include <optional>
#include <string>

namespace sorvik {

class HelperService
{
public:
    // none when the change was made, else the system's reason.
    using ChangeDone = std::function<void(std::optional<std::string> failure)>;
    using RunDone = std::function<void(HelperRunResult result)>;

    virtual ~HelperService() = default;

    // Quick enough for the main thread: looks at a few files.
    virtual HelperStatus status() const = 0;
    virtual void registerHelper(ChangeDone done) = 0;
    virtual void unregisterHelper(ChangeDone done) = 0;
    virtual void run(const PrivilegedHelper::Task &task, RunDone done) = 0;
};

} // namespace sorvik
