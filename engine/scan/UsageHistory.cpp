#include "engine/scan/UsageHistory.h"

#include <algorithm>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

namespace sorvik::engine {

namespace {

struct Period
{
    const char *name;
    std::uint64_t ms;
    std::uint64_t toleranceMs;
};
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

bool replaceFile(const std::filesystem::path &file, const std::string &contents, std::string *error)
{
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    const std::string tmp = file.string() + ".tmp-" + std::to_string(::getpid());
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << contents;
        out.flush();
        if (!out) {
            if (error)
                *error = "Cannot write " + tmp;
            std::filesystem::remove(tmp, ec);
            return false;
        }
    }
    std::filesystem::rename(tmp, file, ec);
    if (ec) {
        if (error)
            *error = "Cannot save " + file.string() + ": " + ec.message();
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

std::int64_t difference(std::uint64_t now, std::uint64_t then)
{
    const auto clamp = [](std::uint64_t v) { return static_cast<std::int64_t>(std::min<std::uint64_t>(v, INT64_MAX)); };
    return now >= then ? clamp(now - then) : -clamp(then - now);
}

} // namespace

std::vector<UsageHistory::Sample> UsageHistory::readSamples(const std::filesystem::path &dataDir)
{
    std::vector<Sample> out;
    std::ifstream in(historyDir(dataDir) / "samples.jsonl");
    std::string line;
    while (std::getline(in, line)) {
        const Json j = Json::parse(line, nullptr, false);
        if (!j.is_object())
            continue;
        const auto u = [&](const char *key, std::uint64_t &v) {
            const auto it = j.find(key);
            if (it == j.end() || !it->is_number_unsigned())
                return false;
            v = it->get<std::uint64_t>();
            return true;
        };
        Sample s;
        if (u("at_unix_ms", s.atUnixMs) && u("used_bytes", s.usedBytes) && u("total_bytes", s.totalBytes)
            && u("free_bytes", s.freeBytes))
            out.push_back(s);
    }
    std::sort(out.begin(), out.end(), [](const Sample &a, const Sample &b) { return a.atUnixMs < b.atUnixMs; });
    return out;
}

bool UsageHistory::recordSample(const std::filesystem::path &dataDir, const Sample &sample, std::string *error)
{
    std::string text;
    for (const auto &s : readSamples(dataDir)) {
        if (s.atUnixMs + kKeepMs < sample.atUnixMs || s.atUnixMs > sample.atUnixMs)
            continue;
        text += Json{{"at_unix_ms", s.atUnixMs}, {"used_bytes", s.usedBytes}, {"total_bytes", s.totalBytes},
                     {"free_bytes", s.freeBytes}}.dump() + "\n";
    }
    text += Json{{"at_unix_ms", sample.atUnixMs}, {"used_bytes", sample.usedBytes}, {"total_bytes", sample.totalBytes},
                 {"free_bytes", sample.freeBytes}}.dump() + "\n";
    return replaceFile(historyDir(dataDir) / "samples.jsonl", text, error);
}

std::vector<UsageHistory::Snapshot> UsageHistory::readSnapshots(const std::filesystem::path &dataDir)
{
    std::vector<Snapshot> out;
    std::ifstream in(historyDir(dataDir) / "breakdowns.json");
    const Json j = Json::parse(in, nullptr, false);
    if (!j.is_array())
        return out;
    for (const auto &item : j) {
        if (!item.is_object() || !item.contains("at_unix_ms") || !item["at_unix_ms"].is_number_unsigned()
            || !item.contains("buckets") || !item["buckets"].is_array())
            continue;
        Snapshot s;
        s.atUnixMs = item["at_unix_ms"].get<std::uint64_t>();
        s.scanId = item.value("scan_id", std::string());
        for (const auto &b : item["buckets"]) {
            if (!b.is_object() || !b.contains("bucket") || !b["bucket"].is_string()
                || !b.contains("allocated_bytes") || !b["allocated_bytes"].is_number_unsigned())
                continue;
            const std::string id = b["bucket"].get<std::string>();
            s.buckets.emplace_back(id, b["allocated_bytes"].get<std::uint64_t>());
            s.labels[id] = b.value("label", id);
        }
        out.push_back(std::move(s));
    }
    std::sort(out.begin(), out.end(), [](const Snapshot &a, const Snapshot &b) { return a.atUnixMs < b.atUnixMs; });
    return out;
}

bool UsageHistory::recordSnapshot(const std::filesystem::path &dataDir, const Snapshot &snapshot, std::string *error)
{
    auto all = readSnapshots(dataDir);
    // The same scan asked twice replaces its own snapshot, so the two kept are two different scans.
    std::erase_if(all, [&](const Snapshot &s) { return !snapshot.scanId.empty() && s.scanId == snapshot.scanId; });
    all.push_back(snapshot);
    if (all.size() > 2)
        all.erase(all.begin(), all.end() - 2);
    Json out = Json::array();
    for (const auto &s : all) {
        Json buckets = Json::array();
        for (const auto &[id, bytes] : s.buckets) {
            const auto label = s.labels.find(id);
            buckets.push_back({{"bucket", id}, {"label", label == s.labels.end() ? id : label->second}, {"allocated_bytes", bytes}});
        }
        out.push_back({{"at_unix_ms", s.atUnixMs}, {"scan_id", s.scanId}, {"buckets", std::move(buckets)}});
    }
    return replaceFile(historyDir(dataDir) / "breakdowns.json", out.dump(), error);
}

Json UsageHistory::changes(const std::vector<Sample> &samples, const Sample &now, const std::vector<Snapshot> &snapshots)
{
    Json out = Json::array();
    for (const Period &p : kPeriods) {
        const Sample *ref = nullptr;
        bool exact = false;
        if (now.atUnixMs >= p.ms) {
            const std::uint64_t target = now.atUnixMs - p.ms;
            for (const auto &s : samples) {
                if (s.atUnixMs <= target)
                    ref = &s; // samples are sorted: the last one wins
            }
            exact = ref && target - ref->atUnixMs <= p.toleranceMs;
        }
        if (!ref || !exact) {
            // No sample a whole period back: tell the change since the oldest sample inside the period.
            const Sample *oldest = nullptr;
            for (const auto &s : samples) {
                if (s.atUnixMs < now.atUnixMs && s.atUnixMs + p.ms > now.atUnixMs) {
                    oldest = &s;
                    break;
                }
            }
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
        if (ref->usedBytes > 0)
            change["change_ratio"] = static_cast<double>(difference(now.usedBytes, ref->usedBytes))
                                     / static_cast<double>(ref->usedBytes);
        // Categories come from the last two breakdowns, when both fall inside this period.
        if (snapshots.size() >= 2) {
            const Snapshot &before = snapshots[snapshots.size() - 2];
            const Snapshot &after = snapshots.back();
            if (before.atUnixMs >= ref->atUnixMs) {
                Json categories = Json::array();
                std::vector<std::tuple<std::int64_t, std::string, std::string>> moved;
                for (const auto &[id, bytes] : after.buckets) {
                    std::uint64_t old = 0;
                    for (const auto &[oid, obytes] : before.buckets) {
                        if (oid == id)
                            old = obytes;
                    }
                    const std::int64_t d = difference(bytes, old);
                    if (d != 0)
                        moved.emplace_back(d, id, after.labels.count(id) ? after.labels.at(id) : id);
                }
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
    const std::uint64_t from = now.atUnixMs > kPeriods[3].ms ? now.atUnixMs - kPeriods[3].ms : 0;
    for (const auto &s : samples) {
        if (s.atUnixMs >= from && s.atUnixMs < now.atUnixMs)
            out.push_back({{"at_unix_ms", s.atUnixMs}, {"used_bytes", s.usedBytes}});
    }
    out.push_back({{"at_unix_ms", now.atUnixMs}, {"used_bytes", now.usedBytes}});
    return out;
}

} // namespace sorvik::engine
