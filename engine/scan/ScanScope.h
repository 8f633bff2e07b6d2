#pragma once
// What a scan covers: the startup drive or one folder. Every command that reads the saved scan takes
// the same scope arguments (`--scope drive` or `--path DIR`) and finds its index file from them.

#include "engine/core/CommandContext.h"

#include <filesystem>
#include <optional>
#include <string>

namespace sorvik::engine {

struct ScanScope
{
    enum class Kind { Drive, Path };

    Kind kind = Kind::Drive;
    // The scanned root as path bytes: "/" for the drive, the folder's absolute path (symlinks resolved,
    // no trailing slash) for a folder.
    std::string root = "/";

    // "drive" or "path", as the scan report names them.
    std::string kindText() const;

    // Reads `--scope drive` or `--path DIR` (relative to the working folder when not absolute) from the
    // arguments. Without either, the drive. A --path that does not name an existing folder, or any other
    // --scope value, gives nullopt and an error message.
    static std::optional<ScanScope> fromArgs(const CommandContext &ctx, std::string *error = nullptr);

    // The index file of this scope in the engine data directory:
    //   <data>/scans/drive.idx, or <data>/scans/path-<16 hex digits of XXH3-64 of root>.idx
    std::filesystem::path indexFile(const std::filesystem::path &dataDir) const;

    bool operator==(const ScanScope &) const = default;
};

} // namespace sorvik::engine
