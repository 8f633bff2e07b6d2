#include "engine/clean/SafeDeleter.h"

#include "engine/core/EntryStat.h"
#include "engine/core/PathText.h"
#include "shared/core/OwnedFd.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <unistd.h>
#include <vector>

namespace sorvik::engine {

namespace {

constexpr int kDirFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// Descriptors kept open on the way down; a deeper walk reopens the folders above as it comes back up.
constexpr std::size_t kOpenLevels = 32;

// Write and search access for a read-only folder of ours; the mode to give back, or none when nothing
// was lent.
std::optional<mode_t> lendWriteAccess(int dirFd)
{
    struct stat st
    {
    };
    if (::fstat(dirFd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & S_IWUSR) == 0 &&
        ::fchmod(dirFd, (st.st_mode & 07777) | S_IWUSR | S_IXUSR) == 0)
        return st.st_mode & 07777;
    return std::nullopt;
}

// Gives a read-only folder of ours write access for as long as its entries are removed, then its own mode
// back: a folder that stays is left as it was.
class LentWriteAccess
{
public:
    explicit LentWriteAccess(int dirFd)
        : m_fd(dirFd)
        , m_mode(lendWriteAccess(dirFd))
    { }
    ~LentWriteAccess()
    {
        if (m_mode)
            ::fchmod(m_fd, *m_mode);
    }
    LentWriteAccess(const LentWriteAccess &) = delete;
    LentWriteAccess &operator=(const LentWriteAccess &) = delete;
    bool lent() const { return m_mode.has_value(); }

private:
    int m_fd;
    std::optional<mode_t> m_mode;
};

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

// One folder on the way down.
struct SafeDeleter::Level
{
    OwnedFd fd; // closed while the walk is deeper than kOpenLevels below it
    dev_t device = 0;
    ino_t inode = 0;
    std::string name; // in its parent; empty for the folder the deletion started in
    std::uint64_t bytes = 0; // its own blocks, freed when it goes
    std::uint64_t token = 0;
    std::vector<std::string> names;
    std::size_t next = 0;
    std::optional<mode_t> lentMode; // the mode to give back once its entries are gone
    bool leftBefore = false; // the parent's leftSomething when this level was entered
};

// Names first, then removal: the listing is not disturbed by our own unlinks. A folder we may list but
// not change (ours, made read-only) gets write access while it is emptied.
bool SafeDeleter::listLevel(Level &level, Tally &tally)
{
    const int listFd = ::fcntl(level.fd.get(), F_DUPFD_CLOEXEC, 0);
    DIR *dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (!dir) {
        if (listFd >= 0)
            ::close(listFd);
        tally.firstErrno = tally.firstErrno ? tally.firstErrno : errno;
        tally.leftSomething = true;
        return false;
    }
    while (const dirent *entry = ::readdir(dir)) {
        const std::string_view n = entry->d_name;
        if (n != "." && n != "..")
            level.names.emplace_back(n);
    }
    ::closedir(dir);
    level.lentMode = lendWriteAccess(level.fd.get());
    return true;
}

void SafeDeleter::removeContents(int dirFd, const std::string &dirPath, dev_t device, std::uint64_t mount,
                                 std::uint64_t token, const Check &check, Tally &tally)
{
    std::vector<Level> levels(1);
    Level &top = levels.front();
    top.fd = OwnedFd(::fcntl(dirFd, F_DUPFD_CLOEXEC, 0));
    struct stat st
    {
    };
    if (!top.fd.isValid() || ::fstat(top.fd.get(), &st) != 0) {
        tally.firstErrno = tally.firstErrno ? tally.firstErrno : errno;
        tally.leftSomething = true;
        return;
    }
    top.device = st.st_dev;
    top.inode = st.st_ino;
    top.token = token;
    if (!listLevel(top, tally))
        return;
    while (!levels.empty()) {
        Level &level = levels.back();
        if (level.next == level.names.size()) {
            if (!leaveLevel(levels, tally))
                break;
            continue;
        }
        if (cancelled && cancelled()) {
            tally.stopped = true;
            tally.leftSomething = true;
            break;
        }
        removeEntry(levels, dirPath, device, mount, check, tally);
    }
    // Stopped part-way: every folder still on the way gets its own mode back.
    while (!levels.empty() && leaveLevel(levels, tally)) { }
    for (Level &level : levels) {
        if (level.lentMode && level.fd.isValid())
            ::fchmod(level.fd.get(), *level.lentMode);
    }
}

// The next entry of the deepest level: removed when it is not a folder, entered as a new level when it is.
void SafeDeleter::removeEntry(std::vector<Level> &levels, const std::string &dirPath, dev_t device, std::uint64_t mount,
                              const Check &check, Tally &tally)
{
    Level &level = levels.back();
    const std::string name = std::move(level.names[level.next++]);
    const int dirFd = level.fd.get();
    EntryStat entry;
    if (!EntryStat::at(dirFd, name.c_str(), entry))
        return; // gone meanwhile
    const struct stat &st = entry.st;
    // Asked as each entry is reached, not in a pass before: what appears in a folder already
    // checked is found here all the same.
    std::uint64_t childToken = 0;
    if (check.entry) {
        const Known known = check.entry(level.token, name, st, childToken);
        if (known != Known::same) {
            (known == Known::unknown ? tally.appeared : tally.changed) = true;
            tally.leftSomething = true;
            return;
        }
    }
    if (!S_ISDIR(st.st_mode)) {
        // unlinkat removes the name itself; a symbolic link is never followed.
        if (unlinkEntry(dirFd, name.c_str(), 0, tally))
            removed(st.st_nlink <= 1 ? allocated(st) : 0, tally);
        return;
    }
    if (entry.startsMount(device, mount)) {
        tally.leftSomething = true; // a mount point: what is mounted there stays as it is
        return;
    }
    if (beforeOpen) {
        std::string path = dirPath;
        for (std::size_t i = 1; i < levels.size(); ++i)
            path = join(path, levels[i].name);
        beforeOpen(path, name);
    }
    Level child;
    child.fd = OwnedFd(::openat(dirFd, name.c_str(), kDirFlags));
    struct stat opened
    {
    };
    if (!child.fd.isValid() || ::fstat(child.fd.get(), &opened) != 0 || opened.st_ino != st.st_ino ||
        opened.st_dev != st.st_dev) {
        // Replaced by a link or another folder since we looked: leave it.
        if (tally.firstErrno == 0)
            tally.firstErrno = child.fd.isValid() ? ESTALE : errno;
        tally.leftSomething = true;
        return;
    }
    child.device = opened.st_dev;
    child.inode = opened.st_ino;
    child.name = name;
    child.bytes = allocated(opened);
    child.token = childToken;
    child.leftBefore = tally.leftSomething;
    tally.leftSomething = false;
    listLevel(child, tally);
    levels.push_back(std::move(child));
    if (levels.size() > kOpenLevels + 1)
        levels[levels.size() - kOpenLevels - 1].fd.reset();
}

// Ends the deepest level: gives its mode back, then, when nothing stayed inside, removes it from its
// parent. A parent whose descriptor was closed is opened again as the folder's "..", and only when it
// is still the very folder entered on the way down: a folder moved elsewhere meanwhile is never emptied
// from where it now lies. False when the walk cannot go on.
bool SafeDeleter::leaveLevel(std::vector<Level> &levels, Tally &tally)
{
    Level &level = levels.back();
    if (level.lentMode)
        ::fchmod(level.fd.get(), *level.lentMode);
    level.lentMode.reset();
    if (levels.size() == 1) {
        levels.pop_back();
        return true;
    }
    Level &parent = levels[levels.size() - 2];
    if (!parent.fd.isValid()) {
        OwnedFd up(::openat(level.fd.get(), "..", kDirFlags));
        struct stat st
        {
        };
        if (!up.isValid() || ::fstat(up.get(), &st) != 0 || st.st_dev != parent.device || st.st_ino != parent.inode) {
            if (tally.firstErrno == 0)
                tally.firstErrno = up.isValid() ? ESTALE : errno;
            tally.leftSomething = true;
            levels.pop_back();
            return false;
        }
        parent.fd = std::move(up);
    }
    const bool leftInside = tally.leftSomething;
    const bool leftBefore = level.leftBefore;
    const std::string name = std::move(level.name);
    const std::uint64_t bytes = level.bytes;
    levels.pop_back();
    tally.leftSomething = leftBefore || leftInside;
    if (!leftInside && !tally.stopped && unlinkEntry(parent.fd.get(), name.c_str(), AT_REMOVEDIR, tally))
        removed(bytes, tally);
    return true;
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
