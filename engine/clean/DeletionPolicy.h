#pragma once
// Which paths the engine offers for deletion and acts on.

#include "engine/clean/CleanupOutcome.h"
#include "engine/core/CommandContext.h"

#include <optional>
#include <string>

namespace sorvik::engine {

class DeletionPolicy
{
public:
    explicit DeletionPolicy(const CommandContext &ctx);

    // The top of the file system, the home folder and the folders above it, the standard folders of the
    // home (its XDG folders: cache, config, data, and the user folders such as Documents and Downloads),
    // and the engine's own data are never deleted.
    bool isProtected(const std::string &path) const;

    // Why a path handed back to the engine cannot be acted on (lossy, not a plain absolute path,
    // protected), or nothing; *normalized receives the path to act on.
    std::optional<CleanupOutcome> reject(const std::string &given, std::string &normalized) const;

    // Whether a listed path (raw bytes) may be ticked: not lossy, not protected, in a folder we may change.
    bool selectable(const std::string &path) const;

private:
    std::vector<std::string> m_keep; // protected, with everything above them
    std::string m_dataDir; // protected, with everything inside
};

} // namespace sorvik::engine
