/*
 * Decodes sets of identical files and derives the texts that describe them: a set's name, a copy's
 * modification time and the crumbs of its folder. The crumbs come from plain text work on paths,
 * without touching the disk: parentFolder cuts off the file name, rootHolds finds the searched
 * folders above it, and splitDroppingEmpty cuts what is left into pieces. The fromJson functions
 * nest, from the whole result to groups to members.
 */
#include "SorvikKit/records/DuplicatesResult.h"

#include "shared/text/PathText.h"

namespace sorvik {

namespace {

// The path without its last component: "/a/b/c" gives "/a/b", "/a/b/" gives "/a", "/a" and "/" give "/".
std::string parentFolder(std::string_view path)
{
    // Stops at one character so that "/" itself survives.
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return "";
    // The general case below would cut "/a" down to an empty string, losing the root.
    if (slash == 0)
        return "/";
    return std::string(path.substr(0, slash));
}

// Cuts at slashes and skips empty pieces, so "/a//b/" gives "a" and "b", and "/" gives nothing.
std::vector<std::string> splitDroppingEmpty(std::string_view text)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    // After a trailing slash start equals the size; find then reports no match, the empty piece is
    // skipped and the loop breaks.
    while (start <= text.size()) {
        const auto slash = text.find('/', start);
        const auto end = slash == std::string_view::npos ? text.size() : slash;
        if (end > start)
            pieces.emplace_back(text.substr(start, end - start));
        if (slash == std::string_view::npos)
            break;
        start = slash + 1;
    }
    return pieces;
}

bool rootHolds(std::string_view root, std::string_view folder)
{
    // The root folder needs its own case: the check below wants a slash right after the root's
    // text, but in "/a" that place holds "a".
    if (root == "/")
        return folder.starts_with('/');
    // The slash test keeps matches on whole components: "/a/b" holds "/a/b/c" but not "/a/bc". The
    // size test comes first so that the index stays within the text.
    return folder == root || (folder.size() > root.size() && folder.starts_with(root) && folder[root.size()] == '/');
}

} // namespace

std::optional<json::SystemTime> DuplicatesResult::Member::modified() const
{
    if (!modifiedUnix)
        return std::nullopt;
    return json::dateFromUnixSeconds(static_cast<double>(*modifiedUnix));
}

std::string DuplicatesResult::Group::name() const
{
    if (members.empty())
        return "";
    return std::string(PathText::lastComponent(members.front().path.display));
}

std::vector<std::string> DuplicatesResult::folderCrumbs(std::string_view path, std::string_view home,
                                                        const std::vector<PathValue> &roots)
{
    const std::string folder = parentFolder(path);
    const PathValue *best = nullptr;
    for (const auto &root : roots) {
        // Nested searched folders can both hold the file, and the longest wins; among equal
        // lengths the first one stays. The pointer refers into the caller's vector, which outlives
        // this call.
        if (rootHolds(root.display, folder) && (!best || root.display.size() > best->display.size()))
            best = &root;
    }
    if (!best)
        return splitDroppingEmpty(folder);

    std::vector<std::string> crumbs { best->display == home ? std::string("Home")
                                                            : std::string(PathText::lastComponent(best->display)) };
    // With home and root "/Users/x" and folder "/Users/x/Docs/Old", the rest is "/Docs/Old" and
    // the crumbs are Home, Docs, Old. substr throws when its start lies past the end; rootHolds
    // already rules that out, and the min keeps it so whatever the match rule.
    const auto rest = std::string_view(folder).substr(std::min(folder.size(), best->display.size()));
    for (auto &piece : splitDroppingEmpty(rest))
        crumbs.push_back(std::move(piece));
    return crumbs;
}

void fromJson(const json::Json &j, DuplicatesResult::Member &out)
{
    json::requireObject(j, "DuplicatesResult.Member");
    out.path = json::required<PathValue>(j, "path");
    out.allocatedBytes = json::required<std::uint64_t>(j, "allocated_bytes");
    // Signed, so a file dated before 1970 still decodes.
    out.modifiedUnix = json::optional<std::int64_t>(j, "modified_unix");
    out.clone = json::required<bool>(j, "clone");
    out.otherNames = json::optionalOr<bool>(j, "other_names", false);
}

void fromJson(const json::Json &j, DuplicatesResult::Group &out)
{
    json::requireObject(j, "DuplicatesResult.Group");
    out.sha256 = json::required<std::string>(j, "sha256");
    out.sizeBytes = json::required<std::uint64_t>(j, "size_bytes");
    out.reclaimableBytes = json::required<std::uint64_t>(j, "reclaimable_bytes");
    out.members = json::required<std::vector<DuplicatesResult::Member>>(j, "members");
}

void fromJson(const json::Json &j, DuplicatesResult &out)
{
    json::requireObject(j, "DuplicatesResult");
    out.roots = json::required<std::vector<PathValue>>(j, "roots");
    out.minSizeBytes = json::required<std::uint64_t>(j, "min_size_bytes");
    out.reclaimableBytes = json::required<std::uint64_t>(j, "reclaimable_bytes");
    out.groups = json::required<std::vector<DuplicatesResult::Group>>(j, "groups");
}

} // namespace sorvik
