/*
 * Sums and dates the per-minute disk history and converts it to and from JSON. The entries carry
 * no times of their own: the last used entry belongs to lastMinute and each earlier one to the
 * minute before its successor, so gaps must stay in place. Both totals share one helper that
 * counts back from the end of a series.
 */
#include "shared/activity/DiskActivity.h"

#include "shared/core/Clock.h"
#include "shared/files/FileDates.h"
#include "shared/core/SaturatingSum.h"

#include <algorithm>

namespace sorvik {
namespace {

constexpr std::size_t kWindow = 60;

std::uint64_t lastHourTotal(const std::vector<std::uint64_t> &values)
{
    // A series of 75 entries skips the first 15; one of 60 or fewer is summed whole, and an empty
    // one gives 0.
    const std::size_t skip = values.size() > kWindow ? values.size() - kWindow : 0;
    std::uint64_t total = 0;
    for (std::size_t i = skip; i < values.size(); ++i)
        total = saturatingAdd(total, values[i]);
    return total;
}

} // namespace

bool DiskActivity::isFresh(std::chrono::system_clock::time_point at) const
{
    // An age of exactly 180 seconds still counts as fresh.
    return secondsBetween(updatedAt, at) <= std::chrono::duration<double>(staleAfter).count();
}

std::uint64_t DiskActivity::readTotal() const
{
    return lastHourTotal(read);
}

std::uint64_t DiskActivity::writtenTotal() const
{
    return lastHourTotal(written);
}

std::vector<UsedSample> DiskActivity::usedSamples() const
{
    std::vector<UsedSample> samples;
    if (!used || used->empty())
        return samples;
    // Signed because the offsets below are zero or negative: with 3 entries, the first falls 2
    // minutes before lastMinute and the last on it.
    const auto count = static_cast<std::int64_t>(used->size());
    for (std::int64_t i = 0; i < count; ++i) {
        const auto &entry = (*used)[static_cast<std::size_t>(i)];
        if (entry)
            samples.push_back({ lastMinute + std::chrono::minutes(i - (count - 1)), *entry });
    }
    return samples;
}

void fromJson(const json::Json &j, DiskActivity &out)
{
    json::requireObject(j, "DiskActivity");
    out.schema = json::required<std::int64_t>(j, "schema");
    out.updatedAt = filedate::requiredDate(j, "updatedAt");
    out.lastMinute = filedate::requiredDate(j, "lastMinute");
    out.read = json::required<std::vector<std::uint64_t>>(j, "read");
    out.written = json::required<std::vector<std::uint64_t>>(j, "written");
    out.used = json::optional<std::vector<std::optional<std::uint64_t>>>(j, "used");
}

nlohmann::ordered_json toJson(const DiskActivity &a)
{
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["schema"] = a.schema;
    out["updatedAt"] = filedate::toSeconds(a.updatedAt);
    out["lastMinute"] = filedate::toSeconds(a.lastMinute);
    out["read"] = a.read;
    out["written"] = a.written;
    if (a.used) {
        nlohmann::ordered_json used = nlohmann::ordered_json::array();
        // A minute without a figure becomes null rather than being skipped, which would shift the
        // times of its neighbours.
        for (const auto &entry : *a.used)
            used.push_back(entry ? nlohmann::ordered_json(*entry) : nlohmann::ordered_json(nullptr));
        out["used"] = std::move(used);
    }
    return out;
}

} // namespace sorvik
