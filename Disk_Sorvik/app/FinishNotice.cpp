/*
 * Sums up a finished fix run in one line and posts it as a desktop notice unless the app is in
 * front. Permission is requested first, and the notice is posted from the answer to that request.
 * A failed post is only logged.
 */
#include "Disk_Sorvik/app/FinishNotice.h"

#include "SorvikKit/maintenance/FixSummary.h"
#include "shared/core/Log.h"
#include "shared/links/DeepLink.h"
#include "shared/text/Format.h"

namespace sorvik {
namespace {

const Log &log()
{
    static const Log instance("com.qetra.DiskSorvik", "maintenance");
    return instance;
}

} // namespace

FinishNotice::FinishNotice(platform::DesktopNotifier &notifier, std::function<bool()> inFront)
    : m_notifier(notifier)
    , m_inFront(std::move(inFront))
{ }

std::string FinishNotice::body(const OptimizeResult &result, const FormatContext &format)
{
    // A result that carries no list of fixes is summed up like an empty list.
    const std::string summary = FixSummary::of(result.fixes.value_or(std::vector<FixOutcome> {}));
    if (result.freedBytes == 0)
        return summary;
    return summary + " \u00b7 " + Format::bytes(result.freedBytes, format) + " freed";
}

void FinishNotice::notifyFixesFinished(const OptimizeResult &result)
{
    // Someone looking at the app sees the receipt on the page; nobody is asked anything either.
    if (m_inFront && m_inFront())
        return;
    platform::DesktopNotice notice { kTag, kTitle, body(result), deeplink::url(DeepLink::optimize) };
    // The callbacks hold the notifier and a copy of the notice, not this object, so the notifier
    // must outlive them but this object need not.
    platform::DesktopNotifier *notifier = &m_notifier;
    m_notifier.requestPermission([notifier, notice](bool granted, const std::optional<std::string> &) {
        if (!granted)
            return;
        notifier->post(notice, [](const std::optional<std::string> &error) {
            if (error)
                log().info("The finish notice could not be posted: " + *error);
            else
                log().info("The finish notice was posted.");
        });
    });
}

} // namespace sorvik
