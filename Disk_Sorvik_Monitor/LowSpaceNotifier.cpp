/*
 * Words the low-space notice, posts it, and asks the desktop for permission to show notices. The
 * desktop answers both requests through callbacks, which do nothing but log, so a refusal or a
 * failed post never reaches the caller.
 */
#include "Disk_Sorvik_Monitor/LowSpaceNotifier.h"

#include "shared/files/WidgetFormat.h"
#include "shared/links/DeepLink.h"
#include "shared/text/Format.h"
#include "shared/volumes/LowSpacePolicy.h"

#include <cmath>

namespace sorvik {
namespace {

// The notice says the disk is below the threshold, so its share never rounds up to the threshold
// itself: 9.94 % free reads "9%", not "10%".
std::string freeShare(std::uint64_t free, std::uint64_t total)
{
    // The highest whole percentage below the threshold: 9 for a threshold of 10 %.
    const double below = std::round(LowSpacePolicy::threshold * 100) - 1;
    // 9.94 % rounds to 10, which is above 9, so 9 is shown; 8.6 % rounds to 9 and takes the
    // ordinary path below.
    if (LowSpacePolicy::isLow(free, total) &&
        std::round(static_cast<double>(free) / static_cast<double>(total) * 100) > below)
        return Format::percent(below / 100);
    // The free bytes are passed in place of the used ones, which makes the result the free share.
    return WidgetFormat::usedShare(free, total);
}

} // namespace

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
    // An error takes precedence over the refusal that may come with it; a plain grant logs
    // nothing.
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
    notice.body =
        WidgetFormat::bytes(capacity.freeBytes) + " free (" + freeShare(capacity.freeBytes, capacity.totalBytes) + ").";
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
