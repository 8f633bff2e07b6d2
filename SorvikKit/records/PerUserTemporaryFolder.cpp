#include "SorvikKit/records/PerUserTemporaryFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvik {

namespace {

// A real folder (not a link), owned by us, that nobody else may enter.
bool isPrivateFolder(const std::filesystem::path &path)
{
    struct stat st
    {
    };
    if (::lstat(path.c_str(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 0777) == 0700;
}

} // namespace

std::filesystem::path PerUserTemporaryFolder::locate(const std::optional<std::string> &runtimeDir,
                                                     const std::filesystem::path &tmpRoot)
{
    if (runtimeDir && !runtimeDir->empty() && isPrivateFolder(*runtimeDir))
        return *runtimeDir;

    const std::filesystem::path fallback = tmpRoot / ("sorvik-" + std::to_string(::getuid()));
    if (::mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST)
        throw Error("cannot create " + fallback.string() + ": " + std::strerror(errno));
    // Whether we just made it or found it, it must be ours alone: another user may have planted it.
    if (!isPrivateFolder(fallback))
        throw Error(fallback.string() + " is not a private folder of this user");
    return fallback;
}

std::filesystem::path PerUserTemporaryFolder::locate()
{
    const char *runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    return locate(runtimeDir ? std::optional<std::string>(runtimeDir) : std::nullopt);
}

} // namespace sorvik
