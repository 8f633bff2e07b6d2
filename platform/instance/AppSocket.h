#pragma once
// Where the running app listens for links from its second launches, the monitor and the widget host:
// app.sock (and the app.lock that makes one instance the first) in com.qetra.DiskSorvik/ inside the
// per-user temporary folder, a private folder that nobody else can reach.

#include "shared/core/Environment.h"

#include <optional>
#include <string>
#include <sys/types.h>

namespace sorvik::platform {

struct AppSocket
{
    // The folder, created 0700 when missing; none when it cannot be made private or the socket path
    // would not fit a socket address. tmpRoot stands in for /tmp in tests.
    static std::optional<std::string> folder(const Environment &environment, uid_t uid,
                                             const std::string &tmpRoot = "/tmp");
    // The app's own pair is app.sock and app.lock; another program of ours that keeps one instance
    // (the widget host) uses its own name beside them.
    static std::string socketPath(const std::string &folder, const std::string &name = "app")
    {
        return folder + "/" + name + ".sock";
    }
    static std::string lockPath(const std::string &folder, const std::string &name = "app")
    {
        return folder + "/" + name + ".lock";
    }
};

} // namespace sorvik::platform
