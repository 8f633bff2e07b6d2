/*
 * Writes two window properties over Qt's own XCB connection: a desktop number, and one more entry
 * in the window's state list. The property names are first turned into atoms by round trips to the
 * X server. Nothing is written without a window or an X11 connection.
 */
#include "platform/windows/AllDesktops.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdint>

namespace sorvik::platform {
namespace {

// The EWMH desktop number that means every desktop.
constexpr std::uint32_t kAllDesktops = 0xFFFFFFFF;

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    const auto cookie = xcb_intern_atom(connection, 0, std::uint16_t(qstrlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    // XCB hands over an allocated reply that the caller must free; after an error it is null,
    // which free accepts.
    free(reply);
    return value;
}

} // namespace

void AllDesktops::request(QWindow *window)
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!window || !x11 || !x11->connection())
        return;
    xcb_connection_t *connection = x11->connection();
    const auto id = xcb_window_t(window->winId());
    const xcb_atom_t desktop = atom(connection, "_NET_WM_DESKTOP");
    const xcb_atom_t state = atom(connection, "_NET_WM_STATE");
    const xcb_atom_t sticky = atom(connection, "_NET_WM_STATE_STICKY");
    if (desktop != XCB_ATOM_NONE)
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, desktop, XCB_ATOM_CARDINAL, 32, 1, &kAllDesktops);
    // Appended, so the states Qt sets for the window (above others) are kept.
    if (state != XCB_ATOM_NONE && sticky != XCB_ATOM_NONE)
        xcb_change_property(connection, XCB_PROP_MODE_APPEND, id, state, XCB_ATOM_ATOM, 32, 1, &sticky);
    // XCB only queues the property changes, so they are pushed out before returning.
    xcb_flush(connection);
}

} // namespace sorvik::platform
