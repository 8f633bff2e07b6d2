#include "SorvikKit/overview/OverviewCard.h"

namespace sorvik::overviewcard {
namespace {

struct CardName
{
    OverviewCard card;
    std::string_view identifier;
    std::string_view title;
};

constexpr std::array<CardName, 5> kCards { {
    { OverviewCard::usedSpace, "used_space", "Used Space" },
    { OverviewCard::clean, "clean", "Safe to Clean" },
    { OverviewCard::change, "change", "Change" },
    { OverviewCard::largest, "largest", "Largest" },
    { OverviewCard::activity, "activity", "Disk Activity" },
} };

struct ChartName
{
    ChangeChart chart;
    std::string_view text;
    std::string_view title;
};

constexpr std::array<ChartName, 3> kCharts { {
    { ChangeChart::line, "line", "Line Chart" },
    { ChangeChart::bars, "bars", "Bar Chart" },
    { ChangeChart::number, "number", "Number Only" },
} };

const CardName &nameOf(OverviewCard card)
{
    return kCards[static_cast<std::size_t>(card)];
}

const ChartName &nameOf(ChangeChart chart)
{
    return kCharts[static_cast<std::size_t>(chart)];
}

} // namespace

std::string_view identifier(OverviewCard card)
{
    return nameOf(card).identifier;
}

std::string_view title(OverviewCard card)
{
    return nameOf(card).title;
}

std::optional<OverviewCard> fromIdentifier(std::string_view identifier)
{
    for (const auto &name : kCards) {
        if (name.identifier == identifier)
            return name.card;
    }
    return std::nullopt;
}

std::string_view text(CardWidth width)
{
    return width == CardWidth::full ? "full" : "half";
}

std::string_view text(ChangeChart chart)
{
    return nameOf(chart).text;
}

std::string_view title(ChangeChart chart)
{
    return nameOf(chart).title;
}

std::optional<ChangeChart> chartFromText(std::string_view text)
{
    for (const auto &name : kCharts) {
        if (name.text == text)
            return name.chart;
    }
    return std::nullopt;
}

} // namespace sorvik::overviewcard
