#pragma once
// Used space of a saved scan divided into buckets by path rules for a Linux system and its homes.
// A rule names a folder (relative to a home, or absolute); everything below it belongs to its bucket
// until a deeper rule says otherwise. Some folder names (node_modules, .venv, ...) are developer data
// wherever they are.

#include "engine/scan/ScanIndex.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik::engine {

struct SpaceBreakdown
{
    struct Folder
    {
        NodeId node = 0;
        std::uint64_t allocatedBytes = 0;
    };
    struct Bucket
    {
        std::string id;
        std::string label;
        std::uint64_t allocatedBytes = 0;
        std::uint64_t files = 0;
        // The folders where a rule put this bucket, largest first.
        std::vector<Folder> folders;
    };

    // The bucket id a folder of the scan belongs to by a rule that knows more than its path (build
    // output beside its project file), or nullptr.
    using FolderBucket = std::function<const char *(NodeId folder, std::string_view name)>;

    std::vector<Bucket> buckets; // applications, app_data, developer, ai_agents, documents, media, downloads, system, other
    std::uint64_t totalAllocatedBytes = 0;

    // homes: extra home folders besides /root and every folder in /home (the user's own HOME).
    // folders: more absolute folders with their bucket id, such as the user's own XDG folders.
    // folderBucket, when given, is asked about every folder below the root; a bucket id it names holds
    // that folder and what lies below it.
    // cancelled is asked every few thousand entries; once it says yes the walk stops and the figures
    // are partial.
    static SpaceBreakdown compute(const ScanIndex &index, const std::vector<std::string> &homes,
                                  const std::vector<std::pair<std::string, std::string>> &folders = {},
                                  const FolderBucket &folderBucket = {}, const std::function<bool()> &cancelled = {});
    // The XDG user folders (Documents, Downloads, Music, Pictures, Videos, Desktop, Templates, Public)
    // of a home, from user-dirs.dirs in its config folder, with their buckets.
    static std::vector<std::pair<std::string, std::string>> userFolders(const std::string &home,
                                                                        const std::string &configHome);
};

} // namespace sorvik::engine
