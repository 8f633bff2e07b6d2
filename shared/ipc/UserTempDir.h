#pragma once
// The per-user temporary folder for sockets and hand-off files: $XDG_RUNTIME_DIR when it is ours and
// private, else /tmp/sorvik-<uid>, created private and checked so another user cannot have planted it.

#include "shared/core/Environment.h"

#include <optional>
#include <string>
#include <sys/types.h>

namespace sorvik {

struct UserTempDir
{
    // none when neither folder is usable. tmpRoot stands in for /tmp in tests.
    static std::optional<std::string> find(const Environment &environment, uid_t uid,
                                           const std::string &tmpRoot = "/tmp");

    // A real folder (not a link) owned by uid with mode exactly 0700.
    static bool isPrivateFolder(const std::string &path, uid_t uid);
};

} // namespace sorvik
