#pragma once
// Sets of files with identical content, each with its copies, and what deleting every copy but one
// would free. Names each set and cuts a copy's folder into crumbs relative to the searched folders.

#include "SorvikKit/records/PathValue.h"
#include "shared/core/JsonDecode.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

struct DuplicatesResult
{
    struct Member
    {
        PathValue path;
        std::uint64_t allocatedBytes = 0;
        std::optional<std::int64_t> modifiedUnix; // whole seconds, unlike other engine times
        bool clone = false;
        bool otherNames = false;

        std::optional<json::SystemTime> modified() const;

        friend bool operator==(const Member &, const Member &) = default;
    };

    struct Group
    {
        std::string sha256;
        std::uint64_t sizeBytes = 0;
        std::uint64_t reclaimableBytes = 0;
        std::vector<Member> members;

        const std::string &id() const { return sha256; }
        // The first copy's file name; empty for a set without copies.
        std::string name() const;

        friend bool operator==(const Group &, const Group &) = default;
    };

    std::vector<PathValue> roots;
    std::uint64_t minSizeBytes = 0;
    std::uint64_t reclaimableBytes = 0;
    std::vector<Group> groups;

    // The folder holding `path` as crumbs: from the longest searched folder that holds it ("Home" when
    // that folder is the home folder), else from the file system's root.
    static std::vector<std::string> folderCrumbs(std::string_view path, std::string_view home,
                                                 const std::vector<PathValue> &roots);

    friend bool operator==(const DuplicatesResult &, const DuplicatesResult &) = default;
};

void fromJson(const json::Json &j, DuplicatesResult::Member &out);
void fromJson(const json::Json &j, DuplicatesResult::Group &out);
void fromJson(const json::Json &j, DuplicatesResult &out);

} // namespace sorvik
