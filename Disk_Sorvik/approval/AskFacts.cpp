/*
 * Walks the ancestors of a peer process under a given proc root to name the requester, and asks
 * the file system about each row's path to tell files from folders. gather() joins the two for the
 * live system, with app names from the desktop entries.
 */
#include "Disk_Sorvik/approval/AskFacts.h"

#include "platform/DesktopEntries.h"
#include "system/ProcessDiskCounters.h"

#include <sys/stat.h>

namespace sorvik {

Requester AskFacts::requesterOf(pid_t peer, const std::filesystem::path &procRoot, const ProcessGroups::AppNames &names)
{
    if (peer <= 0)
        return Requester::unknown;
    const auto ancestry = ProcessDiskCounters(procRoot).ancestry(peer, kAncestorLimit);
    return Requester::of(Requester::chain(ancestry, names));
}

std::vector<bool> AskFacts::rowKinds(const ApprovalRequest &request)
{
    std::vector<bool> kinds;
    kinds.reserve(request.rows.size());
    for (const auto &row : request.rows) {
        // A path lstat cannot read gives false, like a folder, so there is still one flag per row,
        // in the request's order.
        struct stat st = {};
        // A link is drawn as the file it is, never as what it points to.
        kinds.push_back(::lstat(row.path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode));
    }
    return kinds;
}

AskFacts AskFacts::gather(pid_t peer, const ApprovalRequest &request)
{
    return { requesterOf(peer, "/proc", desktopName), rowKinds(request) };
}

std::optional<std::string> AskFacts::desktopName(const std::string &appKey)
{
    const QString entry = platform::DesktopEntries::find(QString::fromStdString(appKey));
    const QString name = entry.isEmpty() ? QString() : platform::DesktopEntries::name(entry);
    // A missing entry and an entry without a name both end here.
    if (name.isEmpty())
        return std::nullopt;
    return name.toStdString();
}

} // namespace sorvik
