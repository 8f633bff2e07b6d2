#pragma once
// Reading a whole regular file in one go, with the status of the file that was actually read (so a
// caller can tell later whether the file at that path is still the same one). The file is opened
// without waiting: a pipe, a device or a socket in its place is refused, never opened for reading or
// read without end, and by default a link in its place is refused too, as the programs' own files are
// never links.

#include <cstdint>
#include <filesystem>
#include <limits>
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

    struct Options
    {
        bool keepOpen = false;
        // For files a user may keep as a link (a menu entry, a shell profile); never for files of ours.
        bool followLinks = false;
        // A longer file is refused (Failure::tooLarge) before more than this is read.
        std::uint64_t maxBytes = std::numeric_limits<std::uint64_t>::max();
    };

    enum class Failure {
        missing, // nothing at the path (or a folder on the way is missing)
        notRegular, // a link, pipe, device, socket or folder in its place
        tooLarge,
        unreadable, // there, but it could not be opened or read (no permission, an input error)
    };

    // The file's bytes; none when it is missing, not a regular file, too large or cannot be read, and
    // then *failure (when given) says which.
    static std::optional<WholeFile> read(const std::filesystem::path &path, const Options &options,
                                         Failure *failure = nullptr);
    static std::optional<WholeFile> read(const std::filesystem::path &path);
};

} // namespace sorvik
