/*
 * Turns stored JSON into an editable layout value and back. decode reads the visible list, then
 * the hidden one, and finally puts back known cards found in neither; encode writes the same
 * structure again. Entries are kept as raw fields rather than typed settings, so unknown cards and
 * keys pass through edits, and the typed getters interpret a field when asked. Edits work on a
 * copy and return it, which leaves the caller to publish and save the result.
 */
#include "SorvikKit/overview/OverviewLayout.h"

#include <algorithm>
#include <set>

namespace sorvik {
namespace {

const std::string kId = "id";
const std::string kWidth = "width";
const std::string kPeriod = "period";
const std::string kChart = "chart";

// Period and chart are left out on purpose of the fields: until they are set, their getters fall
// back to week and line.
OverviewLayout::Entry newEntry(OverviewCard card)
{
    return { { { kId, JSONValue::string(std::string(overviewcard::identifier(card))) },
               { kWidth, JSONValue::string("half") } } };
}

// A stored element as an entry: a text is the identifier alone, an object needs a text "id".
std::optional<OverviewLayout::Entry> entryFrom(const JSONValue &element)
{
    // Such an entry has no width field, so isFullWidth reports it as half width.
    if (auto text = element.stringValue())
        return OverviewLayout::Entry { { { kId, JSONValue::string(*text) } } };
    if (const auto *object = element.objectValue()) {
        // The whole object is copied, so keys unknown here are still present when the layout is
        // encoded again.
        OverviewLayout::Entry entry { *object };
        if (entry.id())
            return entry;
    }
    return std::nullopt;
}

// The caller passes the same seen set for both lists, visible first. The first entry with an
// identifier wins: a card named twice appears once, and one listed as both visible and hidden
// stays visible.
void readEntries(const JSONValue::Array &elements, std::set<std::string> &seen,
                 std::vector<OverviewLayout::Entry> &into)
{
    for (const auto &element : elements) {
        auto entry = entryFrom(element);
        if (entry && seen.insert(*entry->id()).second)
            into.push_back(std::move(*entry));
    }
}

bool isCard(const OverviewLayout::Entry &entry, OverviewCard card)
{
    return entry.id() == overviewcard::identifier(card);
}

std::vector<OverviewLayout::Entry>::iterator find(std::vector<OverviewLayout::Entry> &entries, OverviewCard card)
{
    return std::find_if(entries.begin(), entries.end(), [card](const auto &e) { return isCard(e, card); });
}

// Known cards missing everywhere go back after the nearest card before them in the default order that
// is visible, or first when none is.
void reinsertMissing(std::vector<OverviewLayout::Entry> &entries, std::set<std::string> &seen)
{
    const auto &all = overviewcard::allCases;
    // Cards put back earlier serve as anchors for later ones. From change, used_space with nothing
    // hidden, clean goes after used_space, largest after change and activity after largest, giving
    // change, largest, activity, used_space, clean. Hidden cards are already in seen and so are
    // not put back.
    for (std::size_t i = 0; i < all.size(); ++i) {
        const std::string id(overviewcard::identifier(all[i]));
        if (!seen.insert(id).second)
            continue;
        auto at = entries.begin();
        // The index is compared before it is decremented, so the body sees i - 1 down to 0 and the
        // unsigned value does not wrap inside the loop.
        for (std::size_t before = i; before-- > 0;) {
            if (auto found = find(entries, all[before]); found != entries.end()) {
                at = found + 1;
                break;
            }
        }
        entries.insert(at, newEntry(all[i]));
    }
}

// Unknown entries are skipped, so a position in the result may differ from the position in
// entries.
std::vector<OverviewCard> knownCards(const std::vector<OverviewLayout::Entry> &entries)
{
    std::vector<OverviewCard> cards;
    for (const auto &entry : entries) {
        if (auto card = overviewcard::fromIdentifier(entry.id().value_or("")))
            cards.push_back(*card);
    }
    return cards;
}

json::Json objectJson(const JSONValue::Object &fields)
{
    json::Json object = json::Json::object();
    for (const auto &[key, value] : fields)
        object[key] = value.toJson();
    return object;
}

json::Json entriesJson(const std::vector<OverviewLayout::Entry> &entries)
{
    json::Json array = json::Json::array();
    for (const auto &entry : entries)
        array.push_back(objectJson(entry.fields));
    return array;
}

} // namespace

std::optional<std::string> OverviewLayout::Entry::id() const
{
    // A missing field and one that is not text both give no identifier.
    const auto found = fields.find(kId);
    return found == fields.end() ? std::nullopt : found->second.stringValue();
}

OverviewLayout OverviewLayout::defaultLayout()
{
    OverviewLayout layout;
    for (auto card : overviewcard::allCases)
        layout.entries.push_back(newEntry(card));
    return layout;
}

OverviewLayout OverviewLayout::decode(const std::optional<std::string> &data)
{
    if (!data)
        return defaultLayout();
    // With exceptions turned off, malformed text yields a discarded value, which the next check
    // catches.
    const json::Json parsed = json::Json::parse(*data, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return defaultLayout();
    const JSONValue::Object stored = *JSONValue::fromJson(parsed).objectValue();
    // A usable layout needs a numeric version no higher than kVersion and a list of cards. Version
    // 1 or lower is read, version 2 gives the default layout.
    const auto version = stored.find("v");
    const auto cards = stored.find("cards");
    if (version == stored.end() || !version->second.numberValue() || *version->second.numberValue() > kVersion ||
        cards == stored.end() || !cards->second.arrayValue())
        return defaultLayout();

    OverviewLayout layout;
    // Everything at the top level is kept except the three keys that encode writes itself.
    layout.extra = stored;
    layout.extra.erase("v");
    layout.extra.erase("cards");
    layout.extra.erase("hidden");
    std::set<std::string> seen;
    readEntries(*cards->second.arrayValue(), seen, layout.entries);
    // A missing hidden list, or one that is not an array, counts as empty and does not discard the
    // visible cards.
    if (const auto hidden = stored.find("hidden"); hidden != stored.end() && hidden->second.arrayValue())
        readEntries(*hidden->second.arrayValue(), seen, layout.hiddenEntries);
    reinsertMissing(layout.entries, seen);
    return layout;
}

std::string OverviewLayout::encode() const
{
    // The extra keys go in first so that the layout's own three keys win if a name collides.
    json::Json object = objectJson(extra);
    object["v"] = kVersion;
    object["cards"] = entriesJson(entries);
    object["hidden"] = entriesJson(hiddenEntries);
    return object.dump();
}

std::vector<OverviewCard> OverviewLayout::cards() const
{
    return knownCards(entries);
}

std::vector<OverviewCard> OverviewLayout::hiddenCards() const
{
    return knownCards(hiddenEntries);
}

const OverviewLayout::Entry *OverviewLayout::entry(OverviewCard card) const
{
    for (const auto *list : { &entries, &hiddenEntries }) {
        for (const auto &e : *list) {
            if (isCard(e, card))
                return &e;
        }
    }
    return nullptr;
}

OverviewLayout::Entry *OverviewLayout::entry(OverviewCard card)
{
    // Shares the search with the const overload. Casting const away is valid because this overload
    // is called on a layout that is not const.
    return const_cast<Entry *>(std::as_const(*this).entry(card));
}

// A card without an entry, a missing key and a value that is not text all look the same to the
// getters, which then use their defaults.
std::optional<std::string> OverviewLayout::setting(OverviewCard card, const std::string &key) const
{
    const Entry *e = entry(card);
    if (!e)
        return std::nullopt;
    const auto found = e->fields.find(key);
    return found == e->fields.end() ? std::nullopt : found->second.stringValue();
}

bool OverviewLayout::isFullWidth(OverviewCard card) const
{
    return setting(card, kWidth) == "full";
}

ChangePeriod OverviewLayout::period() const
{
    const auto text = setting(OverviewCard::change, kPeriod);
    return text ? changeperiod::fromText(*text).value_or(ChangePeriod::week) : ChangePeriod::week;
}

ChangeChart OverviewLayout::chart() const
{
    const auto text = setting(OverviewCard::change, kChart);
    return text ? overviewcard::chartFromText(*text).value_or(ChangeChart::line) : ChangeChart::line;
}

// The target index counts known cards alone, after the moving card is taken out, and is clamped to
// the list. Unknown entries keep their slots: with used_space, an unknown entry, clean, change,
// moving used_space to 2 gives clean, the unknown entry, change, used_space.
OverviewLayout OverviewLayout::move(OverviewCard card, std::ptrdiff_t to) const
{
    std::vector<std::size_t> positions;
    std::vector<Entry> known;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (overviewcard::fromIdentifier(entries[i].id().value_or(""))) {
            positions.push_back(i);
            known.push_back(entries[i]);
        }
    }
    const auto from = find(known, card);
    if (from == known.end())
        return *this;
    Entry moving = std::move(*from);
    known.erase(from);
    const auto index = std::clamp<std::ptrdiff_t>(to, 0, static_cast<std::ptrdiff_t>(known.size()));
    known.insert(known.begin() + index, std::move(moving));

    // The reordered cards are written back into the slots that known cards held before, which is
    // why positions was collected.
    OverviewLayout changed = *this;
    for (std::size_t i = 0; i < positions.size(); ++i)
        changed.entries[positions[i]] = std::move(known[i]);
    return changed;
}

OverviewLayout OverviewLayout::hide(OverviewCard card) const
{
    OverviewLayout changed = *this;
    const auto visible = find(changed.entries, card);
    if (visible == changed.entries.end())
        return changed;
    // The entry moves with its fields, so the width and chart settings return when the card is
    // shown again. Appending to the other list leaves this iterator valid for the erase.
    changed.hiddenEntries.push_back(std::move(*visible));
    changed.entries.erase(visible);
    return changed;
}

OverviewLayout OverviewLayout::show(OverviewCard card) const
{
    OverviewLayout changed = *this;
    if (find(changed.entries, card) != changed.entries.end())
        return changed;
    const auto hidden = find(changed.hiddenEntries, card);
    // A shown card goes to the end of the visible list, not to its former place. A card found in
    // neither list gets a fresh entry.
    if (hidden == changed.hiddenEntries.end()) {
        changed.entries.push_back(newEntry(card));
        return changed;
    }
    changed.entries.push_back(std::move(*hidden));
    changed.hiddenEntries.erase(hidden);
    return changed;
}

OverviewLayout OverviewLayout::withSetting(OverviewCard card, const std::string &key, std::string_view value) const
{
    OverviewLayout changed = *this;
    // Hidden cards can be changed too. A card with no entry leaves the copy as it was; no entry is
    // created for it.
    if (Entry *e = changed.entry(card))
        e->fields[key] = JSONValue::string(std::string(value));
    return changed;
}

OverviewLayout OverviewLayout::setWidth(CardWidth width, OverviewCard card) const
{
    return withSetting(card, kWidth, overviewcard::text(width));
}

OverviewLayout OverviewLayout::setPeriod(ChangePeriod period) const
{
    return withSetting(OverviewCard::change, kPeriod, changeperiod::text(period));
}

OverviewLayout OverviewLayout::setChart(ChangeChart chart) const
{
    return withSetting(OverviewCard::change, kChart, overviewcard::text(chart));
}

} // namespace sorvik
