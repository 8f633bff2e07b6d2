/*
 * Decodes a raw NVMe health log into plain fields and sums them up as a status. Decoding checks
 * the log's length once, and the helpers below rely on that check, as they index without testing
 * bounds. Counters too large for 64 bits are held at the maximum instead of wrapping. The status
 * is worked out from the stored fields on each call, with warnings ranking above wear.
 */
#include "system/DriveHealth.h"

#include <algorithm>
#include <limits>

namespace sorvik {
namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// The caller ensures that eight bytes follow offset. The lowest byte comes first: 0x10 0x27 and
// six zeros give 10000.
std::uint64_t littleEndian64(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < 8; ++i)
        value |= static_cast<std::uint64_t>(bytes[offset + i]) << (8 * i);
    return value;
}

// A 128-bit counter; one that does not fit 64 bits reads as the largest value.
std::uint64_t counter(std::span<const std::uint8_t> log, std::size_t offset)
{
    return littleEndian64(log, offset + 8) != 0 ? kMax : littleEndian64(log, offset);
}

std::uint64_t dataUnits(std::span<const std::uint8_t> log, std::size_t offset)
{
    const std::uint64_t units = counter(log, offset);
    // The division tests for overflow before multiplying. 2000 units give 1024000000 bytes.
    return units > kMax / DriveHealth::dataUnitBytes ? kMax : units * DriveHealth::dataUnitBytes;
}

// Bytes 24-63 of the identify data: the model number, ASCII padded with spaces.
std::optional<std::string> modelOf(std::span<const std::uint8_t> identify)
{
    if (identify.size() < 64)
        return std::nullopt;
    const auto field = identify.subspan(24, 40);
    // One byte outside ASCII discards the whole name, so the text is valid UTF-8.
    if (std::any_of(field.begin(), field.end(), [](std::uint8_t byte) { return byte >= 0x80; }))
        return std::nullopt;
    std::string text(field.begin(), field.end());
    // The length 2 is needed: without it the view would end at the NUL, and NUL padding would stay
    // in the name.
    const std::size_t first = text.find_first_not_of(std::string_view(" \0", 2));
    if (first == std::string::npos)
        return std::nullopt;
    const std::size_t last = text.find_last_not_of(std::string_view(" \0", 2));
    return text.substr(first, last - first + 1);
}

} // namespace

std::optional<DriveHealth> DriveHealth::decode(std::span<const std::uint8_t> log,
                                               std::span<const std::uint8_t> identify,
                                               std::optional<std::uint64_t> capacityBytes)
{
    if (log.size() < smartLogSize)
        return std::nullopt;
    DriveHealth health;
    // Kelvin, rounded to whole degrees by the drive.
    const std::int32_t kelvin = log[1] | (log[2] << 8);
    // Zero counts as no reading and leaves the temperature unset instead of -273. The bytes 0x2F
    // 0x01 make 303, hence 30 degrees.
    if (kelvin != 0)
        health.temperatureCelsius = kelvin - 273;
    health.availableSpare = log[3];
    health.spareThreshold = log[4];
    health.percentUsed = log[5];
    health.bytesRead = dataUnits(log, 32);
    health.bytesWritten = dataUnits(log, 48);
    health.powerCycles = counter(log, 112);
    health.powerOnHours = counter(log, 128);
    health.unsafeShutdowns = counter(log, 144);
    health.mediaErrors = counter(log, 160);
    health.errorLogEntries = counter(log, 176);
    health.criticalWarning = log[0];
    health.model = modelOf(identify);
    health.capacityBytes = capacityBytes;
    return health;
}

DriveHealth::Status DriveHealth::status() const
{
    const auto bit = [this](int n) {
        return (criticalWarning >> n) & 1;
    };
    std::vector<Warning> warnings;
    // The percentages are compared too, so low spare warns even while the controller's bit is
    // clear.
    if (bit(0) || availableSpare < spareThreshold)
        warnings.push_back(Warning::spareBelowThreshold);
    if (bit(1))
        warnings.push_back(Warning::temperature);
    if (bit(2))
        warnings.push_back(Warning::reliabilityDegraded);
    // Two bits share one warning, which is listed once even if both are set.
    if (bit(3) || bit(5))
        warnings.push_back(Warning::readOnly);
    if (bit(4))
        warnings.push_back(Warning::backupFailed);
    if (mediaErrors != 0)
        warnings.push_back(Warning::mediaErrors);
    if (!warnings.empty())
        return { Status::Kind::needsAttention, std::move(warnings) };
    // Reached only without warnings. 99 is still healthy and 100 is past the rated life; a worn
    // drive with media errors has already returned needsAttention.
    return { percentUsed < 100 ? Status::Kind::healthy : Status::Kind::pastRatedLife, {} };
}

} // namespace sorvik
