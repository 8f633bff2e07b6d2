#pragma once
// The saved scan a command reads, found from the command's scope arguments, with the one wording of
// what can go wrong: no saved scan, a damaged one, a scope that is not a folder.

#include "engine/core/CommandContext.h"
#include "engine/scan/ScanIndex.h"
#include "engine/scan/ScanScope.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik::engine {

struct SavedScan
{
    ScanScope scope;
    // Null only from openIfAny, when there is no usable scan. Shared: `serve` keeps an opened index for
    // the next request, so its checks run once per file and not once per query.
    std::shared_ptr<const ScanIndex> index;

    // The scope from --scope or --path. Without them, the newest saved scan whose root holds the path
    // the command works on (the working folder when none is given); else the drive.
    static std::optional<ScanScope> scopeOf(const CommandContext &ctx, Answer &failure, std::string_view path = {});
    // The scope's saved scan, or the answer to give instead: not_found (path_not_scanned) when there is
    // none or only one from an older version (which the app answers by scanning again), failed
    // (scan_damaged) when it is damaged.
    static std::optional<SavedScan> open(const CommandContext &ctx, Answer &failure, std::string_view path = {});
    // For commands that also work without a scan: the index is null when there is none, and a damaged
    // one adds a warning instead of failing.
    static std::optional<SavedScan> openIfAny(const CommandContext &ctx, Answer &failure,
                                              std::vector<std::string> &warnings);

    // A path argument as an absolute path: relative to the working folder, links resolved where they exist.
    static std::string absolutePath(std::string_view given);
};

} // namespace sorvik::engine
