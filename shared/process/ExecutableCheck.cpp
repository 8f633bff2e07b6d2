/*
 * Examines an opened program file before it is run. refusal goes from the cheap checks to the
 * costly one: the file's type, mode and owner, then whether the path still leads to it, then each
 * folder up to the root, and last the digest of its contents. The first failed check supplies the
 * reason returned.
 */
#include "shared/process/ExecutableCheck.h"

#include "shared/process/FileDigest.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvik {

namespace {

// Root is accepted in either case; our effective user only when requireRoot is false.
bool trustedOwner(uid_t owner, bool requireRoot)
{
    return owner == 0 || (!requireRoot && owner == ::geteuid());
}

std::optional<std::string> realFolder(const std::string &path)
{
    const auto slash = path.rfind('/');
    // "app" gives ".", "/app" gives "/" and "/opt/app" gives "/opt". realpath allocates its
    // result, hence the free.
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(folder.c_str(), nullptr), &std::free);
    if (!resolved)
        return std::nullopt;
    return std::string(resolved.get());
}

std::string fileName(const std::string &path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A folder nobody but us or root can change: renaming or replacing what lies in it needs write access.
std::optional<std::string> folderRefusal(const std::string &folder)
{
    struct stat st = {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return "the folder " + folder + " cannot be examined";
    if (!trustedOwner(st.st_uid, false))
        return "the folder " + folder + " belongs to another user";
    const bool othersMayWrite = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    // In a sticky folder only an entry's owner, the folder's owner and root may rename or remove it.
    const bool rootSticky = st.st_uid == 0 && (st.st_mode & S_ISVTX) != 0;
    // Mode 0775 is refused, while a root-owned 1777 folder passes.
    if (othersMayWrite && !rootSticky)
        return "the folder " + folder + " is writable by others";
    return std::nullopt;
}

// Needs an absolute path with links resolved, as realFolder gives, since the walk ends only at a
// refusal or at "/": "/opt/x", "/opt", "/".
std::optional<std::string> ancestorsRefusal(std::string folder)
{
    for (;;) {
        if (auto refused = folderRefusal(folder))
            return refused;
        if (folder == "/")
            return std::nullopt;
        const auto slash = folder.rfind('/');
        folder = slash == 0 ? "/" : folder.substr(0, slash);
    }
}

} // namespace

int ExecutableCheck::open(const std::string &path)
{
    // O_NOFOLLOW covers only the last part of the path; links in the folders before it are
    // resolved later by realFolder.
    return ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
}

std::optional<std::string> ExecutableCheck::refusal(int fd, const std::string &path, const Rules &rules)
{
    struct stat file = {};
    if (::fstat(fd, &file) != 0 || !S_ISREG(file.st_mode))
        return "not a regular file";
    if ((file.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return "writable by others";
    if (!trustedOwner(file.st_uid, rules.requireRootOwner))
        return rules.requireRootOwner ? "not owned by root" : "owned by another user";

    const auto folder = realFolder(path);
    if (!folder)
        return "its folder cannot be resolved";
    // The checks on the folders only count for the file we hold: the path must still lead to it.
    struct stat named = {};
    // For the root folder the prefix is dropped, giving "/app" instead of "//app". Device and
    // inode together identify the file.
    const std::string resolved = (*folder == "/" ? "" : *folder) + "/" + fileName(path);
    if (::lstat(resolved.c_str(), &named) != 0 || named.st_dev != file.st_dev || named.st_ino != file.st_ino)
        return "the file was replaced while it was checked";
    if (auto refused = ancestorsRefusal(*folder))
        return refused;

    const auto digest = FileDigest::sha256(fd);
    if (!digest)
        return "it cannot be read";
    if (*digest != rules.sha256)
        return "its contents are not the expected ones";
    return std::nullopt;
}

bool ExecutableCheck::isScript(int fd)
{
    char head[2] = {};
    // Reads at offset 0 without moving the descriptor's position; a file shorter than two bytes is
    // no script.
    return ::pread(fd, head, sizeof head, 0) == 2 && head[0] == '#' && head[1] == '!';
}

} // namespace sorvik
