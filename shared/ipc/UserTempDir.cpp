#include "shared/ipc/UserTempDir.h"

#include <cerrno>
#include <sys/stat.h>

namespace sorvik {

bool UserTempDir::isPrivateFolder(const std::string &path, uid_t uid)
{
    struct stat st = {};
    if (::lstat(path.c_str(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == uid && (st.st_mode & 07777) == 0700;
}

std::optional<std::string> UserTempDir::find(const Environment &environment, uid_t uid, const std::string &tmpRoot)
{
    if (auto runtime = environmentValue(environment, "XDG_RUNTIME_DIR"); runtime && isPrivateFolder(*runtime, uid))
        return runtime;

    const std::string fallback = tmpRoot + "/sorvik-" + std::to_string(uid);
    // mkdir never follows a link, and an existing entry is only used after the checks below.
    if (::mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST)
        return std::nullopt;
    if (!isPrivateFolder(fallback, uid))
        return std::nullopt;
    return fallback;
}

} // namespace sorvik
