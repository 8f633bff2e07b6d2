#pragma once
// Reading a whole regular file in one go, with the status of the file that was actually read (so a
// caller can tell later whether the file at that path is still the same one).

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace sorvik {

struct WholeFile
{
    std::string bytes;
    struct stat info = {};
    // With keepOpen, the file stays open while this (or a copy) lives: its inode cannot be reused by
    // another file meanwhile, so info's device and inode name that file alone.
    std::shared_ptr<const void> held;

    // The file's bytes; none when it is missing, not a regular file, or cannot be read.
    static std::optional<WholeFile> read(const std::filesystem::path &path, bool keepOpen = false);
};

} // namespace sorvik
