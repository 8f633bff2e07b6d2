/*
 * Keeps two small histories in the data folder, used-space samples and the last two breakdowns,
 * and derives change reports from them. Writes go through StateFile::update, where a callback gets
 * the present contents and returns the new ones; reads turn checked JSON into structs sorted by
 * time. changes() and points() touch no files and expect that order, so they should be given what
 * readSamples() and readSnapshots() return.
 */
#include "engine/scan/UsageHistory.h"

#include "engine/core/JsonText.h"
#include "engine/core/StateFile.h"

#include <algorithm>
#include <optional>

namespace sorvik::engine {

namespace {

// How far back a comparison reaches, and how much older than that its sample may be and still
// count as exact.
struct Period
{
    const char *name;
    std::uint64_t ms;
    std::uint64_t toleranceMs;
};
// The tolerances are 35 minutes, 3 hours, 1 day and 3 days. points() takes its range from the
// fourth entry, so the month must keep its place.
constexpr Period kPeriods[] = {
    {"hour", 3600ULL * 1000, 2100ULL * 1000},
    {"day", 24ULL * 3600 * 1000, 10800ULL * 1000},
    {"week", 7ULL * 24 * 3600 * 1000, 86400ULL * 1000},
    {"month", 30ULL * 24 * 3600 * 1000, 259200ULL * 1000},
};

std::filesystem::path historyDir(const std::filesystem::path &dataDir)
{
    return dataDir / "history";
}

Json sampleJson(const UsageHistory::Sample &s)
{
    return { { "at_unix_ms", s.atUnixMs },
             { "used_bytes", s.usedBytes },
             { "total_bytes", s.totalBytes },
             { "free_bytes", s.freeBytes } };
}

// All four fields must be there as unsigned numbers. A missing, negative or fractional one rejects
// the whole sample, so no half-filled sample gets through.
std::optional<UsageHistory::Sample> sampleOf(const Json &j)
{
    if (!j.is_object())
        return std::nullopt;
    const auto u = [&](const char *key, std::uint64_t &v) {
        const auto it = j.find(key);
        if (it == j.end() || !it->is_number_unsigned())
            return false;
        v = it->get<std::uint64_t>();
        return true;
    };
    UsageHistory::Sample s;
    if (u("at_unix_ms", s.atUnixMs) && u("used_bytes", s.usedBytes) && u("total_bytes", s.totalBytes) &&
        u("free_bytes", s.freeBytes))
        return s;
    return std::nullopt;
}

// One sample a line: a damaged line is one lost sample, never the whole history.
StateFile samplesFile(const std::filesystem::path &dataDir)
{
    // Blank and damaged lines give no sample and drop out. The last line may lack its newline,
    // since npos ends the loop after it.
    StateFile::Format lines { [](std::string_view text) {
                                 Json samples = Json::array();
                                 while (!text.empty()) {
                                     const auto end = text.find('\n');
                                     const auto sample = sampleOf(parseJsonText(text.substr(0, end), 4));
                                     if (sample)
                                         samples.push_back(sampleJson(*sample));
                                     text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
                                 }
                                 return samples;
                             },
                              [](const Json &samples) {
                                  // dump() without an indent writes no line breaks and escapes
                                  // those in strings, so splitting at newlines gives back the same
                                  // samples.
                                  std::string text;
                                  for (const auto &s : samples)
                                      text += s.dump() + "\n";
                                  return text;
                              } };
    return StateFile(historyDir(dataDir) / "samples.jsonl", "The used-space history", std::move(lines));
}

// Checks the types that snapshotsOf() later reads without checks. Label and scan_id may be absent,
// because defaults replace them there, but must be strings when present.
bool validSnapshot(const Json &item)
{
    if (!item.is_object() || !item.contains("at_unix_ms") || !item["at_unix_ms"].is_number_unsigned() ||
        !item.contains("buckets") || !item["buckets"].is_array() ||
        (item.contains("scan_id") && !item["scan_id"].is_string()))
        return false;
    return std::all_of(item["buckets"].begin(), item["buckets"].end(), [](const Json &b) {
        return b.is_object() && b.contains("bucket") && b["bucket"].is_string() && b.contains("allocated_bytes") &&
            b["allocated_bytes"].is_number_unsigned() && (!b.contains("label") || b["label"].is_string());
    });
}

// Validity is decided for the file as a whole: one bad item fails the check for all of them,
// unlike the samples, which are judged line by line.
StateFile snapshotsFile(const std::filesystem::path &dataDir)
{
    return StateFile(
        historyDir(dataDir) / "breakdowns.json", "The saved breakdowns",
        StateFile::json([](const Json &j) { return j.is_array() && std::all_of(j.begin(), j.end(), validSnapshot); }));
}

void keepWarning(const StateFile::Contents &contents, std::vector<std::string> *warnings)
{
    if (warnings && !contents.warning.empty())
        warnings->push_back(contents.warning);
}

// Subtracts the smaller from the larger, so the unsigned values cannot wrap, and limits the result
// to INT64_MAX either way. 300 now against 500 then gives -200.
std::int64_t difference(std::uint64_t now, std::uint64_t then)
{
    const auto clamp = [](std::uint64_t v) { return static_cast<std::int64_t>(std::min<std::uint64_t>(v, INT64_MAX)); };
    return now >= then ? clamp(now - then) : -clamp(then - now);
}

} // namespace

std::vector<UsageHistory::Sample> UsageHistory::readSamples(const std::filesystem::path &dataDir,
                                                            std::vector<std::string> *warnings)
{
    const StateFile::Contents contents = samplesFile(dataDir).read();
    keepWarning(contents, warnings);
    std::vector<Sample> out;
    if (contents.usable()) {
        // Dereferenced without a test because the file's parser keeps only values that sampleOf()
        // accepts.
        for (const auto &j : contents.value)
            out.push_back(*sampleOf(j));
    }
    // changes() relies on ascending time to find both the nearest and the oldest sample.
    std::sort(out.begin(), out.end(), [](const Sample &a, const Sample &b) { return a.atUnixMs < b.atUnixMs; });
    return out;
}

bool UsageHistory::recordSample(const std::filesystem::path &dataDir, const Sample &sample, std::string *error)
{
    return samplesFile(dataDir).update(
        [&](const StateFile::Contents &contents) -> std::optional<Json> {
            Json kept = Json::array();
            if (contents.usable()) {
                for (const auto &j : contents.value) {
                    const Sample s = *sampleOf(j);
                    // Drops samples older than kKeepMs and also those dated after the new one, as
                    // happens when the clock was set back. Adding to the old time, not subtracting
                    // from the new one, avoids wrapping below zero near time 0.
                    if (s.atUnixMs + kKeepMs >= sample.atUnixMs && s.atUnixMs <= sample.atUnixMs)
                        kept.push_back(j);
                }
            }
            // With unusable contents nothing is carried over and the history starts again from
            // this one sample.
            kept.push_back(sampleJson(sample));
            return kept;
        },
        error);
}

namespace {

// Snapshots from a value that passed validSnapshot, oldest first.
std::vector<UsageHistory::Snapshot> snapshotsOf(const StateFile::Contents &contents)
{
    std::vector<UsageHistory::Snapshot> out;
    if (!contents.usable())
        return out;
    for (const auto &item : contents.value) {
        UsageHistory::Snapshot s;
        s.atUnixMs = item["at_unix_ms"].get<std::uint64_t>();
        s.scanId = item.value("scan_id", std::string());
        for (const auto &b : item["buckets"]) {
            const std::string id = b["bucket"].get<std::string>();
            s.buckets.emplace_back(id, b["allocated_bytes"].get<std::uint64_t>());
            // A bucket saved without a label is shown by its id.
            s.labels[id] = b.value("label", id);
        }
        out.push_back(std::move(s));
    }
    std::sort(out.begin(), out.end(), [](const auto &a, const auto &b) { return a.atUnixMs < b.atUnixMs; });
    return out;
}

} // namespace

std::vector<UsageHistory::Snapshot> UsageHistory::readSnapshots(const std::filesystem::path &dataDir,
                                                                std::vector<std::string> *warnings)
{
    const StateFile::Contents contents = snapshotsFile(dataDir).read();
    keepWarning(contents, warnings);
    return snapshotsOf(contents);
}

// Replaces an earlier snapshot of the same scan, appends the new one and keeps two. Warnings about
// the present contents are collected inside the callback, as this call does no separate read.
bool UsageHistory::recordSnapshot(const std::filesystem::path &dataDir, const Snapshot &snapshot, std::string *error,
                                  std::vector<std::string> *warnings)
{
    return snapshotsFile(dataDir).update(
        [&](const StateFile::Contents &contents) -> std::optional<Json> {
            keepWarning(contents, warnings);
            auto all = snapshotsOf(contents);
            // The same scan asked twice replaces its own snapshot, so the two kept are two different scans.
            std::erase_if(all,
                          [&](const Snapshot &s) { return !snapshot.scanId.empty() && s.scanId == snapshot.scanId; });
            all.push_back(snapshot);
            // The others are sorted oldest first and the new one stands last, so the oldest of the
            // others goes and the new one is always kept.
            if (all.size() > 2)
                all.erase(all.begin(), all.end() - 2);
            Json out = Json::array();
            for (const auto &s : all) {
                Json buckets = Json::array();
                for (const auto &[id, bytes] : s.buckets) {
                    const auto label = s.labels.find(id);
                    buckets.push_back({ { "bucket", id },
                                        { "label", label == s.labels.end() ? id : label->second },
                                        { "allocated_bytes", bytes } });
                }
                out.push_back(
                    { { "at_unix_ms", s.atUnixMs }, { "scan_id", s.scanId }, { "buckets", std::move(buckets) } });
            }
            return out;
        },
        error);
}

// For each period it looks for a reference sample in three steps: one close to a whole period
// back, else the oldest inside the period, else the latest one from before it. Only the first
// counts as exact, and a period without a reference is left out.
Json UsageHistory::changes(const std::vector<Sample> &samples, const Sample &now, const std::vector<Snapshot> &snapshots)
{
    Json out = Json::array();
    for (const Period &p : kPeriods) {
        const Sample *ref = nullptr;
        bool exact = false;
        // Without this test the subtraction below would wrap when the present time is smaller than
        // the period.
        if (now.atUnixMs >= p.ms) {
            const std::uint64_t target = now.atUnixMs - p.ms;
            for (const auto &s : samples) {
                if (s.atUnixMs <= target)
                    ref = &s; // samples are sorted: the last one wins
            }
            // For the hour at 10:00 the target is 09:00: a sample from 08:40 is 20 minutes off and
            // exact, one from 08:20 is 40 minutes off and is not.
            exact = ref && target - ref->atUnixMs <= p.toleranceMs;
        }
        if (!ref || !exact) {
            // No sample a whole period back: tell the change since the oldest sample inside the period.
            const Sample *oldest = nullptr;
            for (const auto &s : samples) {
                // The strict upper bound leaves out a sample recorded at this very moment, which
                // would always report a change of zero.
                if (s.atUnixMs < now.atUnixMs && s.atUnixMs + p.ms > now.atUnixMs) {
                    oldest = &s;
                    break;
                }
            }
            // Replaces an older reference that was too far off. If no sample lies inside the
            // period, that older one stays and the change is reported as not exact.
            if (oldest) {
                ref = oldest;
                exact = false;
            } else if (ref) {
                exact = false;
            }
        }
        if (!ref)
            continue;
        Json change = {{"period", p.name},
                       {"since_unix_ms", ref->atUnixMs},
                       {"exact", exact},
                       {"used_bytes_then", ref->usedBytes},
                       {"change_bytes", difference(now.usedBytes, ref->usedBytes)}};
        // Left out when nothing was used then, as it would divide by zero. From 500 to 300 the
        // ratio is -0.4.
        if (ref->usedBytes > 0)
            change["change_ratio"] = static_cast<double>(difference(now.usedBytes, ref->usedBytes))
                                     / static_cast<double>(ref->usedBytes);
        // Categories come from the last two breakdowns, when both fall inside this period.
        if (snapshots.size() >= 2) {
            const Snapshot &before = snapshots[snapshots.size() - 2];
            const Snapshot &after = snapshots.back();
            // Snapshots are sorted, so when the earlier one is not older than the reference
            // sample, neither is the later one.
            if (before.atUnixMs >= ref->atUnixMs) {
                Json categories = Json::array();
                std::vector<std::tuple<std::int64_t, std::string, std::string>> moved;
                for (const auto &[id, bytes] : after.buckets) {
                    // A bucket missing from the earlier breakdown counts as 0 there, so its whole
                    // size is reported as growth.
                    std::uint64_t old = 0;
                    for (const auto &[oid, obytes] : before.buckets) {
                        if (oid == id)
                            old = obytes;
                    }
                    const std::int64_t d = difference(bytes, old);
                    if (d != 0)
                        moved.emplace_back(d, id, after.labels.count(id) ? after.labels.at(id) : id);
                }
                // Largest movement first, growth or loss. The +1 avoids overflow at the lowest
                // value and makes -200 weigh 199, so +200 comes before it. Equal weights keep the
                // bucket order.
                std::stable_sort(moved.begin(), moved.end(), [](const auto &a, const auto &b) {
                    const auto mag = [](std::int64_t v) { return v < 0 ? -(v + 1) : v; };
                    return mag(std::get<0>(a)) > mag(std::get<0>(b));
                });
                for (const auto &[d, id, label] : moved)
                    categories.push_back({{"bucket", id}, {"label", label}, {"change_bytes", d}});
                change["categories"] = std::move(categories);
            }
        }
        out.push_back(std::move(change));
    }
    return out;
}

Json UsageHistory::points(const std::vector<Sample> &samples, const Sample &now)
{
    Json out = Json::array();
    // Stops at 0 when the present time lies within the first 30 days of the clock, where the
    // subtraction would wrap.
    const std::uint64_t from = now.atUnixMs > kPeriods[3].ms ? now.atUnixMs - kPeriods[3].ms : 0;
    for (const auto &s : samples) {
        if (s.atUnixMs >= from && s.atUnixMs < now.atUnixMs)
            out.push_back({{"at_unix_ms", s.atUnixMs}, {"used_bytes", s.usedBytes}});
    }
    // The present reading always closes the list, so there is at least one point even without
    // stored samples.
    out.push_back({{"at_unix_ms", now.atUnixMs}, {"used_bytes", now.usedBytes}});
    return out;
}

} // namespace sorvik::engine
