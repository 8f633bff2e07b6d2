/*
 * Decodes the checkup and the outcome of a fix, and words parts of them for display. The checkup's
 * decoder reads its items and history through their own decoders, and an unknown group doesn't
 * make it fail. On the decoded data, the queries filter or count checks by group, and
 * FixOutcome::change compares two loosely shaped JSON values to find one difference it can
 * express.
 */
#include "SorvikKit/records/Checkup.h"

#include "shared/text/CountText.h"
#include "shared/text/Format.h"

#include <algorithm>
#include <cmath>

namespace sorvik {

namespace {

// The pointer refers into the object passed in, so it is valid only while that object lives; null
// stands for a missing key.
const JSONValue *member(const JSONValue::Object &object, const std::string &key)
{
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &it->second;
}

// A measured number as a whole count, fraction dropped; none when it does not fit.
std::optional<std::uint64_t> wholeCount(double value)
{
    // Converting a double outside the target's range is undefined behaviour, so the bounds come
    // before the cast. The upper bound is 2^64, the first value too large. Between -1 and 0 the
    // dropped fraction leaves 0, so -0.5 gives 0 while -1 gives none.
    if (!std::isfinite(value) || value <= -1.0 || value >= 18446744073709551616.0)
        return std::nullopt;
    return value < 0 ? 0 : static_cast<std::uint64_t>(value);
}

std::string onOff(bool on)
{
    return on ? "On" : "Off";
}

} // namespace

std::string Checkup::History::line(std::string_view day, const FormatContext &context) const
{
    std::string text = "Since " + std::string(day) + ": " + Format::bytes(freedBytes, context) + " freed \u00b7 ";
    return text + CountText::of(fixes, "fix", "fixes", context);
}

// Returns copies in the order of checks, so the result doesn't depend on the checkup staying
// alive.
std::vector<Checkup::Item> Checkup::items(Item::Group group) const
{
    std::vector<Item> out;
    std::copy_if(checks.begin(), checks.end(), std::back_inserter(out),
                 [group](const Item &item) { return item.group == group; });
    return out;
}

int Checkup::worthFixingCount() const
{
    return static_cast<int>(std::count_if(checks.begin(), checks.end(),
                                          [](const Item &item) { return item.group == Item::Group::worthFixing; }));
}

// Reports a single change: keys are tried in a fixed order, numbers before switches, and the first
// usable one ends the search. With a count of 3 on both sides and bytes going from 100 to 40,
// count is passed over as equal and bytes supplies the text.
std::optional<std::string> FixOutcome::change(const FormatContext &context) const
{
    if (!before || !after)
        return std::nullopt;
    const auto *from = before->objectValue();
    const auto *to = after->objectValue();
    if (!from || !to)
        return std::nullopt;

    struct NumberKey
    {
        const char *key;
        std::string (*text)(std::uint64_t, const FormatContext &);
    };
    // "bytes" is what our engine measures of the thumbnail cache.
    static constexpr NumberKey kNumberKeys[] = { { "count", &Format::number },
                                                 { "index_bytes", &Format::bytes },
                                                 { "bytes", &Format::bytes } };
    for (const auto &[key, text] : kNumberKeys) {
        const JSONValue *a = member(*from, key);
        const JSONValue *b = member(*to, key);
        // A key is usable only if both sides hold it as a number and the numbers differ; otherwise
        // the next key gets its turn.
        if (!a || !b || !a->numberValue() || !b->numberValue() || *a->numberValue() == *b->numberValue())
            continue;
        const auto x = wholeCount(*a->numberValue());
        const auto y = wholeCount(*b->numberValue());
        if (!x || !y)
            continue;
        return text(*x, context) + " \u2192 " + text(*y, context);
    }
    // Reached only when no number gave a text; the same conditions then apply to true and false
    // values.
    for (const char *key : { "on", "indexing" }) {
        const JSONValue *a = member(*from, key);
        const JSONValue *b = member(*to, key);
        if (!a || !b || !a->boolValue() || !b->boolValue() || *a->boolValue() == *b->boolValue())
            continue;
        return onOff(*a->boolValue()) + " \u2192 " + onOff(*b->boolValue());
    }
    return std::nullopt;
}

void fromJson(const json::Json &j, Checkup::Item::Group &out)
{
    // The name table has no row for notChecked, so decoding arrives at that group only through
    // this fallback.
    out = json::lenientEnum(j, kCheckupGroupNames, Checkup::Item::Group::notChecked);
}

void fromJson(const json::Json &j, Checkup::Item &out)
{
    json::requireObject(j, "Checkup.Item");
    out.id = json::required<std::string>(j, "id");
    out.group = json::required<Checkup::Item::Group>(j, "group");
    out.title = json::required<std::string>(j, "title");
    out.evidence = json::required<std::string>(j, "evidence");
    out.amount = json::optional<std::string>(j, "amount");
    out.measure = json::optional<JSONValue>(j, "measure");
    out.fix = json::optional<std::string>(j, "fix");
    // Missing flags read as false, so a check must say explicitly that it is ticked or needs
    // admin.
    out.ticked = json::optionalOr<bool>(j, "ticked", false);
    out.admin = json::optionalOr<bool>(j, "admin", false);
}

void fromJson(const json::Json &j, Checkup::History &out)
{
    json::requireObject(j, "Checkup.History");
    out.sinceMs = json::required<std::uint64_t>(j, "since_ms");
    out.freedBytes = json::required<std::uint64_t>(j, "freed_bytes");
    out.fixes = json::required<std::int64_t>(j, "fixes");
}

void fromJson(const json::Json &j, Checkup &out)
{
    json::requireObject(j, "Checkup");
    out.checks = json::required<std::vector<Checkup::Item>>(j, "checks");
    out.checkedMs = json::required<std::uint64_t>(j, "checked_ms");
    out.history = json::optional<Checkup::History>(j, "history");
}

void fromJson(const json::Json &j, FixOutcome &out)
{
    json::requireObject(j, "FixOutcome");
    out.id = json::required<std::string>(j, "id");
    out.result = json::required<TaskOutcome::Result>(j, "result");
    out.detail = json::optional<std::string>(j, "detail");
    out.before = json::optional<JSONValue>(j, "before");
    out.after = json::optional<JSONValue>(j, "after");
}

} // namespace sorvik
