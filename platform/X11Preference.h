#pragma once
// Wayland clients cannot place or stack their own windows, so the programs that do (the monitor's
// panel under its tray icon, the placed desktop widgets) run on X through XWayland unless the user
// chose a platform. The programs they start get the user's own choice back.

#include <QProcessEnvironment>

namespace sorvik::platform {

class X11Preference
{
public:
    X11Preference() = delete;

    // Before the application object exists: QT_QPA_PLATFORM=xcb when neither "-platform" nor the
    // variable names one and an X display is set.
    static void apply(int argc, char **argv);
    // This process's environment without the platform that apply() chose.
    static QProcessEnvironment childEnvironment();
};

} // namespace sorvik::platform
