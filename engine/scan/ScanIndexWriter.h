#pragma once
// Writes a scan index file (layout in ScanIndex.h) from a scan in memory, to a temporary file beside the
// target that is renamed into place, so an interrupted write never leaves a file that ScanIndex::open
// accepts. Each column takes the narrowest width its values fit.

#include "engine/scan/ScanIndex.h"
#include "engine/scan/ScanTable.h"

namespace sorvik::engine {

class ScanIndexWriter
{
public:
    // Creates the parent folder. False and *error on failure (a table whose folders do not cover
    // every entry included).
    static bool write(const std::filesystem::path &file, const ScanTable &table, const Json &report,
                      std::string *error);
};

} // namespace sorvik::engine
