/*
 * Creates the app's folder under the user's temporary base, or gives none when any step fails.
 */
#include "platform/instance/AppSocket.h"

#include "shared/ipc/UnixSocket.h"
#include "shared/ipc/UserTempDir.h"

#include <cerrno>
#include <sys/stat.h>

namespace sorvik::platform {

std::optional<std::string> AppSocket::folder(const Environment &environment, uid_t uid, const std::string &tmpRoot)
{
    const auto base = UserTempDir::find(environment, uid, tmpRoot);
    if (!base)
        return std::nullopt;
    const std::string folder = *base + "/com.qetra.DiskSorvik";
    // An existing folder passes here because EEXIST says nothing about its owner or mode; the
    // privacy check below decides.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return std::nullopt;
    if (!UserTempDir::isPrivateFolder(folder, uid) || socketPath(folder).size() > UnixSocket::kMaxPathBytes)
        return std::nullopt;
    return folder;
}

} // namespace sorvik::platform
