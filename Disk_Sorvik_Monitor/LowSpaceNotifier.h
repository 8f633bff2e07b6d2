#pragma once
// The notice that a volume is almost full: builds it, posts it to the desktop and logs what the
// desktop answered when asked whether notices can be shown. Clicking it opens the app's overview.
// When to post is the monitor's decision.

#include "platform/notifications/DesktopNotifier.h"
#include "shared/core/Log.h"
#include "shared/volumes/VolumeCapacity.h"

#include <optional>
#include <string>
#include <string_view>

namespace sorvik {

class LowSpaceNotifier
{
public:
    // The startup disk's notice; another volume's adds ".<volume>" so the two do not replace each
    // other.
    static constexpr std::string_view identifier = "low-space";

    explicit LowSpaceNotifier(platform::DesktopNotifier &desktop);

    // Asks the desktop and logs the answer.
    void requestAuthorization();
    void logAuthorization(bool granted, const std::optional<std::string> &error) const;

    void postLowSpaceNotice(const VolumeCapacity &capacity, const std::string &tag = std::string(identifier));

    // "<name> is almost full", "<free> free (<share>)."
    static platform::DesktopNotice notice(const VolumeCapacity &capacity, const std::string &tag);

private:
    static void logAnswer(const Log &log, bool granted, const std::optional<std::string> &error);

    platform::DesktopNotifier &m_desktop;
    Log m_log;
};

} // namespace sorvik
