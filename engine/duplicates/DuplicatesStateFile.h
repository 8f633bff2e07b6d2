#pragma once
// The sets of identical files the duplicates searches found, kept in the data directory (a StateFile)
// so that a later deletion never removes the last copy of a set. Each search keeps its own sets: a
// later search of another folder or with a larger minimum size never drops the protection of an
// earlier one; only a search that looked at least as widely replaces it.

#include "engine/clean/CleanupRun.h"
#include "engine/core/StateFile.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace sorvik::engine {

class DuplicatesStateFile
{
public:
    // A copy as the scan saw it: a copy counts as staying only while it is still this very file.
    struct Identity
    {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t modifiedMs = 0;
        // The inode's change time when the search read the copy. Nobody can set it back, so a copy
        // edited in place with its modification time put back still shows as changed. Sets saved
        // before it was kept have none, and such a copy is never taken to stay.
        std::optional<struct timespec> changed;
    };

    struct Copy
    {
        Copy(std::string p = {}, std::optional<Identity> seen = std::nullopt)
            : path(std::move(p))
            , identity(seen)
        { }
        Copy(const char *p)
            : path(p)
        { }
        std::string path;
        // None in sets saved before copies were recorded this way: such a copy is never taken to stay.
        std::optional<Identity> identity;
    };

    // Which search found a set: its scanned root and its minimum size. Empty root: not known.
    struct Search
    {
        std::string root;
        std::uint64_t minSizeBytes = 0;

        // Whether this search looked at everything `other` did.
        bool covers(const Search &other) const;
    };

    struct Group
    {
        std::string sha256;
        std::uint64_t sizeBytes = 0;
        std::vector<Copy> members;
        Search search;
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
    // The sets a search found, made only as they are written so that millions of copies are never held
    // twice; the sets of earlier searches it does not cover are kept.
    bool save(const Search &search, std::size_t count, const std::function<Group(std::size_t i)> &groupAt) const;
    Sets load() const;

    // For each set whose every copy is about to go (or is already gone), the last copy asked for is kept
    // and reported as skipped with the reason no_other_copy. A copy inside a selected folder goes with
    // the folder, so the folder is what is kept then. A copy left on disk counts only while its path
    // leads, through no link, to the file the scan saw (device, inode, size and modification time);
    // when the others are there but not as they were, the copy asked for is refused (copies_changed).
    // When the sets are lost, nothing is deleted until duplicates has run again (refused:
    // duplicates_damaged). Returns a warning for the answer, or "".
    std::string keepLastCopies(std::vector<CleanupTarget> &targets) const;

    // The same rule again at the moment each target is deleted, after any question was answered: run
    // around the deletion of one target, it takes the lock every such deletion takes, then deletes only
    // while each set the target takes copies of keeps a copy outside it as the search saw it. So two
    // deletions at once never each count the other's copy as the one that stays.
    using Remove = std::function<CleanupOutcome()>;
    using Guard = std::function<CleanupOutcome(const CleanupTarget &target, const Remove &remove)>;
    Guard deletionGuard() const;

    std::filesystem::path file() const { return m_dataDir / "duplicates.json"; }

private:
    StateFile store() const;

    std::filesystem::path m_dataDir;
};

} // namespace sorvik::engine
