// first-frame: starts a program on the X display in $DISPLAY and reports when its first top-level window
// was mapped and when that window's first frame was painted (milliseconds from the start), then, after
// a settling time, the resident memory of the program and of its children; then ends the program.
//
//   first-frame [--settle SECONDS] -- PROGRAM [ARGUMENTS...]
//
// Prints one line: map_ms=… frame_ms=… rss_kb=… children_rss_kb=…
// A window counts as painted once its pixels are no longer all alike (a new window without a background
// shows the uniform root until the program draws into it). Run on a bare Xvfb, with no window manager.

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

xcb_atom_t atom(xcb_connection_t *x, const char *name)
{
    auto *reply = xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return value;
}

std::optional<std::uint32_t> windowPid(xcb_connection_t *x, xcb_window_t window, xcb_atom_t pidAtom)
{
    auto *reply = xcb_get_property_reply(
        x, xcb_get_property(x, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    std::optional<std::uint32_t> pid;
    if (reply && xcb_get_property_value_length(reply) == 4)
        pid = *static_cast<std::uint32_t *>(xcb_get_property_value(reply));
    std::free(reply);
    return pid;
}

bool painted(xcb_connection_t *x, xcb_window_t window)
{
    auto *geometry = xcb_get_geometry_reply(x, xcb_get_geometry(x, window), nullptr);
    if (!geometry)
        return false;
    const auto width = geometry->width, height = geometry->height;
    std::free(geometry);
    auto *image = xcb_get_image_reply(
        x, xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, width, height, ~0u), nullptr);
    if (!image)
        return false;
    const auto *pixels = reinterpret_cast<const std::uint32_t *>(xcb_get_image_data(image));
    const int count = xcb_get_image_data_length(image) / 4;
    const bool varied = count > 0 && std::any_of(pixels, pixels + count, [&](std::uint32_t p) {
                            return (p & 0xFFFFFF) != (pixels[0] & 0xFFFFFF);
                        });
    std::free(image);
    return varied;
}

long statusKb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

// Every descendant: children are listed per thread, and a program may start them from any of its threads.
std::vector<pid_t> childrenOf(pid_t parent)
{
    std::vector<pid_t> children;
    std::error_code error;
    const std::filesystem::path tasks = "/proc/" + std::to_string(parent) + "/task";
    for (const auto &task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream list(task.path() / "children");
        pid_t child;
        while (list >> child) {
            children.push_back(child);
            for (pid_t grandchild : childrenOf(child))
                children.push_back(grandchild);
        }
    }
    return children;
}

void end(pid_t pid)
{
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

} // namespace

int main(int argc, char **argv)
{
    double settle = 2.0;
    int first = 1;
    for (; first < argc && std::strcmp(argv[first], "--") != 0; ++first)
        if (std::strcmp(argv[first], "--settle") == 0 && first + 1 < argc)
            settle = std::atof(argv[++first]);
    if (++first >= argc) {
        std::fprintf(stderr, "usage: first-frame [--settle SECONDS] -- PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    xcb_connection_t *x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) {
        std::fprintf(stderr, "first-frame: no X display\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t pidAtom = atom(x, "_NET_WM_PID");
    xcb_flush(x);

    const auto start = Clock::now();
    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[first], nullptr, nullptr, argv + first, environ) != 0) {
        std::perror("first-frame: cannot start the program");
        return 1;
    }

    std::optional<xcb_window_t> window;
    double mapped = -1;
    double frame = -1;
    while (since(start) < 60'000 && frame < 0) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(x)) {
            if ((event->response_type & 0x7F) == XCB_MAP_NOTIFY && !window) {
                const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
                if (windowPid(x, map->window, pidAtom) == std::uint32_t(pid)) {
                    window = map->window;
                    mapped = since(start);
                }
            }
            std::free(event);
        }
        if (window && painted(x, *window))
            frame = since(start);
        else
            std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    if (frame < 0) {
        std::fprintf(stderr, "first-frame: no painted window within a minute\n");
        end(pid);
        return 1;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(settle));
    long children = 0;
    for (const pid_t child : childrenOf(pid))
        children += statusKb(child);
    std::printf("map_ms=%.1f frame_ms=%.1f rss_kb=%ld children_rss_kb=%ld\n", mapped, frame, statusKb(pid), children);
    end(pid);
    xcb_disconnect(x);
    return 0;
}
