/*
 * Decodes the JSON answer of a cleanup into nested value types. The fromJson overloads follow that
 * nesting: the result reads its items, an item its path and outcome, an outcome its result kind
 * and reason. Fields that an answer may leave out are optionals, so a missing number stays
 * distinct from zero.
 */
#pragma once
// What a deletion did: bytes freed, used space before and after when known, and each item's outcome.
// The item record is shared by the uninstall and optimize answers.

#include "SorvikKit/PathValue.h"
#include "shared/JsonDecode.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sorvik {

struct CleanupResult
{
    // Why an item was not simply deleted. On the wire either a bare kind string or {kind, detail}.
    struct Reason
    {
        std::string kind;
        std::optional<std::string> detail;

        friend bool operator==(const Reason &, const Reason &) = default;
    };

    struct Outcome
    {
        enum class Result { deleted, partial, skipped, failed, refused };

        // Starts as failed, so an outcome that was never filled in does not read as a deletion.
        Result result = Result::failed;
        std::optional<std::uint64_t> bytes;
        std::optional<Reason> reason;
        std::optional<std::string> error;
        // The C library defines errno as a macro, so the member cannot simply take the wire's
        // name.
        std::optional<std::int32_t> errnoValue; // wire key "errno"

        friend bool operator==(const Outcome &, const Outcome &) = default;
    };

    struct Item
    {
        PathValue path;
        std::optional<std::string> rule;
        Outcome outcome;

        friend bool operator==(const Item &, const Item &) = default;
    };

    // Required on the wire, while the two used-space figures below may be absent.
    std::uint64_t freedBytes = 0;
    std::optional<std::uint64_t> usedBeforeBytes;
    std::optional<std::uint64_t> usedAfterBytes;
    std::vector<Item> items;

    friend bool operator==(const CleanupResult &, const CleanupResult &) = default;
};

// The one table that ties wire spellings to values: a new enumerator needs a row here and a larger
// array size, or its spelling is not recognised.
inline constexpr std::array<json::EnumName<CleanupResult::Outcome::Result>, 5> kCleanupOutcomeResultNames { {
    { "deleted", CleanupResult::Outcome::Result::deleted },
    { "partial", CleanupResult::Outcome::Result::partial },
    { "skipped", CleanupResult::Outcome::Result::skipped },
    { "failed", CleanupResult::Outcome::Result::failed },
    { "refused", CleanupResult::Outcome::Result::refused },
} };

inline void fromJson(const json::Json &j, CleanupResult::Outcome::Result &out)
{
    out = json::strictEnum(j, kCleanupOutcomeResultNames);
}

// Accepts both wire forms. A bare "busy" gives kind "busy" and no detail; an object must carry
// kind and may add detail. A number or an array is reported with the type that was found.
inline void fromJson(const json::Json &j, CleanupResult::Reason &out)
{
    if (j.is_string()) {
        // Assigning the whole struct also clears a detail that out may have held before.
        out = { j.get<std::string>(), std::nullopt };
        return;
    }
    if (!j.is_object())
        json::fail(std::string("reason: expected a string or an object, found ") + j.type_name());
    out.kind = json::required<std::string>(j, "kind");
    out.detail = json::optional<std::string>(j, "detail");
}

inline void fromJson(const json::Json &j, CleanupResult::Outcome &out)
{
    json::requireObject(j, "CleanupResult.Outcome");
    out.result = json::required<CleanupResult::Outcome::Result>(j, "result");
    out.bytes = json::optional<std::uint64_t>(j, "bytes");
    out.reason = json::optional<CleanupResult::Reason>(j, "reason");
    out.error = json::optional<std::string>(j, "error");
    out.errnoValue = json::optional<std::int32_t>(j, "errno");
}

inline void fromJson(const json::Json &j, CleanupResult::Item &out)
{
    json::requireObject(j, "CleanupResult.Item");
    out.path = json::required<PathValue>(j, "path");
    out.rule = json::optional<std::string>(j, "rule");
    // An item without an outcome is not accepted, unlike one without a rule.
    out.outcome = json::required<CleanupResult::Outcome>(j, "outcome");
}

inline void fromJson(const json::Json &j, CleanupResult &out)
{
    json::requireObject(j, "CleanupResult");
    out.freedBytes = json::required<std::uint64_t>(j, "freed_bytes");
    out.usedBeforeBytes = json::optional<std::uint64_t>(j, "used_before_bytes");
    out.usedAfterBytes = json::optional<std::uint64_t>(j, "used_after_bytes");
    out.items = json::required<std::vector<CleanupResult::Item>>(j, "items");
}

} // namespace sorvik
