/*
 * Finds a bucket by its identifier and decodes the breakdown from the inside out: folders within
 * buckets, buckets within the whole. The total is read from the answer, not added up from the
 * buckets, so the two can differ.
 */
#include "SorvikKit/records/Breakdown.h"

namespace sorvik {

// The pointer leads into buckets, so changing that vector or destroying the breakdown can leave it
// dangling.
const Breakdown::Bucket *Breakdown::bucket(std::string_view id) const
{
    for (const auto &b : buckets) {
        if (b.bucket == id)
            return &b;
    }
    return nullptr;
}

void fromJson(const json::Json &j, Breakdown::UnlistedFolder &out)
{
    json::requireObject(j, "Breakdown.UnlistedFolder");
    out.path = json::required<PathValue>(j, "path");
    out.allocatedBytes = json::required<std::uint64_t>(j, "allocated_bytes");
}

void fromJson(const json::Json &j, Breakdown::Bucket &out)
{
    json::requireObject(j, "Breakdown.Bucket");
    out.bucket = json::required<std::string>(j, "bucket");
    out.label = json::required<std::string>(j, "label");
    out.allocatedBytes = json::required<std::uint64_t>(j, "allocated_bytes");
    out.files = json::required<std::uint64_t>(j, "files");
    out.unlisted = json::optional<std::vector<Breakdown::UnlistedFolder>>(j, "unlisted");
}

void fromJson(const json::Json &j, Breakdown &out)
{
    json::requireObject(j, "Breakdown");
    out.buckets = json::required<std::vector<Breakdown::Bucket>>(j, "buckets");
    out.totalAllocatedBytes = json::required<std::uint64_t>(j, "total_allocated_bytes");
}

} // namespace sorvik
