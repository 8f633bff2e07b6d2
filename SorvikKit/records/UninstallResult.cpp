/*
 * Decodes the engine's answer for one uninstalled app and answers questions over such results. The
 * top decoder reads the app, the figures, the touched items and the kept leftovers, using the
 * smaller decoders for the app and the leftovers. The summaries work on the decoded records alone:
 * one looks at the items of a single result, the others walk the kept lists of several.
 */
#include "SorvikKit/records/UninstallResult.h"

namespace sorvik {

bool UninstallResult::removedSomething() const
{
    using Result = CleanupResult::Outcome::Result;
    for (const auto &item : items) {
        const auto &outcome = item.outcome;
        // A partial outcome without a byte figure counts as 0 bytes, so it does not make the app
        // removed; one with 1 byte does.
        if (outcome.result == Result::deleted || (outcome.result == Result::partial && outcome.bytes.value_or(0) > 0))
            return true;
    }
    return false;
}

std::size_t UninstallResult::keptCount(const std::vector<UninstallResult> &results)
{
    std::size_t count = 0;
    for (const auto &result : results)
        count += result.kept.size();
    return count;
}

std::string UninstallResult::keptReasons(const std::vector<UninstallResult> &results)
{
    std::string text;
    for (const auto &result : results) {
        for (const auto &kept : result.kept) {
            // The separator goes in once there is text before it, across result borders too: one
            // result with "in use" and a next with "shared" give "in use; shared". Repeated
            // reasons are repeated.
            if (!text.empty())
                text += "; ";
            text += kept.reason;
        }
    }
    return text;
}

void fromJson(const json::Json &j, UninstallResult::App &out)
{
    json::requireObject(j, "UninstallResult.App");
    out.name = json::required<std::string>(j, "name");
    out.bundleId = json::optional<std::string>(j, "bundle_id");
    out.version = json::optional<std::string>(j, "version");
    out.path = json::required<PathValue>(j, "path");
}

void fromJson(const json::Json &j, UninstallResult::Kept &out)
{
    json::requireObject(j, "UninstallResult.Kept");
    out.path = json::required<PathValue>(j, "path");
    out.location = json::required<std::string>(j, "location");
    out.confidence = json::optional<std::string>(j, "confidence");
    out.allocatedBytes = json::required<std::uint64_t>(j, "allocated_bytes");
    out.reason = json::required<std::string>(j, "reason");
}

void fromJson(const json::Json &j, UninstallResult &out)
{
    json::requireObject(j, "UninstallResult");
    out.app = json::required<UninstallResult::App>(j, "app");
    out.freedBytes = json::required<std::uint64_t>(j, "freed_bytes");
    // The disk figures may be absent and then stay unset, which keeps "not measured" apart from a
    // measured 0.
    out.usedBeforeBytes = json::optional<std::uint64_t>(j, "used_before_bytes");
    out.usedAfterBytes = json::optional<std::uint64_t>(j, "used_after_bytes");
    out.diskGainedBytes = json::optional<std::uint64_t>(j, "disk_gained_bytes");
    out.items = json::required<std::vector<CleanupResult::Item>>(j, "items");
    out.kept = json::required<std::vector<UninstallResult::Kept>>(j, "kept");
}

} // namespace sorvik
