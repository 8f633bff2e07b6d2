#pragma once
// What the app learns about an approval request before it shows the panel: who asked (named from the
// engine's ancestors in /proc and the apps they belong to) and which rows are files rather than
// folders, for their icons. Gathering reads the file system, so it runs off the main thread.

#include "shared/activity/ProcessGroups.h"
#include "shared/approvals/ApprovalRequest.h"
#include "shared/approvals/Requester.h"

#include <filesystem>
#include <sys/types.h>
#include <vector>

namespace sorvik {

struct AskFacts
{
    // How many ancestors of the engine are looked at.
    static constexpr std::size_t kAncestorLimit = 32;

    Requester requester = Requester::unknown;
    // One flag per row of the request.
    std::vector<bool> rowIsFile;

    // The unknown requester for a peer the system did not name (0).
    static Requester requesterOf(pid_t peer, const std::filesystem::path &procRoot,
                                 const ProcessGroups::AppNames &names);
    static std::vector<bool> rowKinds(const ApprovalRequest &request);
    // Both, for this machine: /proc, and app names from the installed desktop entries.
    static AskFacts gather(pid_t peer, const ApprovalRequest &request);
    // An app key's name from its desktop entry ("org.gnome.Terminal" → "Terminal").
    static std::optional<std::string> desktopName(const std::string &appKey);

    bool operator==(const AskFacts &) const = default;
};

} // namespace sorvik
