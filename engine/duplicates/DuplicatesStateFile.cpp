#include "engine/duplicates/DuplicatesStateFile.h"

#include <algorithm>
#include <map>
#include <set>
#include <sys/stat.h>

namespace sorvik::engine {

DuplicatesStateFile::DuplicatesStateFile(std::filesystem::path dataDir)
    : m_dataDir(std::move(dataDir))
{ }

namespace {

bool validGroup(const Json &g)
{
    if (!g.is_object() || !g.contains("sha256") || !g["sha256"].is_string() || !g.contains("size_bytes") ||
        !g["size_bytes"].is_number_unsigned() || !g.contains("members") || !g["members"].is_array())
        return false;
    const Json &members = g["members"];
    return std::all_of(members.begin(), members.end(), [](const Json &m) { return m.is_string(); });
}

constexpr std::uint64_t kMaxBytes = std::uint64_t(2) << 30;

} // namespace

StateFile DuplicatesStateFile::store() const
{
    // The sets of a scan of millions of files take far more than the usual cap; a file cut off by the
    // cap would read as damaged and refuse every later deletion.
    return StateFile(file(), "The saved duplicate sets", StateFile::jsonList(validGroup), 0600, kMaxBytes);
}

bool DuplicatesStateFile::save(const std::vector<Group> &groups) const
{
    return save(groups.size(), [&](std::size_t i) { return groups[i]; });
}

bool DuplicatesStateFile::save(std::size_t count, const std::function<Group(std::size_t i)> &groupAt) const
{
    // Member paths are raw bytes; they are written as they are (invalid UTF-8 replaced never matches).
    // Every byte must reach the disk before the file replaces the sets saved before.
    return store().write(JsonWriter::Part([&](JsonWriter &writer) {
        writer.beginArray();
        for (std::size_t i = 0; i < count; ++i) {
            const Group g = groupAt(i);
            writer.value({ { "sha256", g.sha256 }, { "size_bytes", g.sizeBytes }, { "members", g.members } });
        }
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
    for (const auto &g : contents.value) {
        Group group;
        group.sha256 = g["sha256"].get<std::string>();
        group.sizeBytes = g["size_bytes"].get<std::uint64_t>();
        group.members = g["members"].get<std::vector<std::string>>();
        sets.groups.push_back(std::move(group));
    }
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
        for (const auto &m : g.members) {
            if (auto covering = takenBy(m); !covering.empty()) {
                if (keep.empty() || covering.size() <= keep.size())
                    keep = std::move(covering);
                continue;
            }
            struct stat st
            {
            };
            if (::lstat(m.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                static_cast<std::uint64_t>(st.st_size) == g.sizeBytes)
                ++survivors;
        }
        if (keep.empty() || survivors > 0)
            continue;
        for (const std::size_t i : keep) {
            targets[i].decided = CleanupOutcome::skipped("no_other_copy");
            pending.erase(targets[i].path);
        }
    }
    return sets.warning;
}

} // namespace sorvik::engine
