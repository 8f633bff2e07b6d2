#include "Disk_Sorvik_Monitor/LowSpaceNotifier.h"

#include "shared/files/WidgetFormat.h"
#include "shared/links/DeepLink.h"

namespace sorvik {

LowSpaceNotifier::LowSpaceNotifier(platform::DesktopNotifier &desktop)
    : m_desktop(desktop)
    , m_log("com.qetra.DiskSorvik.Monitor", "notifier")
{ }

void LowSpaceNotifier::requestAuthorization()
{
    // A copy of the logger: the answer may come after this notifier is gone.
    m_desktop.requestPermission(
        [log = m_log](bool granted, const std::optional<std::string> &error) { logAnswer(log, granted, error); });
}

void LowSpaceNotifier::logAuthorization(bool granted, const std::optional<std::string> &error) const
{
    logAnswer(m_log, granted, error);
}

void LowSpaceNotifier::logAnswer(const Log &log, bool granted, const std::optional<std::string> &error)
{
    if (error)
        log.error("Notification permission failed: " + *error);
    else if (!granted)
        log.info("Notifications are not allowed");
}

platform::DesktopNotice LowSpaceNotifier::notice(const VolumeCapacity &capacity, const std::string &tag)
{
    platform::DesktopNotice notice;
    notice.tag = tag;
    notice.title = capacity.name + " is almost full";
    notice.body = WidgetFormat::bytes(capacity.freeBytes) + " free (" +
        WidgetFormat::usedShare(capacity.freeBytes, capacity.totalBytes) + ").";
    notice.link = deeplink::url(DeepLink::overview);
    return notice;
}

void LowSpaceNotifier::postLowSpaceNotice(const VolumeCapacity &capacity, const std::string &tag)
{
    m_desktop.post(notice(capacity, tag), [log = m_log](const std::optional<std::string> &error) {
        if (error)
            log.error("Posting the low-space notice failed: " + *error);
    });
}

} // namespace sorvik
