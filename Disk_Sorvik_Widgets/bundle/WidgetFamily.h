#pragma once
// The families a widget can be offered in, and the size each is drawn at: small and large as named,
// medium for the medium family and for any family the widgets do not list.

#include "SorvikWidgetViews/widget/WidgetSize.h"

namespace sorvik {

enum class WidgetFamily { systemSmall, systemMedium, systemLarge, systemExtraLarge };

namespace widgetfamily {

inline WidgetSize size(WidgetFamily family)
{
    switch (family) {
    case WidgetFamily::systemSmall:
        return WidgetSize::small;
    case WidgetFamily::systemLarge:
        return WidgetSize::large;
    case WidgetFamily::systemMedium:
    case WidgetFamily::systemExtraLarge:
        break;
    }
    return WidgetSize::medium;
}

inline WidgetFamily of(WidgetSize size)
{
    switch (size) {
    case WidgetSize::small:
        return WidgetFamily::systemSmall;
    case WidgetSize::large:
        return WidgetFamily::systemLarge;
    case WidgetSize::medium:
        break;
    }
    return WidgetFamily::systemMedium;
}

} // namespace widgetfamily
} // namespace sorvik
