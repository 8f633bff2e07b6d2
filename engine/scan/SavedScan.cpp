/*
 * Turns a command's arguments into an opened index whose root has been checked, or into the answer
 * that says why there is none. scopeOf picks the scope, open reads that scope's index file through
 * a small cache kept for the life of the process, and openIfAny wraps open for callers that can go
 * on without a scan. When the result is empty, the caller's Answer has been filled in. The cache
 * is locked by a mutex and hands out shared, read-only indexes, so one that a request still holds
 * outlives its removal from the cache.
 */
#include "engine/scan/SavedScan.h"

#include "engine/core/PathValue.h"

#include <chrono>
#include <list>
#include <mutex>
#include <sys/stat.h>

namespace sorvik::engine {
namespace fs = std::filesystem;

namespace {

// A comparison of bytes that never touches the disk. The character after the prefix must be a
// slash: root /home/a holds /home/a/b but not /home/ab.
bool holds(const std::string &root, const std::string &path)
{
    // This root ends in its own slash, so the general test would look for a second one: for /usr
    // it would find u at path[1].
    if (root == "/")
        return !path.empty() && path[0] == '/';
    return path == root ||
        (path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/');
}

std::string scopeText(const ScanScope &scope)
{
    return scope.kind == ScanScope::Kind::Drive ? std::string("the drive") : PathValue::fromBytes(scope.root).display;
}

// The newest saved scan whose root holds path.
std::optional<ScanScope> scanHolding(const fs::path &dataDir, const std::string &path)
{
    std::optional<ScanScope> best;
    std::int64_t bestTime = 0;
    std::error_code ec;
    // A missing scans folder sets ec and leaves the result empty; an error while stepping ends the
    // search with the best scan found so far.
    for (fs::directory_iterator it(dataDir / "scans", ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path file = it->path();
        if (file.extension() != ".idx")
            continue;
        // Reads the header and the root, not the body, so trying every file stays cheap. A file
        // with a broken header or of another version gives no root and is passed over.
        const auto root = ScanIndex::peekRoot(file);
        if (!root || !holds(*root, path))
            continue;
        ScanScope scope;
        scope.kind = file.filename() == "drive.idx" ? ScanScope::Kind::Drive : ScanScope::Kind::Path;
        scope.root = *root;
        struct stat st
        {
        };
        // A file counts only under the name its scope is saved as. A renamed copy is skipped,
        // because open would look for the scope under the proper name and not here.
        if (scope.indexFile(dataDir) != file || ::stat(file.c_str(), &st) != 0)
            continue;
        const std::int64_t time = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        if (!best || time > bestTime) {
            best = scope;
            bestTime = time;
        }
    }
    return best;
}

// Indexes opened before, for the requests of one `serve` process. A file is taken as unchanged when
// its identity, size and times are; a file changed less than two seconds ago is always opened again,
// because two writes within one tick of the file system's clock leave the same times.
class OpenIndexes
{
public:
    // The stat comes before the read on purpose. If the file is replaced in between, the new index
    // is kept with the old stat, the next request sees a difference and opens the file again.
    // Reading happens outside the lock, so a slow open doesn't hold up other requests; two threads
    // may then open the same file, and the later entry replaces the earlier.
    std::shared_ptr<const ScanIndex> open(const fs::path &file, std::string &error, ScanIndex::Failure &failure)
    {
        struct stat st
        {
        };
        const bool known = ::stat(file.c_str(), &st) == 0 && settled(st);
        if (known) {
            std::lock_guard lock(m_mutex);
            for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
                if (it->file == file && same(it->st, st)) {
                    // Moves the entry to the front, which keeps the list in order of last use; the
                    // iterator stays valid, so its index can be read afterwards.
                    m_entries.splice(m_entries.begin(), m_entries, it);
                    return it->index;
                }
            }
        }
        std::shared_ptr<const ScanIndex> index = ScanIndex::open(file, &error, &failure);
        std::lock_guard lock(m_mutex);
        // Runs even when opening failed, so an outdated index of this file is not kept in memory.
        m_entries.remove_if([&](const Entry &e) { return e.file == file; });
        if (index && known) {
            m_entries.push_front({ file, st, index });
            if (m_entries.size() > kKept)
                m_entries.pop_back();
        }
        return index;
    }

private:
    static constexpr std::size_t kKept = 4;
    struct Entry
    {
        fs::path file;
        struct stat st;
        std::shared_ptr<const ScanIndex> index;
    };

    // Uses the change time, which programs can't set back as they can the modification time. A
    // time in the future gives a negative age and so counts as not settled.
    static bool settled(const struct stat &st)
    {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        const auto changed = std::chrono::seconds(st.st_ctim.tv_sec) + std::chrono::nanoseconds(st.st_ctim.tv_nsec);
        return now - changed > std::chrono::seconds(2);
    }
    static bool same(const struct stat &a, const struct stat &b)
    {
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
            a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
            a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
    }

    std::mutex m_mutex;
    std::list<Entry> m_entries;
};

} // namespace

std::string SavedScan::absolutePath(std::string_view given)
{
    std::error_code ec;
    const fs::path absolute = fs::absolute(fs::path(given), ec);
    if (ec)
        return std::string(given);
    const fs::path real = fs::weakly_canonical(absolute, ec);
    std::string text = (ec ? absolute.lexically_normal() : real).string();
    // Normalizing can leave a trailing slash: /a/b/ becomes /a/b, while the size test keeps /
    // itself from becoming empty.
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

std::optional<ScanScope> SavedScan::scopeOf(const CommandContext &ctx, Answer &failure, std::string_view path)
{
    // Without a scope, the scan that holds the path asked about, else the working folder, as a shell
    // user means it; the app always names its scope.
    if (!ctx.option("--scope") && !ctx.option("--path")) {
        if (auto holding = scanHolding(ctx.dataDir(), absolutePath(path.empty() ? std::string_view(".") : path)))
            return holding;
    }
    std::string error;
    auto scope = ScanScope::fromArgs(ctx, &error);
    if (!scope)
        failure = Answer::failed("invalid_argument", error, 2);
    return scope;
}

std::optional<SavedScan> SavedScan::open(const CommandContext &ctx, Answer &failure, std::string_view path)
{
    auto scope = scopeOf(ctx, failure, path);
    if (!scope)
        return std::nullopt;
    std::string error;
    auto kind = ScanIndex::Failure::None;
    // Never destroyed: requests may still be answered on other threads while the process exits.
    static auto *opened = new OpenIndexes;
    auto index = opened->open(scope->indexFile(ctx.dataDir()), error, kind);
    // A hash collision between two folders would show the wrong folder's scan: check the root.
    if (index && index->name(ScanIndex::kRoot) == scope->root)
        return SavedScan { std::move(*scope), std::move(index) };
    // Another folder's index under this name means this scope has no scan, so the answer is the
    // one for a missing file.
    if (index)
        kind = ScanIndex::Failure::Missing;
    const std::string of = scopeText(*scope);
    switch (kind) {
    case ScanIndex::Failure::Damaged:
        failure = Answer::failed("scan_damaged", "The saved scan of " + of + " is damaged. Scan it again.");
        break;
    case ScanIndex::Failure::Unreadable:
        failure = Answer::failed("scan_unreadable", "The saved scan of " + of + " couldn't be read (" + error + ").");
        break;
    case ScanIndex::Failure::OlderVersion:
        failure = Answer::notFound(
            "path_not_scanned", "The saved scan of " + of + " is from an older version of Disk Sorvik. Scan it again.");
        break;
    case ScanIndex::Failure::NewerVersion:
        failure = Answer::notFound(
            "path_not_scanned", "The saved scan of " + of + " is from a newer version of Disk Sorvik. Scan it again.");
        break;
    default:
        failure = Answer::notFound("path_not_scanned", "There is no saved scan of " + of + ". Scan it first.");
        break;
    }
    return std::nullopt;
}

std::optional<SavedScan> SavedScan::openIfAny(const CommandContext &ctx, Answer &failure,
                                              std::vector<std::string> &warnings)
{
    // Worked out before open because open gives no scope back when it fails, and the result with a
    // null index still needs one. A bad scope remains a failure here.
    auto scope = scopeOf(ctx, failure);
    if (!scope)
        return std::nullopt;
    Answer why;
    if (auto scan = open(ctx, why))
        return scan;
    if (why.status == "failed")
        warnings.push_back(why.errors.front().message);
    return SavedScan { std::move(*scope), nullptr };
}

} // namespace sorvik::engine
