/*
 * Translates cards, widths and chart kinds into stored texts, and cards and chart kinds also into
 * titles for display. One table per enum serves both directions of the stored form, so writing and
 * reading cannot drift apart; titles are separate and can change without touching stored layouts.
 */
#include "SorvikKit/overview/OverviewCard.h"

#include "shared/core/JsonDecode.h"

namespace sorvik::overviewcard {
namespace {

// OverviewLayout stores these texts. Renaming one makes entries already stored under the old text
// unknown, and the card then comes back as a new entry with default settings.
constexpr std::array<json::EnumName<OverviewCard>, 5> kIdentifiers { {
    { "used_space", OverviewCard::usedSpace },
    { "clean", OverviewCard::clean },
    { "change", OverviewCard::change },
    { "largest", OverviewCard::largest },
    { "activity", OverviewCard::activity },
} };

constexpr std::array<json::EnumName<ChangeChart>, 3> kChartTexts { {
    { "line", ChangeChart::line },
    { "bars", ChangeChart::bars },
    { "number", ChangeChart::number },
} };

} // namespace

std::string_view identifier(OverviewCard card)
{
    return json::enumRaw(card, kIdentifiers);
}

std::string_view title(OverviewCard card)
{
    switch (card) {
    case OverviewCard::usedSpace:
        return "Used Space";
    case OverviewCard::clean:
        return "Safe to Clean";
    case OverviewCard::change:
        return "Change";
    case OverviewCard::largest:
        return "Largest";
    case OverviewCard::activity:
        return "Disk Activity";
    }
    // Reached just for a value outside the enumerators. Leaving out a default case lets compilers
    // warn when a new card has no title.
    return {};
}

std::optional<OverviewCard> fromIdentifier(std::string_view identifier)
{
    return json::enumFromRaw(identifier, kIdentifiers);
}

std::string_view text(CardWidth width)
{
    return width == CardWidth::full ? "full" : "half";
}

std::string_view text(ChangeChart chart)
{
    return json::enumRaw(chart, kChartTexts);
}

std::string_view title(ChangeChart chart)
{
    switch (chart) {
    case ChangeChart::line:
        return "Line Chart";
    case ChangeChart::bars:
        return "Bar Chart";
    case ChangeChart::number:
        return "Number Only";
    }
    return {};
}

std::optional<ChangeChart> chartFromText(std::string_view text)
{
    return json::enumFromRaw(text, kChartTexts);
}

} // namespace sorvik::overviewcard
