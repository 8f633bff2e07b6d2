#pragma once
// The three sizes a desktop widget is drawn at, with the words the host stores them under.

#include <array>
#include <optional>
#include <string_view>

namespace sorvik {

enum class WidgetSize { small, medium, large };

namespace widgetsize {

inline constexpr std::array<WidgetSize, 3> allCases { WidgetSize::small, WidgetSize::medium, WidgetSize::large };

inline std::string_view text(WidgetSize size)
{
    switch (size) {
    case WidgetSize::small:
        return "small";
    case WidgetSize::medium:
        return "medium";
    case WidgetSize::large:
        break;
    }
    return "large";
}

inline std::optional<WidgetSize> fromText(std::string_view text)
{
    for (const WidgetSize size : allCases) {
        if (widgetsize::text(size) == text)
            return size;
    }
    return std::nullopt;
}

} // namespace widgetsize
} // namespace sorvik
