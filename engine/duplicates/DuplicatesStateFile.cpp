#include "engine/duplicates/DuplicatesStateFile.h"

#include "engine/core/FileTimes.h"

#include "shared/core/OwnedFd.h"

#include <algorithm>
#include <fcntl.h>
#include <map>
#include <set>
#include <sys/stat.h>

namespace sorvik::engine {

DuplicatesStateFile::DuplicatesStateFile(std::filesystem::path dataDir)
    : m_dataDir(std::move(dataDir))
{ }

namespace {

bool validIdentity(const Json &i)
{
    return i.is_object() && i.contains("device") && i["device"].is_number_unsigned() && i.contains("inode") &&
        i["inode"].is_number_unsigned() && i.contains("modified_ms") && i["modified_ms"].is_number_integer();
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
        if (c.identity)
            identities.push_back({ { "device", c.identity->device },
                                   { "inode", c.identity->inode },
                                   { "modified_ms", c.identity->modifiedMs } });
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
        if (ids)
            copy.identity = DuplicatesStateFile::Identity { (*ids)[i]["device"].get<std::uint64_t>(),
                                                            (*ids)[i]["inode"].get<std::uint64_t>(),
                                                            (*ids)[i]["modified_ms"].get<std::int64_t>() };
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
    if (!copy.identity)
        return CopyState::changed;
    const std::int64_t mtimeMs = unixMillis(st.st_mtim);
    const bool same = copy.identity->device == st.st_dev && copy.identity->inode == st.st_ino &&
        copy.identity->modifiedMs == mtimeMs && static_cast<std::uint64_t>(st.st_size) == sizeBytes;
    return same ? CopyState::same : CopyState::changed;
}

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
        std::size_t survivors = 0;
        bool changed = false;
        for (const auto &m : g.members) {
            if (auto covering = takenBy(m.path); !covering.empty()) {
                if (keep.empty() || covering.size() <= keep.size())
                    keep = std::move(covering);
                continue;
            }
            const CopyState state = copyState(m, g.sizeBytes);
            survivors += state == CopyState::same;
            changed = changed || state == CopyState::changed;
        }
        if (keep.empty() || survivors > 0)
            continue;
        for (const std::size_t i : keep) {
            targets[i].decided =
                changed ? CleanupOutcome::refused("copies_changed") : CleanupOutcome::skipped("no_other_copy");
            pending.erase(targets[i].path);
        }
    }
    return sets.warning;
}

} // namespace sorvik::engine
