#include "engine/clean/SafeDeleter.h"

#include "engine/core/EntryStat.h"
#include "engine/core/PathText.h"
#include "shared/core/OwnedFd.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace sorvik::engine {

namespace {

// Gives a read-only folder of ours write access for as long as its entries are removed, then its own mode
// back: a folder that stays is left as it was.
class LentWriteAccess
{
public:
    explicit LentWriteAccess(int dirFd)
    {
        struct stat st
        {
        };
        if (::fstat(dirFd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & S_IWUSR) == 0 &&
            ::fchmod(dirFd, (st.st_mode & 07777) | S_IWUSR | S_IXUSR) == 0) {
            m_fd = dirFd;
            m_mode = st.st_mode & 07777;
        }
    }
    ~LentWriteAccess()
    {
        if (m_fd >= 0)
            ::fchmod(m_fd, m_mode);
    }
    LentWriteAccess(const LentWriteAccess &) = delete;
    LentWriteAccess &operator=(const LentWriteAccess &) = delete;
    bool lent() const { return m_fd >= 0; }

private:
    int m_fd = -1;
    mode_t m_mode = 0;
};

constexpr int kDirFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::uint64_t allocated(const struct stat &st)
{
    return static_cast<std::uint64_t>(st.st_blocks) * 512;
}

std::vector<std::string> split(const std::string &path)
{
    std::vector<std::string> parts;
    std::size_t start = 1;
    while (start < path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::string join(const std::string &dir, const std::string &name)
{
    return dir == "/" ? "/" + name : dir + "/" + name;
}

} // namespace

void SafeDeleter::removed(std::uint64_t bytes, Tally &tally)
{
    ++tally.removed;
    tally.bytes += bytes;
    if (onRemoved)
        onRemoved(bytes);
}

// unlinkat, and once more after giving ourselves write access to a folder we own that lacks it
// (read-only module caches are made that way on purpose and are still ours to delete).
bool SafeDeleter::unlinkEntry(int dirFd, const char *name, int flags, Tally &tally)
{
    if (::unlinkat(dirFd, name, flags) == 0)
        return true;
    int err = errno;
    if (err == EACCES) {
        const LentWriteAccess access(dirFd);
        if (access.lent()) {
            if (::unlinkat(dirFd, name, flags) == 0)
                return true;
            err = errno;
        }
    }
    if (tally.firstErrno == 0)
        tally.firstErrno = err;
    tally.leftSomething = true;
    return false;
}

void SafeDeleter::removeContents(int dirFd, const std::string &dirPath, dev_t device, std::uint64_t mount,
                                 std::uint64_t token, const Check &check, Tally &tally)
{
    // Names first, then removal: the listing is not disturbed by our own unlinks.
    std::vector<std::string> names;
    {
        const int listFd = ::dup(dirFd);
        DIR *dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
        if (!dir) {
            if (listFd >= 0)
                ::close(listFd);
            tally.firstErrno = tally.firstErrno ? tally.firstErrno : errno;
            tally.leftSomething = true;
            return;
        }
        while (const dirent *entry = ::readdir(dir)) {
            const std::string_view n = entry->d_name;
            if (n != "." && n != "..")
                names.emplace_back(n);
        }
        ::closedir(dir);
    }
    // A folder we may list but not change (ours, made read-only) gets write access while it is emptied.
    const LentWriteAccess access(dirFd);

    for (const auto &name : names) {
        if (cancelled && cancelled()) {
            tally.stopped = true;
            tally.leftSomething = true;
            return;
        }
        EntryStat entry;
        if (!EntryStat::at(dirFd, name.c_str(), entry))
            continue; // gone meanwhile
        const struct stat &st = entry.st;
        // Asked as each entry is reached, not in a pass before: what appears in a folder already
        // checked is found here all the same.
        std::uint64_t childToken = 0;
        if (check.entry) {
            const Known known = check.entry(token, name, st, childToken);
            if (known != Known::same) {
                (known == Known::unknown ? tally.appeared : tally.changed) = true;
                tally.leftSomething = true;
                continue;
            }
        }
        if (!S_ISDIR(st.st_mode)) {
            // unlinkat removes the name itself; a symbolic link is never followed.
            if (unlinkEntry(dirFd, name.c_str(), 0, tally))
                removed(st.st_nlink <= 1 ? allocated(st) : 0, tally);
            continue;
        }
        if (entry.startsMount(device, mount)) {
            tally.leftSomething = true; // a mount point: what is mounted there stays as it is
            continue;
        }
        if (beforeOpen)
            beforeOpen(dirPath, name);
        OwnedFd child(::openat(dirFd, name.c_str(), kDirFlags));
        struct stat opened
        {
        };
        if (!child.isValid() || ::fstat(child.get(), &opened) != 0 || opened.st_ino != st.st_ino ||
            opened.st_dev != st.st_dev) {
            // Replaced by a link or another folder since we looked: leave it.
            if (tally.firstErrno == 0)
                tally.firstErrno = child.isValid() ? ESTALE : errno;
            tally.leftSomething = true;
            continue;
        }
        const bool leftBefore = tally.leftSomething;
        tally.leftSomething = false;
        removeContents(child.get(), join(dirPath, name), device, mount, childToken, check, tally);
        const bool leftInside = tally.leftSomething;
        tally.leftSomething = leftBefore || leftInside;
        if (tally.stopped)
            return;
        if (!leftInside && unlinkEntry(dirFd, name.c_str(), AT_REMOVEDIR, tally))
            removed(allocated(opened), tally);
    }
}

CleanupOutcome SafeDeleter::remove(const std::string &path, bool contentsOnly)
{
    return remove(path, contentsOnly, Check());
}

CleanupOutcome SafeDeleter::remove(const std::string &path, bool contentsOnly, const Check &check)
{
    if (!exactBytes && PathText::looksLossy(path))
        return CleanupOutcome::refused("lossy_path");
    const std::string normalized = PathText::normalizedAbsolute(path);
    if (normalized.empty() || normalized == "/")
        return CleanupOutcome::refused("invalid_path");

    const std::vector<std::string> parts = split(normalized);
    OwnedFd dir(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.isValid())
        return CleanupOutcome::failedWith(errno);
    std::string dirPath = "/";
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        if (beforeOpen)
            beforeOpen(dirPath, parts[i]);
        OwnedFd next(::openat(dir.get(), parts[i].c_str(), kDirFlags));
        if (!next.isValid()) {
            const int err = errno;
            if (err == ENOENT)
                return CleanupOutcome::skipped("not_found");
            return CleanupOutcome::failedWith(err, err == ELOOP || err == ENOTDIR ? "symlink_in_path" : "");
        }
        dir = std::move(next);
        dirPath = join(dirPath, parts[i]);
    }

    const std::string &name = parts.back();
    EntryStat parent, entry;
    if (!EntryStat::of(dir.get(), parent) || !EntryStat::at(dir.get(), name.c_str(), entry)) {
        const int err = errno;
        return err == ENOENT ? CleanupOutcome::skipped("not_found") : CleanupOutcome::failedWith(err);
    }
    const struct stat &st = entry.st;
    if (check.item) {
        if (auto verdict = check.item(st))
            return *verdict;
    }
    if (S_ISDIR(st.st_mode) && entry.startsMount(parent.st.st_dev, parent.mountId))
        return CleanupOutcome::refused("mount_point");

    Tally tally;
    if (!S_ISDIR(st.st_mode)) {
        if (contentsOnly)
            return CleanupOutcome::refused("not_a_folder");
        if (!unlinkEntry(dir.get(), name.c_str(), 0, tally))
            return CleanupOutcome::failedWith(tally.firstErrno);
        removed(st.st_nlink <= 1 ? allocated(st) : 0, tally);
        CleanupOutcome done;
        done.bytes = tally.bytes;
        return done;
    }

    if (beforeOpen)
        beforeOpen(dirPath, name);
    OwnedFd item(::openat(dir.get(), name.c_str(), kDirFlags));
    EntryStat opened;
    if (!item.isValid() || !EntryStat::of(item.get(), opened) || opened.st.st_ino != st.st_ino ||
        opened.st.st_dev != st.st_dev)
        return CleanupOutcome::failedWith(item.isValid() ? ESTALE : errno, "changed_during_delete");

    removeContents(item.get(), normalized, st.st_dev, opened.mountId, check.root, check, tally);
    if (!contentsOnly && !tally.leftSomething && !tally.stopped &&
        unlinkEntry(dir.get(), name.c_str(), AT_REMOVEDIR, tally))
        removed(allocated(st), tally);

    return outcomeOf(tally);
}

CleanupOutcome SafeDeleter::outcomeOf(const Tally &tally)
{
    CleanupOutcome outcome;
    outcome.bytes = tally.bytes;
    if (tally.stopped && tally.removed == 0)
        return CleanupOutcome::skipped("cancelled");
    if (tally.leftSomething || tally.stopped) {
        const bool heldBack = tally.appeared || tally.changed;
        outcome.result = tally.removed > 0 ? "partial" : heldBack && tally.firstErrno == 0 ? "skipped" : "failed";
        if (tally.stopped)
            outcome.reasonKind = "cancelled";
        else if (tally.appeared)
            outcome.reasonKind = "appeared_since_scan";
        else if (tally.changed)
            outcome.reasonKind = "changed_since_scan";
        if (tally.firstErrno != 0) {
            outcome.errnum = tally.firstErrno;
            outcome.error = std::strerror(tally.firstErrno);
        }
    }
    return outcome;
}

} // namespace sorvik::engine
