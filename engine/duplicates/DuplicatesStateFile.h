#pragma once
// The sets of identical files the last duplicates search found, kept in the data directory (a
// StateFile) so that a later deletion never removes the last copy of a set.

#include "engine/clean/CleanupRun.h"
#include "engine/core/StateFile.h"

#include <filesystem>
#include <functional>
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

    struct Sets
    {
        std::vector<Group> groups;
        // The sets were damaged and no good copy is left: any item might be the last copy of a set.
        bool lost = false;
        std::string warning; // empty: nothing to tell
    };

    bool save(const std::vector<Group> &groups) const;
    // The same with each set made only as it is written, so that millions of copies are never held twice.
    bool save(std::size_t count, const std::function<Group(std::size_t i)> &groupAt) const;
    Sets load() const;

    // For each set whose every copy is about to go (or is already gone), the last copy asked for is kept
    // and reported as skipped with the reason no_other_copy. A copy inside a selected folder goes with
    // the folder, so the folder is what is kept then. When the sets are lost, nothing is deleted until
    // duplicates has run again (refused: duplicates_damaged). Returns a warning for the answer, or "".
    std::string keepLastCopies(std::vector<CleanupTarget> &targets) const;

    std::filesystem::path file() const { return m_dataDir / "duplicates.json"; }

private:
    StateFile store() const;

    std::filesystem::path m_dataDir;
};

} // namespace sorvik::engine
