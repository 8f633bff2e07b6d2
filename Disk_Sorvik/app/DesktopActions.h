#pragma once
// What the app's views ask of the desktop, as calls that tests and previews replace: opening a web or
// mail link, finding the mail app, the desktop's settings for app permissions and startup applications,
// the widget host, and a relaunch of the app. Each answers whether it got as far as starting.

#include "platform/MailApps.h"

#include <QUrl>

#include <functional>
#include <optional>

namespace sorvik {

struct DesktopActions
{
    std::function<bool(const QUrl &)> openUrl;
    // The app that would open the feedback mail; none when the desktop names none.
    std::function<std::optional<platform::MailApps::App>()> mailApp;
    // The desktop's settings where apps are allowed to read files.
    std::function<bool()> openAccessSettings;
    // The desktop's list of programs started with the session.
    std::function<bool()> openStartupApplications;
    // The desktop widget host: its gallery, or the running host's.
    std::function<bool()> showWidgets;
    // Starts a new instance of the app that waits until this one has quit.
    std::function<bool()> relaunch;

    // The real desktop's.
    static DesktopActions system();
    // Calls that do nothing and answer false, for previews.
    static DesktopActions none();
};

} // namespace sorvik
