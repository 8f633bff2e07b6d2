#pragma once
// The cards of the overview page, in their default order, with their identifiers and titles; how wide a
// card is; how the change card draws its data.

#include <array>
#include <optional>
#include <string_view>

namespace sorvik {

enum class OverviewCard { usedSpace, clean, change, largest, activity };
enum class CardWidth { half, full };
enum class ChangeChart { line, bars, number };

namespace overviewcard {

inline constexpr std::array<OverviewCard, 5> allCases { OverviewCard::usedSpace, OverviewCard::clean,
                                                        OverviewCard::change, OverviewCard::largest,
                                                        OverviewCard::activity };

std::string_view identifier(OverviewCard card);
std::string_view title(OverviewCard card);
std::optional<OverviewCard> fromIdentifier(std::string_view identifier);

std::string_view text(CardWidth width);
std::string_view text(ChangeChart chart);
std::string_view title(ChangeChart chart);
std::optional<ChangeChart> chartFromText(std::string_view text);

} // namespace overviewcard
} // namespace sorvik
