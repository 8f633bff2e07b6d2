#pragma once
// The user's arrangement of the overview's cards: visible cards in order with their settings, hidden
// cards, and whatever a later version stored beside them, which survives every edit. Stored as JSON data;
// stored data that cannot be used gives the default layout.

#include "SorvikKit/overview/OverviewCard.h"
#include "SorvikKit/records/JSONValue.h"
#include "shared/history/ChangePeriod.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

struct OverviewLayout
{
    // One card's settings as stored: "id", "width", "period", "chart" and any key we do not know.
    struct Entry
    {
        JSONValue::Object fields;

        std::optional<std::string> id() const;
        bool operator==(const Entry &) const = default;
    };

    static constexpr std::string_view kDefaultsKey = "OverviewLayout";
    static constexpr int kVersion = 1;

    std::vector<Entry> entries; // visible, in display order; may name cards this version does not know
    std::vector<Entry> hiddenEntries; // in the order they were hidden
    JSONValue::Object extra; // top-level keys other than "v", "cards" and "hidden"

    static OverviewLayout defaultLayout();
    static OverviewLayout decode(const std::optional<std::string> &data);
    // Compact JSON with sorted keys.
    std::string encode() const;

    std::vector<OverviewCard> cards() const;
    std::vector<OverviewCard> hiddenCards() const;
    bool isFullWidth(OverviewCard card) const;
    ChangePeriod period() const;
    ChangeChart chart() const;

    // Each returns the changed layout; the value itself never changes.
    OverviewLayout move(OverviewCard card, std::ptrdiff_t to) const;
    OverviewLayout hide(OverviewCard card) const;
    OverviewLayout show(OverviewCard card) const;
    OverviewLayout setWidth(CardWidth width, OverviewCard card) const;
    OverviewLayout setPeriod(ChangePeriod period) const;
    OverviewLayout setChart(ChangeChart chart) const;

    bool operator==(const OverviewLayout &) const = default;

private:
    // The card's entry: visible first, then hidden.
    const Entry *entry(OverviewCard card) const;
    Entry *entry(OverviewCard card);
    std::optional<std::string> setting(OverviewCard card, const std::string &key) const;
    OverviewLayout withSetting(OverviewCard card, const std::string &key, std::string_view value) const;
};

} // namespace sorvik
