/*
 * Decodes update records, compares version texts and words what the user sees of an update.
 * Versions are compared run by run, digits against digits as numbers, and the remembered offer
 * rests on that comparison. The status text is chosen by the alternative the state variant holds.
 * Download progress is worked out in whole percent without overflowing.
 */
#include "SorvikKit/records/UpdateInfo.h"

#include <cctype>
#include <limits>

namespace sorvik {

namespace {

bool isDigit(char c)
{
    // The cast matters: std::isdigit is undefined for negative values, which a plain char can hold
    // for non-ASCII bytes.
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Takes the longest run of digits or of non-digits from at and moves at past it. The caller must
// ensure at < text.size(), as the first character is read unchecked. "1.10" yields "1", "." and
// "10" in three calls.
std::string_view takeRun(std::string_view text, std::size_t &at)
{
    const std::size_t start = at;
    const bool digits = isDigit(text[at]);
    while (at < text.size() && isDigit(text[at]) == digits)
        ++at;
    return text.substr(start, at - start);
}

// Compares digit runs as text, so a number of any length works without overflow.
int compareNumbers(std::string_view a, std::string_view b)
{
    // Stops at one character so that "000" becomes "0" and not an empty run.
    while (a.size() > 1 && a.front() == '0')
        a.remove_prefix(1);
    while (b.size() > 1 && b.front() == '0')
        b.remove_prefix(1);
    // With leading zeros gone, the longer run is the larger number: "10" beats "9". Equal lengths
    // can then be compared as text.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

} // namespace

int compareVersions(std::string_view a, std::string_view b)
{
    std::size_t i = 0;
    std::size_t k = 0;
    while (i < a.size() && k < b.size()) {
        // Must be decided before takeRun moves i and k. When just one side is at a digit, both
        // runs are compared as text.
        const bool numeric = isDigit(a[i]) && isDigit(b[k]);
        const auto runA = takeRun(a, i);
        const auto runB = takeRun(b, k);
        const int order = numeric ? compareNumbers(runA, runB) : runA.compare(runB);
        if (order != 0)
            return order < 0 ? -1 : 1;
    }
    // All shared runs were equal, so the text with something left comes later: "1.2.1" after
    // "1.2". Texts such as "1.01" and "1.1" count as equal.
    if (i < a.size())
        return 1;
    return k < b.size() ? -1 : 0;
}

std::optional<std::string> UpdateVersionInfo::LastUpdate::failureNote() const
{
    if (!error)
        return std::nullopt;
    if (version)
        return "Update to " + *version + " didn\u2019t finish: " + error->message;
    return "Update didn\u2019t finish: " + error->message;
}

std::optional<UpdateInfo> UpdateVersionInfo::rememberedOffer() const
{
    // An equal or older version is no offer: with 1.10 installed, a remembered 1.9 compares as -1.
    if (!latestKnown || compareVersions(latestKnown->version, version) <= 0)
        return std::nullopt;
    // A remembered check holds just a version and a time, so the offer has no notes and no server.
    return UpdateInfo { version, latestKnown->version, true, {}, latestKnown->checkedAtMs, std::nullopt };
}

std::string UpdateState::statusText() const
{
    struct Visitor
    {
        std::string operator()(Idle) const { return "Not checked yet"; }
        std::string operator()(Checking) const { return "Checking\u2026"; }
        std::string operator()(const UpToDate &) const { return "Up to date"; }
        std::string operator()(const Available &a) const { return a.info.latest + " is available"; }
        std::string operator()(const Downloading &d) const
        {
            // Also keeps a zero total out of the division in percent.
            if (d.total < 1)
                return "Downloading\u2026";
            return "Downloading " + std::to_string(percent(d.done, d.total)) + "%";
        }
        static std::int64_t percent(std::int64_t done, std::int64_t total)
        {
            if (done <= 0)
                return 0;
            // From here on 0 < done < total, so the share stays within 0 to 100. For example, 50
            // of 200 gives 5000 / 200 = 25.
            if (done >= total)
                return 100;
            // done × 100 fits for every download we will see; past that, a share of the total is as good.
            if (done <= std::numeric_limits<std::int64_t>::max() / 100)
                return done * 100 / total;
            // Here total is larger than done, which is itself huge, so total / 100 cannot be zero.
            return done / (total / 100);
        }
        std::string operator()(Verifying) const { return "Verifying\u2026"; }
        std::string operator()(const ReadyToRestart &) const { return "Restarting\u2026"; }
        std::string operator()(const Failed &f) const { return f.message; }
    };
    // The visitor needs an overload for each alternative; a new state without a text does not
    // compile.
    return std::visit(Visitor {}, value);
}

void fromJson(const json::Json &j, UpdateInfo &out)
{
    json::requireObject(j, "UpdateInfo");
    out.current = json::required<std::string>(j, "current");
    out.latest = json::required<std::string>(j, "latest");
    out.available = json::required<bool>(j, "available");
    out.notes = json::required<std::vector<std::string>>(j, "notes");
    out.checkedAtMs = json::required<std::uint64_t>(j, "checked_at_ms");
    out.server = json::optional<std::string>(j, "server");
}

void fromJson(const json::Json &j, InstallAnswer &out)
{
    json::requireObject(j, "InstallAnswer");
    out.ready = json::required<bool>(j, "ready");
    out.version = json::optional<std::string>(j, "version");
    out.checkedAtMs = json::required<std::uint64_t>(j, "checked_at_ms");
}

void fromJson(const json::Json &j, UpdateVersionInfo::LatestKnown &out)
{
    json::requireObject(j, "UpdateVersionInfo.LatestKnown");
    out.version = json::required<std::string>(j, "version");
    out.checkedAtMs = json::required<std::uint64_t>(j, "checked_at_ms");
}

void fromJson(const json::Json &j, UpdateVersionInfo::LastUpdate &out)
{
    json::requireObject(j, "UpdateVersionInfo.LastUpdate");
    out.version = json::optional<std::string>(j, "version");
    out.atMs = json::required<std::uint64_t>(j, "at_ms");
    // An absent error marks an attempt that worked; failureNote depends on this.
    out.error = json::optional<EngineErrorEntry>(j, "error");
}

void fromJson(const json::Json &j, UpdateVersionInfo &out)
{
    json::requireObject(j, "UpdateVersionInfo");
    out.version = json::required<std::string>(j, "version");
    out.latestKnown = json::optional<UpdateVersionInfo::LatestKnown>(j, "latest_known");
    out.lastUpdate = json::optional<UpdateVersionInfo::LastUpdate>(j, "last_update");
}

} // namespace sorvik
