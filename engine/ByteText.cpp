#include "engine/ByteText.h"

#include <cmath>
#include <cstdio>

namespace sorvik::engine {

std::string byteText(std::uint64_t bytes)
{
    if (bytes < 1000)
        return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    static const char *const kUnits[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    double value = static_cast<double>(bytes) / 1000.0;
    int unit = 0;
    while (value >= 999.5 && unit < 5) {
        value /= 1000.0;
        ++unit;
    }
    const int digits = unit == 0 ? 0 : unit == 1 ? 1 : 2;
    const double scale = std::pow(10.0, digits);
    value = std::floor(value * scale + 0.5) / scale;
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", digits, value);
    std::string s(text);
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0')
            s.pop_back();
        if (s.back() == '.')
            s.pop_back();
    }
    return s + " " + kUnits[unit];
}

} // namespace sorvik::engine
