#pragma once
// Writes a scan index file (layout in ScanIndex.h) to a temporary file beside the target and renames
// it into place, so an interrupted write never leaves a file that ScanIndex::open accepts.

#include "engine/scan/ScanIndex.h"

#include <span>
#include <string_view>
#include <vector>

namespace sorvik::engine {

class ScanIndexWriter
{
public:
    // nodeChunks hold the nodes in id order; nameChunks are the string pool in order (node name offsets
    // already refer to the concatenation). Creates the parent folder. False and *error on failure.
    static bool write(const std::filesystem::path &file, std::span<const std::span<const IndexNode>> nodeChunks,
                      std::span<const std::string_view> nameChunks, const Json &report, std::string *error);

    // Completes a temporary file (open as fd at the path tmp) whose nodes (the same as nodeChunks) already
    // stand at their final place just after the header: adds the names and the report, cuts off anything
    // after them, writes the header and renames the file to file. Always closes fd; removes tmp on failure.
    static bool finish(int fd, const std::string &tmp, const std::filesystem::path &file,
                       std::span<const std::span<const IndexNode>> nodeChunks,
                       std::span<const std::string_view> nameChunks, const Json &report, std::string *error);
};

} // namespace sorvik::engine
