/*
 * Keeps one table that ties each option to its raw text and its display text, and answers the
 * lookups from it in both directions. The period lookup goes through the raw text too.
 */
#include "Disk_Sorvik_Widgets/bundle/ChangeOption.h"

namespace sorvik::changeoption {
namespace {

struct Row
{
    ChangeOption option;
    std::string_view raw;
    std::string_view display;
};

constexpr std::array<Row, 5> kRows { { { ChangeOption::off, "off", "Off" },
                                       { ChangeOption::hour, "hour", "Last hour" },
                                       { ChangeOption::day, "day", "Last 24 hours" },
                                       { ChangeOption::week, "week", "Last 7 days" },
                                       { ChangeOption::month, "month", "Last 30 days" } } };

// A value without a row, such as a number cast to the enum, gets the first row, so off has to stay
// first.
const Row &row(ChangeOption option)
{
    for (const Row &r : kRows) {
        if (r.option == option)
            return r;
    }
    return kRows[0];
}

} // namespace

std::string_view rawValue(ChangeOption option)
{
    return row(option).raw;
}

std::optional<ChangeOption> fromRaw(std::string_view text)
{
    for (const Row &r : kRows) {
        if (r.raw == text)
            return r.option;
    }
    return std::nullopt;
}

std::string_view displayText(ChangeOption option)
{
    return row(option).display;
}

// The raw text is the key here: week is looked up as "week", so renaming a raw value also changes
// which period is found.
std::optional<ChangePeriod> period(ChangeOption option)
{
    return changeperiod::fromText(rawValue(option));
}

} // namespace sorvik::changeoption
