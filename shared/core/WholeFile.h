#pragma once
// Reading a whole regular file in one go, with the status of the file that was actually read (so a
// caller can tell later whether the file at that path is still the same one).

#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace sorvik {

struct WholeFile
{
    std::string bytes;
    struct stat info = {};

    // The file's bytes; none when it is missing, not a regular file, or cannot be read.
    static std::optional<WholeFile> read(const std::filesystem::path &path);
};

} // namespace sorvik
