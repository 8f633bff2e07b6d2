#pragma once
// Asks the window manager to show a window on every virtual desktop (workspace). On X11 this is the
// EWMH desktop "all" and the sticky state; Wayland gives clients no say, so there it does nothing.

class QWindow;

namespace sorvik::platform {

class AllDesktops
{
public:
    AllDesktops() = delete;

    // Call before the window is first shown (its native window is created here); a window manager
    // that maps it later reads the request from its properties.
    static void request(QWindow *window);
};

} // namespace sorvik::platform
