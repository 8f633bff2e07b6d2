#pragma once
// Re-checks an item against the saved scan just before it is deleted: an item the scan saw must still
// be the same inode with the same size and modification time; an item inside the scanned folder that
// the scan never saw appeared afterwards and is left alone. Inside a folder, each entry is checked as
// the deletion reaches it, so only what the scan saw goes: a file that appeared or changed meanwhile
// stays, and so do the folders that hold it.

#include "engine/clean/SafeDeleter.h"
#include "engine/scan/ScanIndex.h"

#include <string>

namespace sorvik::engine {

class ScanRecheck
{
public:
    // index may be null (no saved scan): nothing can be compared and every item passes.
    explicit ScanRecheck(const ScanIndex *index)
        : m_index(index)
    { }

    SafeDeleter::Check checkFor(const std::string &path) const;

    // Why a path cannot be checked against the scan at all, or nothing: it lies outside the scanned
    // folder, or below a place the scan did not read whole (another mount, an unreadable or partly
    // read folder, a file), so the scan cannot tell that it was ever shown. Refused: path_not_scanned.
    std::optional<CleanupOutcome> unscanned(const std::string &path) const;

private:
    const ScanIndex *m_index;
};

} // namespace sorvik::engine
