#include "engine/duplicates/DuplicatesStateFile.h"

#include "engine/core/FileUtil.h"

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <sys/stat.h>

namespace sorvik::engine {

DuplicatesStateFile::DuplicatesStateFile(std::filesystem::path dataDir)
    : m_dataDir(std::move(dataDir))
{ }

bool DuplicatesStateFile::save(const std::vector<Group> &groups) const
{
    Json list = Json::array();
    for (const auto &g : groups)
        list.push_back({ { "sha256", g.sha256 }, { "size_bytes", g.sizeBytes }, { "members", g.members } });
    std::error_code ec;
    std::filesystem::create_directories(m_dataDir, ec);
    // Member paths are raw bytes; they are written as they are (invalid UTF-8 replaced never matches).
    // Every byte must reach the disk before the file replaces the sets saved before.
    return writeFileAtomically(file(), list.dump(-1, ' ', false, Json::error_handler_t::replace));
}

std::vector<DuplicatesStateFile::Group> DuplicatesStateFile::load() const
{
    std::vector<Group> groups;
    std::ifstream in(file());
    if (!in)
        return groups;
    std::stringstream text;
    text << in.rdbuf();
    const Json j = Json::parse(text.str(), nullptr, false);
    if (!j.is_array())
        return groups;
    for (const auto &g : j) {
        try {
            Group group;
            group.sha256 = g.at("sha256").get<std::string>();
            group.sizeBytes = g.at("size_bytes").get<std::uint64_t>();
            group.members = g.at("members").get<std::vector<std::string>>();
            groups.push_back(std::move(group));
        } catch (const Json::exception &) {
            continue;
        }
    }
    return groups;
}

void DuplicatesStateFile::keepLastCopies(std::vector<CleanupTarget> &targets) const
{
    const auto groups = load();
    if (groups.empty())
        return;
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
}

} // namespace sorvik::engine
