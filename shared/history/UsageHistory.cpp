/*
 * Turns engine answers and stored JSON into a UsageHistory, and a history back into JSON. An
 * engine answer first has its keys folded to camel case, after which the same fromJson overloads
 * decode volume, changes and points for both sources. Only the outer layer differs: a stored
 * history carries its own schema and writing time, while for an engine answer these are set here.
 */
#include "shared/history/UsageHistory.h"

#include "shared/files/FileDates.h"

namespace sorvik {
namespace {

using json::Json;
using json::optional;
using json::required;
using Ordered = nlohmann::ordered_json;

// Compared with the version in the engine's answer; currentSchema numbers the stored form and is
// independent of it.
constexpr std::int64_t kEngineSchemaVersion = 5;

// Drops each underscore and capitalises a lower-case ASCII letter right after it: used_bytes_then
// becomes usedBytesThen. Keys already in camel case pass unchanged, so both spellings end up the
// same.
std::string camelFromSnake(const std::string &key)
{
    std::string out;
    out.reserve(key.size());
    bool upper = false;
    for (char c : key) {
        if (c == '_') {
            upper = true;
            continue;
        }
        out.push_back(upper && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
        upper = false;
    }
    return out;
}

// Recurses through arrays and objects and rewrites keys only, so text values such as labels keep
// their underscores. If two keys fold to the same name, the one visited last wins.
Json withCamelKeys(const Json &value)
{
    if (value.is_array()) {
        Json out = Json::array();
        for (const auto &element : value)
            out.push_back(withCamelKeys(element));
        return out;
    }
    if (!value.is_object())
        return value;
    Json out = Json::object();
    for (auto it = value.begin(); it != value.end(); ++it)
        out[camelFromSnake(it.key())] = withCamelKeys(it.value());
    return out;
}

// Absent optionals are left out instead of being written as 0, which keeps unknown apart from a
// real zero. The ordered type keeps the keys in the sequence they are added here.
Ordered encodeChange(const UsageHistory::Change &c)
{
    Ordered out = Ordered::object();
    out["period"] = changeperiod::text(c.period);
    if (c.sinceUnixMs)
        out["sinceUnixMs"] = *c.sinceUnixMs;
    out["exact"] = c.exact;
    if (c.usedBytesThen)
        out["usedBytesThen"] = *c.usedBytesThen;
    if (c.changeBytes)
        out["changeBytes"] = *c.changeBytes;
    if (c.changeRatio)
        out["changeRatio"] = *c.changeRatio;
    // An empty list is written as an empty array and so stays distinct from no list; WeekGrowth
    // answers nothing for the first and hidden for the second.
    if (c.categories) {
        Ordered categories = Ordered::array();
        for (const auto &cat : *c.categories)
            categories.push_back(
                Ordered { { "bucket", cat.bucket }, { "label", cat.label }, { "changeBytes", cat.changeBytes } });
        out["categories"] = std::move(categories);
    }
    return out;
}

} // namespace

void fromJson(const Json &j, UsageHistory::Volume &out)
{
    json::requireObject(j, "Volume");
    out.name = required<std::string>(j, "name");
    out.uuid = required<std::string>(j, "uuid");
    out.totalBytes = required<std::uint64_t>(j, "totalBytes");
    out.usedBytes = required<std::uint64_t>(j, "usedBytes");
    out.freeBytes = required<std::uint64_t>(j, "freeBytes");
}

void fromJson(const Json &j, UsageHistory::CategoryChange &out)
{
    json::requireObject(j, "CategoryChange");
    out.bucket = required<std::string>(j, "bucket");
    out.label = required<std::string>(j, "label");
    out.changeBytes = required<std::int64_t>(j, "changeBytes");
}

// Only the period and the exact flag must be present, so users of a change have to test the other
// fields before reading them.
void fromJson(const Json &j, UsageHistory::Change &out)
{
    json::requireObject(j, "Change");
    out.period = required<ChangePeriod>(j, "period");
    out.sinceUnixMs = optional<std::uint64_t>(j, "sinceUnixMs");
    out.exact = required<bool>(j, "exact");
    out.usedBytesThen = optional<std::uint64_t>(j, "usedBytesThen");
    out.changeBytes = optional<std::int64_t>(j, "changeBytes");
    out.changeRatio = optional<double>(j, "changeRatio");
    out.categories = optional<std::vector<UsageHistory::CategoryChange>>(j, "categories");
}

void fromJson(const Json &j, UsageHistory::Point &out)
{
    json::requireObject(j, "Point");
    out.atUnixMs = required<std::uint64_t>(j, "atUnixMs");
    out.usedBytes = required<std::uint64_t>(j, "usedBytes");
}

void fromJson(const Json &j, UsageHistory &out)
{
    json::requireObject(j, "UsageHistory");
    out.schema = required<std::int64_t>(j, "schema");
    out.writtenAt = filedate::requiredDate(j, "writtenAt");
    out.volume = required<UsageHistory::Volume>(j, "volume");
    out.changes = required<std::vector<UsageHistory::Change>>(j, "changes");
    out.points = optional<std::vector<UsageHistory::Point>>(j, "points");
}

Ordered toJson(const UsageHistory &h)
{
    Ordered out = Ordered::object();
    out["schema"] = h.schema;
    out["writtenAt"] = filedate::toSeconds(h.writtenAt);
    out["volume"] = Ordered { { "name", h.volume.name },
                              { "uuid", h.volume.uuid },
                              { "totalBytes", h.volume.totalBytes },
                              { "usedBytes", h.volume.usedBytes },
                              { "freeBytes", h.volume.freeBytes } };
    Ordered changes = Ordered::array();
    for (const auto &c : h.changes)
        changes.push_back(encodeChange(c));
    out["changes"] = std::move(changes);
    if (h.points) {
        Ordered points = Ordered::array();
        for (const auto &p : *h.points)
            points.push_back(Ordered { { "atUnixMs", p.atUnixMs }, { "usedBytes", p.usedBytes } });
        out["points"] = std::move(points);
    }
    return out;
}

UsageHistory UsageHistory::fromEngineOutput(std::string_view output, std::chrono::system_clock::time_point writtenAt)
{
    // Keys are folded before any lookup because the decoders ask for camel-case names.
    const Json answer = withCamelKeys(json::parse(output));
    json::requireObject(answer, "answer");
    const Json *results = json::find(answer, "results");
    if (!results)
        json::fail("missing key \"results\"");
    json::requireObject(*results, "results");

    UsageHistory history;
    history.schema = currentSchema;
    history.writtenAt = writtenAt;
    history.volume = required<Volume>(*results, "volume");
    history.changes = required<std::vector<Change>>(*results, "changes");
    history.points = optional<std::vector<Point>>(*results, "points");
    return history;
}

bool UsageHistory::isStorableAnswer(std::string_view output, std::optional<int> exitStatus)
{
    if (exitStatus && *exitStatus != 0)
        return false;
    // A malformed answer counts as not storable instead of throwing. The results are not decoded
    // here, so fromEngineOutput can still throw for an output that was accepted.
    try {
        const Json answer = withCamelKeys(json::parse(output));
        json::requireObject(answer, "answer");
        if (json::required<std::string>(answer, "status") != "ok")
            return false;
        // An answer without a version is accepted; version 5 passes, while 4 or 6 is refused.
        const auto version = json::optional<std::int64_t>(answer, "schemaVersion");
        return !version || *version == kEngineSchemaVersion;
    } catch (const json::DecodeError &) {
        return false;
    }
}

// The first match wins if a period occurs twice, and null means it is absent. The pointer refers
// into changes, so it must not be used after this history is destroyed or that vector is modified.
const UsageHistory::Change *UsageHistory::change(ChangePeriod period) const
{
    for (const auto &c : changes) {
        if (c.period == period)
            return &c;
    }
    return nullptr;
}

UsageHistory UsageHistory::withoutPoints() const
{
    UsageHistory copy = *this;
    copy.points.reset();
    return copy;
}

} // namespace sorvik
