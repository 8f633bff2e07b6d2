#pragma once
// Where the application's approval socket lives, computed the same way by the application (to listen)
// and by the engine (to connect): a name hashed from the engine's data directory, in the per-user
// temporary folder. Two engines with different data directories reach different sockets.

#include "shared/core/Environment.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sorvik {

struct ApprovalSocketPath
{
    // SORVIK_DATA_DIR verbatim when set and not empty, else $XDG_DATA_HOME/sorvik (an absolute
    // XDG_DATA_HOME only), else $HOME/.local/share/sorvik; none without any of them.
    static std::optional<std::string> dataDirectory(const Environment &environment);

    // 64-bit FNV-1a over the bytes as they are.
    static std::uint64_t fnv1a(std::string_view bytes);
    // "sorvik-<16 lowercase hex digits>.sock" for the data directory's exact text (no normalising).
    static std::string fileName(std::string_view dataDirectory);

    // The socket path in the per-user temporary folder; none when there is no such folder.
    static std::optional<std::string> socketPath(std::string_view dataDirectory, const Environment &environment);
    // The path for this process's environment and user; none without a data directory or temporary folder.
    static std::optional<std::string> forCurrentProcess();
};

} // namespace sorvik
