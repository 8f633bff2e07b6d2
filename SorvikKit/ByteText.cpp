#include "SorvikKit/ByteText.h"

#include <array>
#include <limits>

namespace sorvik {

namespace {

struct Unit
{
    const char *name;
    std::uint64_t divisor; // bytes per unit
    int digits; // fraction digits shown
};

constexpr std::array<Unit, 6> kUnits { {
    { "KB", 1'000ULL, 0 },
    { "MB", 1'000'000ULL, 1 },
    { "GB", 1'000'000'000ULL, 2 },
    { "TB", 1'000'000'000'000ULL, 2 },
    { "PB", 1'000'000'000'000'000ULL, 2 },
    { "EB", 1'000'000'000'000'000'000ULL, 2 },
} };

std::uint64_t powerOfTen(int n)
{
    std::uint64_t p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// bytes / divisor in steps of 10^-digits, halves rounded up, without floating point.
std::uint64_t scaled(std::uint64_t bytes, const Unit &unit)
{
    const std::uint64_t step = unit.divisor / powerOfTen(unit.digits);
    std::uint64_t q = bytes / step;
    const std::uint64_t r = bytes % step;
    if (r >= step - r)
        ++q;
    return q;
}

} // namespace

std::string byteText(std::uint64_t bytes)
{
    // Like the system formatter, sizes beyond the signed range read as its largest value.
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (bytes > kMax)
        bytes = kMax;
    if (bytes == 1)
        return "1 byte";
    if (bytes < 1000)
        return std::to_string(bytes) + " bytes";

    std::size_t u = 0;
    while (u + 1 < kUnits.size() && bytes >= kUnits[u + 1].divisor)
        ++u;
    std::uint64_t q = scaled(bytes, kUnits[u]);
    // Rounding can reach 1000 of a unit (999,999 bytes): that reads as 1 of the next.
    if (u + 1 < kUnits.size() && q >= 1000 * powerOfTen(kUnits[u].digits)) {
        ++u;
        q = scaled(bytes, kUnits[u]);
    }

    const std::uint64_t scale = powerOfTen(kUnits[u].digits);
    std::string text = std::to_string(q / scale);
    std::uint64_t fraction = q % scale;
    int digits = kUnits[u].digits;
    while (digits > 0 && fraction % 10 == 0) {
        fraction /= 10;
        --digits;
    }
    if (digits > 0) {
        std::string f = std::to_string(fraction);
        text += '.' + std::string(static_cast<std::size_t>(digits) - f.size(), '0') + f;
    }
    return text + ' ' + kUnits[u].name;
}

} // namespace sorvik
