#pragma once
// The answer of every deletion (`clean --safe`, `apply`, `empty-trash --yes`): bytes freed, the volume's
// used space around the run, each item's outcome, and the texts shown after a deletion.

#include "SorvikKit/records/PathValue.h"
#include "shared/text/FormatContext.h"
#include "shared/core/JsonDecode.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sorvik {

struct CleanupResult
{
    // Why the engine did what it did; on the wire a bare string (the kind) or {"kind", "detail"}.
    struct Reason
    {
        std::string kind;
        std::optional<std::string> detail;
        bool operator==(const Reason &) const = default;
    };

    struct Outcome
    {
        enum class Result { deleted, partial, skipped, failed, refused };

        Result result = Result::deleted;
        std::optional<std::uint64_t> bytes;
        std::optional<Reason> reason;
        std::optional<std::string> error;
        std::optional<std::int32_t> errorNumber; // wire key "errno"
        bool operator==(const Outcome &) const = default;
    };

    struct Item
    {
        PathValue path;
        std::optional<std::string> rule;
        Outcome outcome;
        bool operator==(const Item &) const = default;
    };

    // One line of the list of items a deletion left behind.
    struct LeftBehind
    {
        std::string name;
        std::string reason;
        bool operator==(const LeftBehind &) const = default;
    };

    std::uint64_t freedBytes = 0;
    std::optional<std::uint64_t> usedBeforeBytes;
    std::optional<std::uint64_t> usedAfterBytes;
    std::vector<Item> items;
    // The free space the disk gained, read before and after the deletion; where it is much less than
    // what was deleted, snapshots or other copies still hold the data.
    std::optional<std::uint64_t> diskGainedBytes;

    bool operator==(const CleanupResult &) const = default;

    // This result followed by another (a run of several deletions): freed bytes add up (saturating),
    // used space runs from this one's before to the other's after.
    CleanupResult merging(const CleanupResult &other) const;

    // Items not deleted, except those skipped because an app holds them (the in-use note names those).
    int skippedCount() const;
    // Names of the apps that held skipped items, each once, in order of first appearance.
    std::vector<std::string> blockingApps() const;
    // "Freed 1.2 GB · used 80 GB → 78.8 GB · skipped 2"
    std::string summary(const FormatContext &context = {}) const;
    std::optional<std::string> inUseNote(std::string_view action) const;
    std::optional<std::string> inUseNote() const { return inUseNote("clean again"); }
    std::optional<std::string> keptCopiesNote() const;
    // "Deleted 4.2 GB. The disk gained only 0.3 GB: ..." when the disk gained much less than was deleted.
    std::optional<std::string> shortfallNote(const FormatContext &context = {}) const;
    std::vector<LeftBehind> leftBehind() const;
};

void fromJson(const json::Json &j, CleanupResult::Reason &out);
void fromJson(const json::Json &j, CleanupResult::Outcome::Result &out);
void fromJson(const json::Json &j, CleanupResult::Outcome &out);
void fromJson(const json::Json &j, CleanupResult::Item &out);
void fromJson(const json::Json &j, CleanupResult &out);

} // namespace sorvik
