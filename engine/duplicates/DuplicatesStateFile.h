#pragma once
// The sets of identical files the last duplicates search found, kept in the data directory so that a
// later deletion never removes the last copy of a set.

#include "engine/clean/CleanupRun.h"

#include <filesystem>
#include <string>
#include <vector>

namespace sorvik::engine {

class DuplicatesStateFile
{
public:
    struct Group
    {
        std::string sha256;
        std::uint64_t sizeBytes = 0;
        std::vector<std::string> members;
    };

    explicit DuplicatesStateFile(std::filesystem::path dataDir);

    bool save(const std::vector<Group> &groups) const;
    std::vector<Group> load() const;

    // For each set whose every copy is about to go (or is already gone), the last copy asked for is kept
    // and reported as skipped with the reason no_other_copy. A copy inside a selected folder goes with
    // the folder, so the folder is what is kept then.
    void keepLastCopies(std::vector<CleanupTarget> &targets) const;

    std::filesystem::path file() const { return m_dataDir / "duplicates.json"; }

private:
    std::filesystem::path m_dataDir;
};

} // namespace sorvik::engine
