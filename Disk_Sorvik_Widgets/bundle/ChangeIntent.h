#pragma once
// The configuration of a placed widget that the user changes from its context menu: which change line
// it shows. It carries the choice only; the widget's timeline reads it every time it is built.

#include "Disk_Sorvik_Widgets/bundle/ChangeOption.h"

#include <string_view>

namespace sorvik {

struct ChangeIntent
{
    static constexpr std::string_view kTitle = "Change";

    ChangeOption change = changeoption::kDefault;

    bool operator==(const ChangeIntent &) const = default;
};

} // namespace sorvik
