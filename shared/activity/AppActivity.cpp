/*
 * Accumulates disk bytes per group and day, and converts that record to and from JSON. record
 * takes the bytes moved since the previous call, not running totals, merges them into the entry
 * for the calendar day of the given time, and then trims both the groups of that day and the list
 * of days. Reading applies the group limit again and passes the days through a plausibility check,
 * so loaded data meets bounds of its own before record builds on it.
 */
#include "shared/activity/AppActivity.h"

#include "shared/activity/PossibleBytes.h"
#include "shared/core/SaturatingSum.h"
#include "shared/files/FileDates.h"
#include "shared/text/ShownText.h"

#include <algorithm>

namespace sorvik {

// The id comes from the caller and not from group.id, so the stored id can differ from the one
// used while running.
AppActivity::Group AppActivity::Group::from(const ProcessGroup &group, std::string id, std::uint64_t read,
                                            std::uint64_t written)
{
    return { std::move(id), group.name, std::string(ProcessGroup::kindText(group.kind)), group.bundlePath, group.host,
             read,          written };
}

void AppActivity::record(const std::vector<Group> &changes, SystemTime at, const ActivityCalendar &calendar)
{
    const std::string key = calendar.dayKey(at);
    std::vector<Group> groups;
    // Searched from the newest end because the current day is normally the last entry. A day
    // without an entry starts with an empty group list.
    for (auto it = days.rbegin(); it != days.rend(); ++it) {
        if (it->day == key) {
            groups = it->groups;
            break;
        }
    }

    for (const auto &incoming : changes) {
        auto same = std::find_if(groups.begin(), groups.end(), [&](const Group &g) { return g.id == incoming.id; });
        if (same == groups.end()) {
            groups.push_back(incoming);
            continue;
        }
        // Name, kind, path and host come from the newest change, and only the byte counts build on
        // the stored entry.
        Group merged = incoming;
        merged.read = saturatingAdd(same->read, incoming.read);
        merged.written = saturatingAdd(same->written, incoming.written);
        *same = std::move(merged);
    }

    // The limit applies after merging, so groups compete by their total for the whole day. A group
    // cut here loses its bytes, and if it moves data again that day it starts from the new amount
    // alone. Equal totals are ordered by id, which keeps the choice independent of input order.
    if (groups.size() > maxGroups) {
        std::stable_sort(groups.begin(), groups.end(), [](const Group &a, const Group &b) {
            const auto ta = saturatingAdd(a.read, a.written);
            const auto tb = saturatingAdd(b.read, b.written);
            if (ta != tb)
                return ta > tb;
            return a.id < b.id;
        });
        groups.resize(maxGroups);
    }

    // The old entry goes before the merged copy is added, which keeps one entry per day key. The
    // sort then restores ascending order even if the clock moved back to an earlier day.
    std::erase_if(days, [&](const Day &d) { return d.day == key; });
    days.push_back({ key, std::move(groups) });
    std::stable_sort(days.begin(), days.end(), [](const Day &a, const Day &b) { return a.day < b.day; });

    // The day of the call counts as one of the 35, hence the minus 1: on 2025-03-05 the cutoff is
    // 2025-01-30, which stays, while 2025-01-29 goes. Comparing the keys as text works because
    // year, month and day are zero-padded in that order. Without a cutoff date nothing is removed.
    if (const auto cutoff = calendar.addingDays(calendar.startOfDay(at), -(keptDays - 1))) {
        const std::string cutoffKey = calendar.dayKey(*cutoff);
        std::erase_if(days, [&](const Day &d) { return d.day < cutoffKey; });
    }
    updatedAt = at;
}

void fromJson(const json::Json &j, AppActivity::Group &out)
{
    json::requireObject(j, "Group");
    out.id = json::required<std::string>(j, "id");
    out.name = json::required<std::string>(j, "name");
    out.kind = json::required<std::string>(j, "kind");
    out.path = json::optional<std::string>(j, "path");
    out.host = json::optional<std::string>(j, "host");
    out.read = json::required<std::uint64_t>(j, "read");
    out.written = json::required<std::uint64_t>(j, "written");
    ShownText::bound(out.name);
}

void fromJson(const json::Json &j, AppActivity::Day &out)
{
    json::requireObject(j, "Day");
    out.day = json::required<std::string>(j, "day");
    out.groups = json::required<std::vector<AppActivity::Group>>(j, "groups");
    ShownText::bound(out.groups, AppActivity::maxGroups);
}

void fromJson(const json::Json &j, AppActivity &out)
{
    json::requireObject(j, "AppActivity");
    out.schema = json::required<std::int64_t>(j, "schema");
    out.updatedAt = filedate::optionalDate(j, "updatedAt");
    out.days = json::required<std::vector<AppActivity::Day>>(j, "days");
    static std::atomic<bool> logged { false };
    // The apps of a day together moved no more than the disk can in a day.
    PossibleBytes::dropImpossible(
        out.days, PossibleBytes::longestDay,
        [](const AppActivity::Day &d) {
            std::pair<std::uint64_t, std::uint64_t> sum;
            // The sums saturate because a wrapped sum of huge stored values could look small
            // enough to pass the limit.
            for (const auto &group : d.groups)
                sum = { saturatingAdd(sum.first, group.read), saturatingAdd(sum.second, group.written) };
            return sum;
        },
        logged, "app-activity.json");
}

nlohmann::ordered_json toJson(const AppActivity &a)
{
    using Ordered = nlohmann::ordered_json;
    Ordered out = Ordered::object();
    out["schema"] = a.schema;
    // Absent optional values are left out instead of written as null, here and for path and host
    // below.
    if (a.updatedAt)
        out["updatedAt"] = filedate::toSeconds(*a.updatedAt);
    Ordered days = Ordered::array();
    for (const auto &d : a.days) {
        Ordered groups = Ordered::array();
        for (const auto &g : d.groups) {
            Ordered group = Ordered::object();
            group["id"] = g.id;
            group["name"] = g.name;
            group["kind"] = g.kind;
            if (g.path)
                group["path"] = *g.path;
            if (g.host)
                group["host"] = *g.host;
            group["read"] = g.read;
            group["written"] = g.written;
            groups.push_back(std::move(group));
        }
        days.push_back(Ordered { { "day", d.day }, { "groups", std::move(groups) } });
    }
    out["days"] = std::move(days);
    return out;
}

} // namespace sorvik
