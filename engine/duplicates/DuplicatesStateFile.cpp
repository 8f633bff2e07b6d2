#include "engine/duplicates/DuplicatesStateFile.h"

#include "engine/core/FileTimes.h"

#include "shared/core/OwnedFd.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>

namespace sorvik::engine {

DuplicatesStateFile::DuplicatesStateFile(std::filesystem::path dataDir)
    : m_dataDir(std::move(dataDir))
{ }

namespace {

// The change time is missing from sets saved before it was kept; such a copy loads, unverifiable.
bool validIdentity(const Json &i)
{
    const bool changed = !i.contains("changed_sec") ||
        (i["changed_sec"].is_number_integer() && i.contains("changed_nsec") && i["changed_nsec"].is_number_integer());
    return i.is_object() && i.contains("device") && i["device"].is_number_unsigned() && i.contains("inode") &&
        i["inode"].is_number_unsigned() && i.contains("modified_ms") && i["modified_ms"].is_number_integer() && changed;
}

// Sets saved before searches and copies were recorded have members only; they still load.
bool validGroup(const Json &g)
{
    if (!g.is_object() || !g.contains("sha256") || !g["sha256"].is_string() || !g.contains("size_bytes") ||
        !g["size_bytes"].is_number_unsigned() || !g.contains("members") || !g["members"].is_array())
        return false;
    const Json &members = g["members"];
    if (!std::all_of(members.begin(), members.end(), [](const Json &m) { return m.is_string(); }))
        return false;
    if (g.contains("root") && !g["root"].is_string())
        return false;
    if (g.contains("min_size_bytes") && !g["min_size_bytes"].is_number_unsigned())
        return false;
    if (!g.contains("identities"))
        return true;
    const Json &ids = g["identities"];
    return ids.is_array() && ids.size() == members.size() && std::all_of(ids.begin(), ids.end(), validIdentity);
}

Json groupJson(const DuplicatesStateFile::Group &g)
{
    Json members = Json::array(), identities = Json::array();
    bool known = true;
    for (const auto &c : g.members) {
        members.push_back(c.path);
        if (c.identity) {
            Json identity { { "device", c.identity->device },
                            { "inode", c.identity->inode },
                            { "modified_ms", c.identity->modifiedMs } };
            if (c.identity->changed) {
                identity["changed_sec"] = static_cast<std::int64_t>(c.identity->changed->tv_sec);
                identity["changed_nsec"] = static_cast<std::int64_t>(c.identity->changed->tv_nsec);
            }
            identities.push_back(std::move(identity));
        }
        known = known && c.identity.has_value();
    }
    Json j { { "sha256", g.sha256 }, { "size_bytes", g.sizeBytes }, { "members", std::move(members) } };
    if (known)
        j["identities"] = std::move(identities);
    if (!g.search.root.empty()) {
        j["root"] = g.search.root;
        j["min_size_bytes"] = g.search.minSizeBytes;
    }
    return j;
}

DuplicatesStateFile::Group groupOf(const Json &g)
{
    DuplicatesStateFile::Group group;
    group.sha256 = g["sha256"].get<std::string>();
    group.sizeBytes = g["size_bytes"].get<std::uint64_t>();
    const Json &members = g["members"];
    const Json *ids = g.contains("identities") ? &g["identities"] : nullptr;
    for (std::size_t i = 0; i < members.size(); ++i) {
        DuplicatesStateFile::Copy copy(members[i].get<std::string>());
        if (ids) {
            const Json &id = (*ids)[i];
            copy.identity =
                DuplicatesStateFile::Identity { id["device"].get<std::uint64_t>(), id["inode"].get<std::uint64_t>(),
                                                id["modified_ms"].get<std::int64_t>(), std::nullopt };
            if (id.contains("changed_sec")) {
                struct timespec changed
                {
                };
                changed.tv_sec = static_cast<time_t>(id["changed_sec"].get<std::int64_t>());
                changed.tv_nsec = static_cast<long>(id["changed_nsec"].get<std::int64_t>());
                copy.identity->changed = changed;
            }
        }
        group.members.push_back(std::move(copy));
    }
    if (g.contains("root")) {
        group.search.root = g["root"].get<std::string>();
        group.search.minSizeBytes = g.value("min_size_bytes", std::uint64_t(0));
    }
    return group;
}

// The file at path as lstat sees it, reached without following a link in any folder on the way, so a
// folder swapped for a link to another copy never passes for the copy it replaced.
bool statWithoutLinks(const std::string &path, struct stat &st)
{
    if (path.size() < 2 || path.front() != '/')
        return false;
    OwnedFd dir(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    std::size_t start = 1;
    while (dir.isValid()) {
        const std::size_t slash = path.find('/', start);
        const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        if (slash == std::string::npos)
            return ::fstatat(dir.get(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        dir = OwnedFd(::openat(dir.get(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        start = slash + 1;
    }
    return false;
}

enum class CopyState { same, changed, gone };

CopyState copyState(const DuplicatesStateFile::Copy &copy, std::uint64_t sizeBytes)
{
    struct stat st
    {
    };
    if (!statWithoutLinks(copy.path, st) || !S_ISREG(st.st_mode))
        return CopyState::gone;
    if (!copy.identity || !copy.identity->changed)
        return CopyState::changed;
    const DuplicatesStateFile::Identity &seen = *copy.identity;
    const bool same = seen.device == st.st_dev && seen.inode == st.st_ino &&
        seen.modifiedMs == unixMillis(st.st_mtim) && seen.changed->tv_sec == st.st_ctim.tv_sec &&
        seen.changed->tv_nsec == st.st_ctim.tv_nsec && static_cast<std::uint64_t>(st.st_size) == sizeBytes;
    return same ? CopyState::same : CopyState::changed;
}

// None when the set keeps a copy, as the search saw it, among those that do not go; otherwise why the
// copy asked for stays.
std::optional<CleanupOutcome> lastCopyOutcome(const DuplicatesStateFile::Group &g,
                                              const std::function<bool(const std::string &member)> &goes)
{
    bool changed = false;
    for (const auto &m : g.members) {
        if (goes(m.path))
            continue;
        const CopyState state = copyState(m, g.sizeBytes);
        if (state == CopyState::same)
            return std::nullopt;
        changed = changed || state == CopyState::changed;
    }
    return changed ? CleanupOutcome::refused("copies_changed") : CleanupOutcome::skipped("no_other_copy");
}

bool isWithin(const std::string &path, const std::string &folder)
{
    return path == folder ||
        (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
         (folder == "/" || path[folder.size()] == '/'));
}

// Held while one target's copies are checked and deleted. Any process deleting copies takes it, so
// the copy one counts as staying is never the one another is deleting.
class CopiesLock
{
public:
    explicit CopiesLock(const std::filesystem::path &file)
        : m_fd(::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600))
    {
        int result = -1;
        while (m_fd.isValid() && (result = ::flock(m_fd.get(), LOCK_EX)) != 0 && errno == EINTR) { }
        m_error = result == 0 ? 0 : errno;
    }
    // 0 when held.
    int error() const { return m_error; }

private:
    OwnedFd m_fd;
    int m_error = 0;
};

constexpr std::uint64_t kMaxBytes = std::uint64_t(2) << 30;

} // namespace

StateFile DuplicatesStateFile::store() const
{
    // The sets of a scan of millions of files take far more than the usual cap; a file cut off by the
    // cap would read as damaged and refuse every later deletion.
    return StateFile(file(), "The saved duplicate sets", StateFile::jsonList(validGroup), 0600, kMaxBytes);
}

bool DuplicatesStateFile::Search::covers(const Search &other) const
{
    if (root.empty() || other.root.empty())
        return true; // sets of an unknown search give way to any later one, as they always have
    const bool inside = root == "/" || other.root == root ||
        (other.root.size() > root.size() && other.root.compare(0, root.size(), root) == 0 &&
         other.root[root.size()] == '/');
    return inside && minSizeBytes <= other.minSizeBytes;
}

bool DuplicatesStateFile::save(const std::vector<Group> &groups) const
{
    return save({}, groups.size(), [&](std::size_t i) { return groups[i]; });
}

bool DuplicatesStateFile::save(const Search &search, std::size_t count,
                               const std::function<Group(std::size_t i)> &groupAt) const
{
    // The sets of earlier searches this one did not look over still protect their copies.
    std::vector<Group> kept = load().groups;
    std::erase_if(kept, [&](const Group &g) { return search.covers(g.search); });
    // Member paths are raw bytes; they are written as they are (invalid UTF-8 replaced never matches).
    // Every byte must reach the disk before the file replaces the sets saved before.
    return store().write(JsonWriter::Part([&](JsonWriter &writer) {
        writer.beginArray();
        for (std::size_t i = 0; i < count; ++i) {
            Group g = groupAt(i);
            g.search = search;
            writer.value(groupJson(g));
        }
        for (const auto &g : kept)
            writer.value(groupJson(g));
        writer.endArray();
    }));
}

DuplicatesStateFile::Sets DuplicatesStateFile::load() const
{
    const StateFile::Contents contents = store().read();
    Sets sets;
    sets.lost = contents.state == StateFile::State::Lost;
    sets.warning = contents.warning;
    if (!contents.usable())
        return sets;
    for (const auto &g : contents.value)
        sets.groups.push_back(groupOf(g));
    return sets;
}

std::string DuplicatesStateFile::keepLastCopies(std::vector<CleanupTarget> &targets) const
{
    const Sets sets = load();
    if (sets.lost) {
        for (auto &t : targets) {
            if (!t.decided)
                t.decided = CleanupOutcome::refused("duplicates_damaged");
        }
        return sets.warning + " Nothing is deleted until duplicates has looked for them again.";
    }
    const auto &groups = sets.groups;
    if (groups.empty())
        return sets.warning;
    std::map<std::string, std::size_t> pending; // path -> target index, for items still to delete
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (!targets[i].decided)
            pending.emplace(targets[i].path, i);
    }
    // The targets that take a copy along: the copy itself and every folder above it that is to go.
    auto takenBy = [&](const std::string &member) {
        std::vector<std::size_t> covering;
        for (std::string p = member; p.size() > 1;) {
            if (const auto it = pending.find(p); it != pending.end())
                covering.push_back(it->second);
            const auto slash = p.rfind('/');
            if (slash == std::string::npos)
                break;
            p.resize(slash == 0 ? 1 : slash);
        }
        return covering;
    };
    for (const auto &g : groups) {
        std::vector<std::size_t> keep; // the targets to leave so that one copy stays
        for (const auto &m : g.members) {
            if (auto covering = takenBy(m.path); !covering.empty() && (keep.empty() || covering.size() <= keep.size()))
                keep = std::move(covering);
        }
        if (keep.empty())
            continue;
        const auto stays = lastCopyOutcome(g, [&](const std::string &member) { return !takenBy(member).empty(); });
        if (!stays)
            continue;
        for (const std::size_t i : keep) {
            targets[i].decided = *stays;
            pending.erase(targets[i].path);
        }
    }
    return sets.warning;
}

DuplicatesStateFile::Guard DuplicatesStateFile::deletionGuard() const
{
    struct Loaded
    {
        Sets sets;
        std::vector<std::pair<std::string, std::size_t>> byPath; // each copy's path and set, by path
    };
    // Read at the first deletion, after any question was answered: a search that ran meanwhile counts.
    auto loaded = std::make_shared<std::optional<Loaded>>();
    return [self = *this, loaded](const CleanupTarget &target, const Remove &remove) {
        if (!*loaded) {
            Loaded fresh { self.load(), {} };
            for (std::size_t i = 0; i < fresh.sets.groups.size(); ++i) {
                for (const auto &m : fresh.sets.groups[i].members)
                    fresh.byPath.emplace_back(m.path, i);
            }
            std::sort(fresh.byPath.begin(), fresh.byPath.end());
            *loaded = std::move(fresh);
        }
        const Loaded &l = **loaded;
        if (l.sets.lost)
            return CleanupOutcome::refused("duplicates_damaged");
        // The sets with a copy at the target or inside it.
        const std::string &path = target.path;
        std::set<std::size_t> touched;
        for (auto it = std::lower_bound(l.byPath.begin(), l.byPath.end(), std::make_pair(path, std::size_t(0)));
             it != l.byPath.end() && it->first.starts_with(path); ++it) {
            if (isWithin(it->first, path))
                touched.insert(it->second);
        }
        if (touched.empty())
            return remove();
        const CopiesLock lock(self.m_dataDir / "duplicates-deletions.lock");
        if (lock.error() != 0)
            return CleanupOutcome::failedWith(lock.error());
        const auto goes = [&](const std::string &member) {
            return isWithin(member, path);
        };
        for (const std::size_t g : touched) {
            if (auto stays = lastCopyOutcome(l.sets.groups[g], goes))
                return *stays;
        }
        return remove();
    };
}

} // namespace sorvik::engine
