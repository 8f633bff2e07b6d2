#pragma once
// Which change of used space a placed widget shows under its figures: none, or the change over the last
// hour, day, week or month. The options are offered in this order, one week by default.

#include "shared/history/ChangePeriod.h"

#include <array>
#include <optional>
#include <string_view>

namespace sorvik {

enum class ChangeOption { off, hour, day, week, month };

namespace changeoption {

inline constexpr std::array<ChangeOption, 5> allCases { ChangeOption::off, ChangeOption::hour, ChangeOption::day,
                                                        ChangeOption::week, ChangeOption::month };
inline constexpr ChangeOption kDefault = ChangeOption::week;
// The name of the choice where it is offered.
inline constexpr std::string_view kTypeDisplayText = "Change";

std::string_view rawValue(ChangeOption option);
// The option whose raw value is exactly the text; none for any other text, in any other case.
std::optional<ChangeOption> fromRaw(std::string_view text);
std::string_view displayText(ChangeOption option);
// The period of the same name; none for off.
std::optional<ChangePeriod> period(ChangeOption option);

} // namespace changeoption
} // namespace sorvik
