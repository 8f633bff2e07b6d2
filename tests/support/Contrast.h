#pragma once
// The contrast ratio of two opaque colours as WCAG measures it: 1 (none) to 21 (black on white). Text
// asks for 4.5, the parts of a control that show what it is for 3.

#include <QColor>

#include <algorithm>
#include <cmath>

namespace sorvik::test {

inline double relativeLuminance(const QColor &c)
{
    const auto channel = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

inline double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace sorvik::test
