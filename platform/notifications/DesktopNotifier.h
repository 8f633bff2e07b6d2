#pragma once
// Posts notices to the desktop's notification list. The monitor holds this interface, so tests hand
// it a fake that records what was posted.

#include "platform/notifications/DesktopNotice.h"

#include <functional>
#include <optional>
#include <string>

namespace sorvik::platform {

class DesktopNotifier
{
public:
    // granted: notices can be shown; error: the question itself could not be asked.
    using PermissionAnswer = std::function<void(bool granted, const std::optional<std::string> &error)>;
    // none on success, else why the notice could not be posted.
    using Posted = std::function<void(const std::optional<std::string> &error)>;

    virtual ~DesktopNotifier() = default;

    // Answers later, on the notifier's thread.
    virtual void requestPermission(PermissionAnswer answer) = 0;
    virtual void post(const DesktopNotice &notice, Posted done) = 0;
};

} // namespace sorvik::platform
