/*
 * Turns the placement list into one JSON text in the settings store and back. save() writes what
 * encode() makes, and load() hands the stored text to decode(), which passes each array item
 * through decodeOne() and keeps those that are complete. An empty list is stored as no key at all,
 * which load() reads as no placements.
 */
#include "Disk_Sorvik_Widgets/host/WidgetPlacements.h"

#include <nlohmann/json.hpp>

namespace sorvik {
namespace {

std::optional<WidgetPlacement> decodeOne(const nlohmann::json &item)
{
    if (!item.is_object())
        return std::nullopt;
    const auto id = item.find("id");
    const auto size = item.find("size");
    const auto x = item.find("x");
    const auto y = item.find("y");
    // The id, size and both coordinates are required: an empty id or an x of 1.5 drops the item.
    if (id == item.end() || !id->is_string() || id->get<std::string>().empty() || size == item.end() ||
        !size->is_string() || x == item.end() || !x->is_number_integer() || y == item.end() || !y->is_number_integer())
        return std::nullopt;
    const auto widgetSize = widgetsize::fromText(size->get<std::string>());
    if (!widgetSize)
        return std::nullopt;
    WidgetPlacement placement { id->get<std::string>(), *widgetSize, x->get<int>(), y->get<int>(), {} };
    // The change line is optional: when missing or not a string, the ChangeIntent keeps its
    // initial value.
    if (const auto change = item.find("change"); change != item.end() && change->is_string())
        placement.configuration.change =
            changeoption::fromRaw(change->get<std::string>()).value_or(changeoption::kDefault);
    return placement;
}

} // namespace

WidgetPlacements::WidgetPlacements(SettingsStore &store)
    : m_store(store)
{ }

std::vector<WidgetPlacement> WidgetPlacements::load() const
{
    m_store.synchronize();
    const auto text = m_store.string(kKey);
    return text ? decode(*text) : std::vector<WidgetPlacement> {};
}

void WidgetPlacements::save(const std::vector<WidgetPlacement> &placements)
{
    if (placements.empty())
        m_store.remove(kKey);
    else
        m_store.set(kKey, PropertyValue(encode(placements)));
}

std::string WidgetPlacements::encode(const std::vector<WidgetPlacement> &placements)
{
    // The ordered type writes the keys in the order given here; decoding looks them up by name and
    // does not depend on it.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto &p : placements) {
        list.push_back({ { "id", p.id },
                         { "size", std::string(widgetsize::text(p.size)) },
                         { "x", p.x },
                         { "y", p.y },
                         { "change", std::string(changeoption::rawValue(p.configuration.change)) } });
    }
    return list.dump();
}

std::vector<WidgetPlacement> WidgetPlacements::decode(std::string_view text)
{
    // With exceptions off, malformed text yields a discarded value, which is not an array and so
    // ends as an empty list.
    const auto list = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    std::vector<WidgetPlacement> placements;
    if (!list.is_array())
        return placements;
    for (const auto &item : list) {
        auto placement = decodeOne(item);
        // The host keys its windows by id, so an id may occur only once. The first one wins: a, b,
        // a is read as a, b.
        const bool duplicate = placement &&
            std::any_of(placements.begin(), placements.end(), [&](const auto &p) { return p.id == placement->id; });
        if (placement && !duplicate)
            placements.push_back(std::move(*placement));
    }
    return placements;
}

} // namespace sorvik
