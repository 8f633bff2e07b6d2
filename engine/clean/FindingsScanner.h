#pragma once
// Finds what the cleanup rules match: fixed places under the home and XDG folders, measured on disk,
// and build output anywhere in the saved scan of the scope, sized from the scan.

#include "engine/core/CommandContext.h"
#include "engine/clean/Finding.h"
#include "engine/scan/ScanIndex.h"
#include "engine/scan/ScanScope.h"

#include <string>
#include <utility>
#include <vector>

namespace sorvik::engine {

class FindingsScanner
{
public:
    FindingsScanner(const CommandContext &ctx, ScanScope scope);

    // The fixed places that exist, with their rules, not measured; each place once, no place inside another.
    std::vector<std::pair<std::string, const FindingRule *>> locate() const;

    // Every finding in the scope, measured, largest first; excluded ones are marked. With progress lines
    // in the `walking` phase. Stops early (returning what it has) when the command is cancelled.
    std::vector<Finding> collect(const ScanIndex *index, const std::vector<std::string> &excluded);

    // The build-output rule a folder of the scan matches, or nullptr; only for the user's own folders.
    const FindingRule *buildOutputRule(const ScanIndex &index, NodeId folder) const;

    // Whether the rules may rate a path: it is the user's own (owned by the user the engine runs as)
    // and outside the system's folders (/usr, /lib, /etc, /var, /opt, ...) unless in the home, where
    // the package manager's files are not removed by a cleanup.
    bool usersOwn(const std::string &path) const;

private:
    std::string expand(const std::string &place) const;
    void addBuildOutput(const ScanIndex &index, std::vector<Finding> &out) const;
    bool inScope(const std::string &path) const;

    const CommandContext &m_ctx;
    ScanScope m_scope;
};

} // namespace sorvik::engine
