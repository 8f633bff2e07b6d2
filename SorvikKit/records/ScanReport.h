#pragma once
// The summary of the saved scan of one scope, answered by `scan` and `report` with its keys at the top
// level of the final line; and the drive capacity brought up to date from a live reading.

#include "SorvikKit/records/AccessStatus.h"
#include "SorvikKit/records/PathValue.h"
#include "shared/volumes/VolumeCapacity.h"
#include "shared/core/JsonDecode.h"

#include <cstdint>
#include <optional>
#include <string>

namespace sorvik {

struct ScanReport
{
    struct Scope
    {
        std::string kind; // "drive", "path", or whatever else the engine sends
        PathValue root;
        bool operator==(const Scope &) const = default;
    };

    struct Metrics
    {
        std::uint64_t filesSeen = 0;
        std::uint64_t allocatedBytes = 0;
        bool operator==(const Metrics &) const = default;
    };

    struct Capacity
    {
        std::optional<std::string> volumeName;
        std::uint64_t totalBytes = 0;
        std::uint64_t usedBytes = 0;
        std::uint64_t freeBytes = 0;
        std::optional<std::uint64_t> hiddenBytes; // used space no seen file accounts for
        bool operator==(const Capacity &) const = default;
    };

    struct CoverageDetails
    {
        std::optional<std::string> accessHint;
        std::optional<Capacity> capacity;
        // The file system stores files compressed: sizes are before compression.
        bool compressed = false;
        // Read-only snapshots of the file system were found and left out: they hold space that deleting
        // files does not free.
        bool snapshots = false;
        bool operator==(const CoverageDetails &) const = default;
    };

    struct ReadErrors
    {
        std::uint64_t actionableTotal = 0;
        bool operator==(const ReadErrors &) const = default;
    };

    static constexpr std::string_view kFullDiskAccessRequired = "full_disk_access_required";

    std::optional<std::string> scanId;
    std::uint64_t startedAtUnixMs = 0;
    std::uint64_t elapsedMs = 0;
    Scope scope;
    Metrics metrics;
    std::optional<CoverageDetails> coverageDetails;
    std::optional<ReadErrors> readErrors;

    json::SystemTime startedAt() const;
    // Anything but a folder scan counts as a volume.
    bool isVolume() const { return scope.kind != "path"; }
    bool hasDriveCapacity() const;

    // A copy whose drive capacity follows the live reading; hidden space is measured against
    // allocatedBytes when given, else against what the scan saw. Both differences stop at 0.
    ScanReport withLiveCapacity(const std::optional<VolumeCapacity> &live,
                                std::optional<std::uint64_t> allocatedBytes = std::nullopt) const;

    bool operator==(const ScanReport &) const = default;
};

// The overview's warning about what the scan could not see, or none.
std::optional<std::string> coverageWarning(const ScanReport &report, AccessStatus access);

void fromJson(const json::Json &j, ScanReport::Scope &out);
void fromJson(const json::Json &j, ScanReport::Metrics &out);
void fromJson(const json::Json &j, ScanReport::Capacity &out);
void fromJson(const json::Json &j, ScanReport::CoverageDetails &out);
void fromJson(const json::Json &j, ScanReport::ReadErrors &out);
void fromJson(const json::Json &j, ScanReport &out);

} // namespace sorvik
