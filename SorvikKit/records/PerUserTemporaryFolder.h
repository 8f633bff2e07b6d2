#pragma once
// The folder for this user's private temporary files (selection files, the approval socket):
// $XDG_RUNTIME_DIR when it is set, ours and 0700; else /tmp/sorvik-<uid>, created 0700 and checked.

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace sorvik {

struct PerUserTemporaryFolder
{
    struct Error : std::runtime_error
    {
        using std::runtime_error::runtime_error;
    };

    // runtimeDir is the value of XDG_RUNTIME_DIR (none or empty when unset); tmpRoot stands for /tmp.
    // Throws Error when the fallback folder exists but is not a private folder of ours.
    static std::filesystem::path locate(const std::optional<std::string> &runtimeDir,
                                        const std::filesystem::path &tmpRoot = "/tmp");
    // The same, read from the process environment.
    static std::filesystem::path locate();
};

} // namespace sorvik
