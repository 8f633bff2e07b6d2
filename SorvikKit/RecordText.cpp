/*
 * Builds display text from counts and paths using whole-number arithmetic and plain string
 * comparison. Nothing here touches the file system, so paths are matched as written.
 */
#include "SorvikKit/RecordText.h"

#include <array>
#include <limits>

namespace sorvik::recordtext {

std::string bytes(std::uint64_t count)
{
    // Sizes beyond the signed range read as that largest value.
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (count > kMax)
        count = kMax;
    if (count < 1000)
        return std::to_string(count) + (count == 1 ? " byte" : " bytes");

    static constexpr std::array<std::string_view, 6> kUnits { "KB", "MB", "GB", "TB", "PB", "EB" };
    std::size_t unit = 0;
    std::uint64_t divisor = 1000;
    // Ends at the largest unit that leaves a whole part below 1000, or at EB. The divisor then is
    // at most 10^18, which still fits.
    while (unit + 1 < kUnits.size() && count / divisor >= 1000) {
        divisor *= 1000;
        ++unit;
    }

    // Round half up to the unit's digits in whole numbers; a carry to 1000 steps up one unit.
    auto digitsOf = [](std::size_t u) {
        return u == 0 ? 0 : (u == 1 ? 1 : 2);
    };
    auto scaleOf = [](int digits) {
        return digits == 0 ? 1u : (digits == 1 ? 10u : 100u);
    };
    int digits = digitsOf(unit);
    std::uint64_t step = divisor / scaleOf(digits);
    // For 1,250,000 the step is 100,000: 12 steps with 50,000 left, exactly half, so 13 and "1.3
    // MB".
    std::uint64_t scaled = count / step + ((count % step) * 2 >= step ? 1 : 0);
    // 999,999 rounds to 1000 KB; counted again in MB steps of 100,000 it gives 10, which reads "1
    // MB".
    if (scaled >= 1000ull * scaleOf(digits) && unit + 1 < kUnits.size()) {
        ++unit;
        divisor *= 1000;
        digits = digitsOf(unit);
        step = divisor / scaleOf(digits);
        scaled = count / step + ((count % step) * 2 >= step ? 1 : 0);
    }

    const std::uint64_t scale = scaleOf(digits);
    std::string text = number(scaled / scale);
    std::uint64_t fraction = scaled % scale;
    if (fraction != 0) {
        std::string fractionText = std::to_string(fraction);
        // Puts back leading zeros: 1,050,000,000 has fraction 5 of two digits, so "05" and "1.05
        // GB", not "1.5 GB".
        fractionText.insert(0, static_cast<std::size_t>(digits) - fractionText.size(), '0');
        while (!fractionText.empty() && fractionText.back() == '0')
            fractionText.pop_back();
        text += "." + fractionText;
    }
    return text + " " + std::string(kUnits[unit]);
}

std::string number(std::uint64_t count)
{
    std::string digits = std::to_string(count);
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left form whole groups: in 1234567 before the 2 and the
        // 5. The test on i keeps one from leading "123".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

std::string tildePath(std::string_view path, std::string_view home)
{
    while (home.size() > 1 && home.back() == '/')
        home.remove_suffix(1);
    // With such a home there is no folder to shorten, so the path stays whole.
    if (home.empty() || home == "/")
        return std::string(path);
    if (path == home)
        return "~";
    // The slash after the prefix matters: "/home/annex" is not inside "/home/ann".
    if (path.size() > home.size() && path.substr(0, home.size()) == home && path[home.size()] == '/')
        return "~" + std::string(path.substr(home.size()));
    return std::string(path);
}

std::string lastComponent(std::string_view path)
{
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    if (path == "/")
        return "/";
    const auto slash = path.rfind('/');
    // Text without a slash is its own last component.
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

} // namespace sorvik::recordtext
