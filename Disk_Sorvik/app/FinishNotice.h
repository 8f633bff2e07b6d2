#pragma once
// The desktop notice that sums up a finished fix run, posted when the person is not looking at the app:
// "Optimize", and for example "The fix worked · 182 MB freed". A later notice takes the place of an
// earlier one still listed; clicking it brings the app back on its Optimize page.

#include "SorvikKit/records/MaintenanceList.h"
#include "platform/notifications/DesktopNotifier.h"
#include "shared/text/FormatContext.h"

#include <functional>
#include <string>

namespace sorvik {

class FinishNotice
{
public:
    static constexpr char kTag[] = "optimize-finished";
    static constexpr char kTitle[] = "Optimize";

    // inFront: the app is active with a window that has the focus; then the page shows the receipt.
    FinishNotice(platform::DesktopNotifier &notifier, std::function<bool()> inFront);

    // "<summary> · <bytes> freed", or the summary alone when nothing was freed.
    static std::string body(const OptimizeResult &result, const FormatContext &format = {});

    void notifyFixesFinished(const OptimizeResult &result);

private:
    platform::DesktopNotifier &m_notifier;
    std::function<bool()> m_inFront;
};

} // namespace sorvik
