#pragma once
// The list of paths handed to the engine's `apply`: a private JSON file that the caller removes once the
// command has ended.

#include "shared/core/Environment.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace sorvik {

struct SelectionFile
{
    // Writing failed; path() is the file that could not be written.
    struct WriteError : std::runtime_error
    {
        WriteError(std::filesystem::path path, const std::string &what)
            : std::runtime_error(what)
            , m_path(std::move(path))
        { }
        const std::filesystem::path &path() const { return m_path; }

    private:
        std::filesystem::path m_path;
    };

    static constexpr std::string_view kPrefix = "DiskSorvik-selection-";

    // Writes paths as a compact JSON array (slashes plain, UTF-8 as is) to a new file
    // DiskSorvik-selection-<UUID>.json in folder, mode 0600, and returns its path. Never follows a link
    // and never reuses a file that exists.
    static std::filesystem::path write(const std::vector<std::string> &paths, const std::filesystem::path &folder);
    // The same in the user's private temporary folder, found as the approval socket's is (UserTempDir);
    // WriteError when there is none.
    static std::filesystem::path write(const std::vector<std::string> &paths,
                                       const Environment &environment = currentEnvironment());

    // Creates exactly this file with the list; fails when anything, a link included, is already there.
    static void writeFile(const std::vector<std::string> &paths, const std::filesystem::path &file);

    // Removes a file that write returned; a failure is ignored, there is nothing left to do about it.
    static void remove(const std::filesystem::path &file) noexcept;

    // The bytes write puts in the file.
    static std::string contents(const std::vector<std::string> &paths);
};

} // namespace sorvik
