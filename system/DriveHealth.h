#pragma once
// The startup drive's health as its NVMe controller reports it (the SMART / Health Information log
// page), with the model from the controller's identify data and the disk's size. A value exists only
// when a real log page was read; the status sums it up for the drive card.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace sorvik {

struct DriveHealth
{
    // One data unit of the log's byte counters: 1000 blocks of 512 bytes.
    static constexpr std::uint64_t dataUnitBytes = 512000;
    static constexpr std::size_t smartLogSize = 512;
    static constexpr std::size_t identifySize = 4096;

    enum class Warning { spareBelowThreshold, temperature, reliabilityDegraded, readOnly, backupFailed, mediaErrors };

    struct Status
    {
        enum class Kind { needsAttention, healthy, pastRatedLife };
        Kind kind = Kind::healthy;
        std::vector<Warning> warnings; // needsAttention only

        bool operator==(const Status &) const = default;
    };

    std::optional<std::int32_t> temperatureCelsius;
    std::int32_t availableSpare = 0;
    std::int32_t spareThreshold = 0;
    std::int32_t percentUsed = 0;
    std::uint64_t bytesRead = 0;
    std::uint64_t bytesWritten = 0;
    std::uint64_t powerCycles = 0;
    std::uint64_t powerOnHours = 0;
    std::uint64_t unsafeShutdowns = 0;
    std::uint64_t mediaErrors = 0;
    std::uint64_t errorLogEntries = 0;
    std::uint8_t criticalWarning = 0;
    std::optional<std::string> model;
    std::optional<std::uint64_t> capacityBytes;

    // None when the log is shorter than a log page; identify data may be empty (it only gives the
    // model).
    static std::optional<DriveHealth> decode(std::span<const std::uint8_t> smartLog,
                                             std::span<const std::uint8_t> identify,
                                             std::optional<std::uint64_t> capacityBytes);

    Status status() const;

    bool operator==(const DriveHealth &) const = default;
};

} // namespace sorvik
