// The overview's card layout: reading stored layouts of any age, editing, writing back what we do not
// know, the store that keeps it, and the masonry placement.

#include "SorvikKit/overview/MasonryPlacement.h"
#include "SorvikKit/overview/OverviewLayoutStore.h"
#include "shared/settings/MemorySettingsStore.h"

#include <gtest/gtest.h>

using namespace sorvik;
using Card = OverviewCard;

namespace {

const std::vector<Card> kDefaultOrder { Card::usedSpace, Card::clean, Card::change, Card::largest, Card::activity };

// An entry without an id shows up as "?" instead of being left out, so a comparison of the lists
// would reveal it.
std::vector<std::string> ids(const std::vector<OverviewLayout::Entry> &entries)
{
    std::vector<std::string> out;
    for (const auto &e : entries)
        out.push_back(e.id().value_or("?"));
    return out;
}

OverviewLayout decoded(const std::string &json)
{
    return OverviewLayout::decode(json);
}

// The raw text under the layout's key, or nothing while the key is unset. std::get throws if the
// value was stored as another type than PropertyData.
std::optional<std::string> stored(const MemorySettingsStore &settings)
{
    const auto value = settings.value(OverviewLayout::kDefaultsKey);
    if (!value)
        return std::nullopt;
    const auto &bytes = std::get<PropertyData>(*value).bytes;
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

TEST(OverviewLayout, UnusableDataGivesTheDefault)
{
    // One bad part discards the whole layout, not just that part. The version has to be a number:
    // missing, "1" and true are refused just like the too new 2, and cards has to be an array.
    const std::vector<std::optional<std::string>> unusable {
        std::nullopt,
        "not json",
        "[1,2]",
        R"({"v":2,"cards":[]})",
        R"({"cards":["clean"]})",
        R"({"v":"1","cards":["clean"]})",
        R"({"v":true,"cards":["clean"]})",
        R"({"v":1,"cards":"clean"})",
    };
    for (const auto &data : unusable) {
        SCOPED_TRACE(data.value_or("(none)"));
        const auto layout = OverviewLayout::decode(data);
        EXPECT_EQ(layout, OverviewLayout::defaultLayout());
        EXPECT_EQ(layout.cards(), kDefaultOrder);
        EXPECT_FALSE(layout.isFullWidth(Card::change));
    }
    EXPECT_EQ(decoded(R"({"v":0,"cards":["clean"]})").cards().front(), Card::usedSpace); // any v up to 1 reads
}

TEST(OverviewLayout, DuplicatesAndStrangersAreSortedOutAndMissingCardsReturn)
{
    // The 7, the null and the object without an id are dropped, and so is the second "change". The
    // missing used_space and clean come back before change, largest and activity after it, as in
    // the default order, and the unknown "future" ends up last with its fields intact.
    const auto layout = decoded(R"({"v":1,"cards":["change",{"id":"future","width":"full"},7,"change",)"
                                R"({"width":"full"},null]})");
    EXPECT_EQ(ids(layout.entries),
              (std::vector<std::string> { "used_space", "clean", "change", "largest", "activity", "future" }));
    EXPECT_EQ(layout.cards(), kDefaultOrder);
    EXPECT_EQ(layout.entries.back().fields.at("width"), JSONValue::string("full"));
}

TEST(OverviewLayout, HiddenCardsAndUnknownKeysSurviveASave)
{
    // With an empty card list the missing cards are filled in, but a card listed as hidden does
    // not count as missing. The hidden list keeps its stored order, not the default one.
    const auto layout = decoded(R"({"v":1,"cards":[],"hidden":["clean","used_space"],"theme":{"dense":true}})");
    EXPECT_EQ(ids(layout.entries), (std::vector<std::string> { "change", "largest", "activity" }));
    EXPECT_EQ(layout.hiddenCards(), (std::vector<Card> { Card::clean, Card::usedSpace }));
    EXPECT_EQ(layout.extra.at("theme"), JSONValue::object({ { "dense", JSONValue::boolean(true) } }));

    // Each edit returns a new layout and leaves the one it is called on alone, so edits can be
    // chained. The period goes to the change card's entry, and clean, shown again, joins the end.
    const auto edited = layout.show(Card::clean).setWidth(CardWidth::full, Card::activity).setPeriod(ChangePeriod::day);
    // Keys are written in alphabetical order, which makes the text comparable. Cards that were
    // filled in carry a half width, while clean and used_space, stored as bare strings, become
    // objects with nothing but their id.
    EXPECT_EQ(edited.encode(),
              R"({"cards":[{"id":"change","period":"day","width":"half"},{"id":"largest","width":"half"},)"
              R"({"id":"activity","width":"full"},{"id":"clean"}],"hidden":[{"id":"used_space"}],)"
              R"("theme":{"dense":true},"v":1})");
    EXPECT_EQ(OverviewLayout::decode(edited.encode()), edited);

    // A card both visible and hidden stays visible.
    const auto both = decoded(R"({"v":1,"cards":["clean"],"hidden":["clean"]})");
    EXPECT_TRUE(both.hiddenEntries.empty());
}

TEST(OverviewLayout, MovingKeepsUnknownCardsInTheirSlots)
{
    const auto layout = decoded(R"({"v":1,"cards":["used_space","future","clean","largest"],)"
                                R"("hidden":["change","activity"]})");
    // Positions count known cards only. The known ones are used_space, clean and largest; with
    // largest moved to 0 they are dealt out again over slots 0, 2 and 3, and "future" stays in
    // slot 1.
    EXPECT_EQ(ids(layout.move(Card::largest, 0).entries),
              (std::vector<std::string> { "largest", "future", "used_space", "clean" }));
    // A position past the end means the last known slot.
    EXPECT_EQ(ids(layout.move(Card::usedSpace, 99).entries),
              (std::vector<std::string> { "clean", "future", "largest", "used_space" }));
    EXPECT_EQ(layout.move(Card::change, 0), layout); // hidden cards do not move
}

TEST(OverviewLayout, HidingShowingAndSettings)
{
    const auto layout = OverviewLayout::defaultLayout();
    // The width is set after hiding, so the edit has to find the entry in the hidden list.
    const auto hidden = layout.setPeriod(ChangePeriod::hour).hide(Card::clean).setWidth(CardWidth::full, Card::clean);
    // Hiding a hidden card and showing a visible one change nothing, not even the order.
    EXPECT_EQ(hidden.hide(Card::clean), hidden);
    EXPECT_EQ(hidden.show(Card::change), hidden);
    EXPECT_TRUE(hidden.isFullWidth(Card::clean)); // a hidden card keeps settings of its own
    EXPECT_EQ(hidden.period(), ChangePeriod::hour);

    const auto shown = hidden.show(Card::clean);
    EXPECT_EQ(shown.cards().back(), Card::clean);
    EXPECT_TRUE(shown.isFullWidth(Card::clean));
    EXPECT_TRUE(shown.hiddenEntries.empty());

    // A card in neither list comes back as a half-width card at the end.
    OverviewLayout none = layout;
    // Removing the entry directly, not with hide(), leaves the card in neither list.
    none.entries.erase(none.entries.begin());
    EXPECT_EQ(
        none.show(Card::usedSpace).entries.back().fields,
        (JSONValue::Object { { "id", JSONValue::string("used_space") }, { "width", JSONValue::string("half") } }));
}

TEST(OverviewLayout, ChangeCardSettingsReadWithFallbacks)
{
    struct Case
    {
        const char *json;
        ChangePeriod period;
        ChangeChart chart;
    };
    // Each setting falls back separately: an unknown word, a wrong type, null or a missing key
    // gives week for the period and line for the chart. The settings are also read from the card
    // while it is hidden.
    const Case cases[] = {
        { R"({"v":1,"cards":[{"id":"change","period":"month","chart":"bars"}]})", ChangePeriod::month,
          ChangeChart::bars },
        { R"({"v":1,"cards":[{"id":"change","period":"year","chart":"pie"}]})", ChangePeriod::week, ChangeChart::line },
        { R"({"v":1,"cards":[{"id":"change","period":3,"chart":null}]})", ChangePeriod::week, ChangeChart::line },
        { R"({"v":1,"cards":[],"hidden":[{"id":"change","chart":"number"}]})", ChangePeriod::week,
          ChangeChart::number },
    };
    for (const auto &c : cases) {
        const auto layout = decoded(c.json);
        EXPECT_EQ(layout.period(), c.period) << c.json;
        EXPECT_EQ(layout.chart(), c.chart) << c.json;
    }
}

TEST(OverviewLayoutStore, EditsArePublishedThenSaved)
{
    MemorySettingsStore settings;
    const std::string foreign = R"({"v":9,"cards":[]})";
    // Version 9 can't be read, so the store shows the default, yet the stored bytes must survive
    // until the user edits something.
    settings.set(OverviewLayout::kDefaultsKey, PropertyData { { foreign.begin(), foreign.end() } });
    OverviewLayoutStore store(settings);
    EXPECT_EQ(store.layout(), OverviewLayout::defaultLayout());
    EXPECT_EQ(stored(settings), foreign); // nothing is written at creation

    std::vector<std::optional<std::string>> savedWhenPublished;
    // The slot notes what the settings hold at the moment of the signal. Finding the foreign text
    // there shows that the layout is published before it is saved.
    QObject::connect(&store, &OverviewLayoutStore::layoutChanged,
                     [&] { savedWhenPublished.push_back(stored(settings)); });
    store.update([](const OverviewLayout &layout) { return layout.hide(OverviewCard::activity); });
    EXPECT_EQ(savedWhenPublished, (std::vector<std::optional<std::string>> { foreign }));
    // A second store on the same settings sees only what was saved, not what the first one holds
    // in memory.
    EXPECT_EQ(OverviewLayoutStore(settings).layout().hiddenCards(), (std::vector<Card> { Card::activity }));

    store.reset();
    EXPECT_EQ(OverviewLayoutStore(settings).layout(), OverviewLayout::defaultLayout());
}

TEST(OverviewLayoutStore, NoEditingWhileALongJobRuns)
{
    MemorySettingsStore settings;
    OverviewLayoutStore store(settings);
    // The argument says whether a long job is running; with true the call is refused and editing
    // stays off.
    store.beginEditing(true);
    EXPECT_FALSE(store.isEditing());
    store.beginEditing(false);
    EXPECT_TRUE(store.isEditing());
    store.endEditing();
    EXPECT_FALSE(store.isEditing());
}

TEST(MasonryPlacement, PlacesCardsInTheShorterColumn)
{
    const std::vector<MasonryItem> items { { false, 100 }, { false, 50 }, { false, 30 }, { true, 40 } };
    // With a gap of 16 the first card goes to column 0 on a tie and the second to column 1. The
    // columns then end at 100 and 50, so the third goes to column 1 at 50 + 16 = 66 and ends at
    // 96. The full-width card has no column and starts below the longer one, at 100 + 16 = 116,
    // for a height of 156.
    const auto two = MasonryPlacement::place(items, 2, 16);
    EXPECT_EQ(two.places, (std::vector<MasonrySlot> { { 0, 0 }, { 1, 0 }, { 1, 66 }, { std::nullopt, 116 } }));
    EXPECT_EQ(two.height, 156);

    // In a single column the full-width card is placed like the others, in column 0: 116 + 50 + 16
    // = 182, then 182 + 30 + 16 = 228, and 228 + 40 = 268.
    const auto one = MasonryPlacement::place(items, 1, 16);
    EXPECT_EQ(one.places, (std::vector<MasonrySlot> { { 0, 0 }, { 0, 116 }, { 0, 182 }, { 0, 228 } }));
    EXPECT_EQ(one.height, 268);
    // The gap lies between cards only, so no cards give 0 and not a negative height.
    EXPECT_EQ(MasonryPlacement::place({}, 2, 16).height, 0);
}
