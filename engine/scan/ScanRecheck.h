#pragma once
// Re-checks an item against the saved scan just before it is deleted: an item the scan saw must still
// be the same inode with the same size and modification time, and a folder must still hold exactly the
// entries the scan saw, all the way down; an item inside the scanned folder that the scan never saw
// appeared afterwards. Either way it changed since it was listed and is left alone.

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
    // The same test on an lstat result, for callers that have one.
    bool changed(const std::string &path, const struct stat &st) const;

    // Why a path cannot be checked against the scan at all, or nothing: it lies outside the scanned
    // folder, or below a place the scan did not read whole (another mount, an unreadable or partly
    // read folder, a file), so the scan cannot tell that it was ever shown. Refused: path_not_scanned.
    std::optional<CleanupOutcome> unscanned(const std::string &path) const;

private:
    const ScanIndex *m_index;
};

} // namespace sorvik::engine
