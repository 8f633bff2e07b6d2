/*
 * Decodes installed apps and their leftovers from the engine's JSON and turns the choice of what
 * to remove into uninstall arguments. An UninstallChoice takes its first ticks from the details it
 * is built with; toggling then returns changed copies, and paths, selectedBytes and arguments read
 * the result. Ticks are stored as display paths, so leftovers that share a display text are ticked
 * and unticked together.
 */
#include "SorvikKit/records/InstalledApp.h"

#include "shared/core/SaturatingSum.h"

namespace sorvik {

std::string InstalledApp::engineTarget() const
{
    if (!path.lossy)
        return path.display;
    // A bundle id that is present wins even if its text is empty; the name is used only when
    // bundleId holds no value.
    return bundleId ? *bundleId : name;
}

std::vector<std::string> InstalledApp::detailsArguments(const std::vector<std::string> &scope) const
{
    std::vector<std::string> args { "app" };
    args.insert(args.end(), scope.begin(), scope.end());
    args.push_back("--");
    args.push_back(engineTarget());
    return args;
}

// Gives at most one caution, the first that applies: a shared leftover that also needs an
// administrator reports only the sharing. No caution is returned in exactly the cases where
// isTickedByDefault is true, so keep the two conditions in step.
std::optional<std::string> Leftover::caution() const
{
    if (shared)
        return "Shared with the developer\u2019s other apps";
    if (needsAdmin)
        return "Needs an administrator";
    if (confidence == Confidence::low || confidence == Confidence::other)
        return "May belong to another app";
    return std::nullopt;
}

bool Leftover::isTickedByDefault() const
{
    return (confidence == Confidence::high || confidence == Confidence::medium) && !shared && !needsAdmin;
}

bool Leftover::isSelectable() const
{
    // Shared or low-confidence leftovers stay selectable, so they can be ticked by hand although
    // they start unticked.
    return !needsAdmin && !path.lossy;
}

UninstallChoice::UninstallChoice(AppDetails appDetails)
    : details(std::move(appDetails))
{
    // Read details here, since appDetails has been moved from. The isSelectable test adds the
    // lossy check that isTickedByDefault lacks: a high-confidence leftover with a lossy path
    // starts unticked.
    for (const auto &leftover : details.leftovers) {
        if (leftover.isTickedByDefault() && leftover.isSelectable())
            ticked.insert(leftover.path.display);
    }
}

bool UninstallChoice::isTicked(const Leftover &leftover) const
{
    return ticked.contains(leftover.path.display);
}

UninstallChoice UninstallChoice::toggling(const Leftover &leftover) const
{
    UninstallChoice copy = *this;
    if (!leftover.isSelectable())
        return copy;
    // Only paths found in details may enter the set; for a leftover of some other app the copy
    // comes back unchanged.
    bool listed = false;
    for (const auto &candidate : details.leftovers) {
        if (candidate.path.display == leftover.path.display) {
            listed = true;
            break;
        }
    }
    if (!listed)
        return copy;
    // erase returns how many entries it removed, so 0 means the path was not ticked and has to be
    // added.
    if (!copy.ticked.erase(leftover.path.display))
        copy.ticked.insert(leftover.path.display);
    return copy;
}

std::vector<std::string> UninstallChoice::paths() const
{
    std::vector<std::string> out;
    if (!details.app.path.lossy)
        out.push_back(details.app.path.display);
    // Walking details keeps the engine's order; the set would give the paths sorted by text.
    for (const auto &leftover : details.leftovers) {
        if (ticked.contains(leftover.path.display))
            out.push_back(leftover.path.display);
    }
    return out;
}

std::uint64_t UninstallChoice::selectedBytes() const
{
    // The app's own size counts even when paths() omits its lossy path, because arguments() still
    // names the app as the target. Plain addition of these unsigned values would wrap round to a
    // small total on overflow.
    std::uint64_t total = details.app.allocatedBytes;
    for (const auto &leftover : details.leftovers) {
        if (ticked.contains(leftover.path.display))
            total = saturatingAdd(total, leftover.allocatedBytes);
    }
    return total;
}

std::vector<std::string> UninstallChoice::arguments(const std::vector<std::string> &scope) const
{
    std::vector<std::string> args { "uninstall", "--yes", "--progress" };
    args.insert(args.end(), scope.begin(), scope.end());
    args.push_back("--");
    // With an exact path the app appears twice, as target and as first path: `-- /A.app /A.app /x`
    // for one ticked leftover /x. With a lossy path and bundle id b it is `-- b /x`.
    args.push_back(details.app.engineTarget());
    for (auto &path : paths())
        args.push_back(std::move(path));
    return args;
}

void fromJson(const json::Json &j, InstalledApp &out)
{
    json::requireObject(j, "InstalledApp");
    out.name = json::required<std::string>(j, "name");
    out.bundleId = json::optional<std::string>(j, "bundle_id");
    out.version = json::optional<std::string>(j, "version");
    out.path = json::required<PathValue>(j, "path");
    out.system = json::required<bool>(j, "system");
    out.allocatedBytes = json::required<std::uint64_t>(j, "allocated_bytes");
    out.leftoverBytes = json::required<std::uint64_t>(j, "leftover_bytes");
    out.leftoverCount = json::required<std::uint64_t>(j, "leftover_count");
    out.totalBytes = json::required<std::uint64_t>(j, "total_bytes");
}

void fromJson(const json::Json &j, Leftover::Confidence &out)
{
    // The fallback is other, which isTickedByDefault rejects and caution() flags, so a leftover
    // with that confidence needs a deliberate tick.
    out = json::lenientEnum(j, kLeftoverConfidenceNames, Leftover::Confidence::other);
}

void fromJson(const json::Json &j, Leftover &out)
{
    json::requireObject(j, "Leftover");
    out.path = json::required<PathValue>(j, "path");
    out.location = json::required<std::string>(j, "location");
    out.confidence = json::required<Leftover::Confidence>(j, "confidence");
    out.evidence = json::required<std::string>(j, "evidence");
    out.allocatedBytes = json::required<std::uint64_t>(j, "allocated_bytes");
    out.needsAdmin = json::required<bool>(j, "needs_admin");
    out.shared = json::required<bool>(j, "shared");
}

void fromJson(const json::Json &j, AppDetails &out)
{
    json::requireObject(j, "AppDetails");
    out.app = json::required<InstalledApp>(j, "app");
    out.leftovers = json::required<std::vector<Leftover>>(j, "leftovers");
    out.estimatedFreedBytes = json::required<std::uint64_t>(j, "estimated_freed_bytes");
}

} // namespace sorvik
