// The search query as a value: its words, whether it is empty or filtered, its summary, the engine
// arguments of every filter, the titles of chosen folders, and its stored JSON form.

#include "tests/SorvikKit/EngineFixture.h"

#include "SorvikKit/files/SearchQuery.h"

#include <gtest/gtest.h>

using namespace sorvik;
using Args = std::vector<std::string>;
using Kind = SearchQuery::Kind;
using Location = SearchQuery::Location;
using Modified = SearchQuery::Modified;
using Size = SearchQuery::Size;
using Sort = SearchQuery::Sort;

namespace {

// Passed to arguments() as the home folder, so the expected paths do not depend on the machine
// running the tests.
const std::string kHome = "/home/ann";

// Fits only a call that is not saved: { "search", "--folders", "--limit", "500", "--no-save" }
// leaves { "--folders" }. A saved search has no "--no-save", so the cut of three at the end would
// take a filter argument with it.
Args tail(const Args &args)
{
    return Args(args.begin() + 1, args.end() - 3); // without "search" and "--limit", N, "--no-save"
}

} // namespace

TEST(SearchQuery, TermsSplitAtAnyWhiteSpaceAndLoseLeadingHyphens)
{
    // Hyphens are taken from the front of a word only, so "d-" and "e-f" stay whole, and a word
    // made of hyphens alone disappears. The words are passed on as engine arguments, where "-a"
    // would look like an option.
    const std::pair<std::string, Args> cases[] = {
        { "", {} },
        { "   \t ", {} },
        { " - --  ---", {} },
        { "  tax   receipts ", { "tax", "receipts" } },
        { "-a --b ---c d- e-f", { "a", "b", "c", "d-", "e-f" } },
        // No-break space, ideographic space, tab and line breaks all separate words.
        { "caf\u00E9\u00A0na\u00EFve\u3000\u65E5\u672C\tx\ny\u2028z",
          { "caf\u00E9", "na\u00EFve", "\u65E5\u672C", "x", "y", "z" } },
        { "Keep CASE", { "Keep", "CASE" } },
    };
    for (const auto &[text, words] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(SearchQuery::withText(text).terms(), words);
    }
}

TEST(SearchQuery, EmptinessFiltersAndSummary)
{
    struct Case
    {
        const char *what;
        SearchQuery query;
        bool empty;
        bool filters;
        std::string summary;
    };
    // Each query starts from the default and changes only what its row names.
    auto with = [](auto change) {
        SearchQuery q;
        change(q);
        return q;
    };
    // An empty query has neither words nor filters. The packages flag and the sort order count as
    // neither, so those rows are empty, though the packages flag still shows in the summary. The
    // text "-- -" is not blank, but it yields no words and counts as empty too.
    const Case cases[] = {
        { "nothing", {}, true, false, "Anywhere" },
        { "hyphens only", SearchQuery::withText("-- -"), true, false, "Anywhere" },
        { "words", SearchQuery::withText("tax"), false, false, "Anywhere" },
        { "packages only", with([](auto &q) { q.insidePackages = true; }), true, false, "Inside apps and packages" },
        { "sort only", with([](auto &q) { q.sort = Sort::name; }), true, false, "Anywhere" },
        { "folders", with([](auto &q) { q.kind = Kind::folders(); }), false, true, "Folders" },
        { "size", with([](auto &q) { q.size = Size::over10MB; }), false, true, "Over 10 MB" },
        { "modified", with([](auto &q) { q.modified = Modified::week; }), false, true, "Last 7 days" },
        { "chosen folder", with([](auto &q) { q.location = Location::at("/srv/media/"); }), false, true, "media" },
        { "everything", with([](auto &q) {
              q.text = "x";
              q.kind = Kind::files(FileKind::diskImages);
              q.size = Size::over1GB;
              q.modified = Modified::notIn2Years;
              q.location = Location::named(Location::Case::downloads);
              q.insidePackages = true;
          }),
          false, true,
          "Disk images and installers \u00B7 Over 1 GB \u00B7 Not in 2 years \u00B7 Downloads \u00B7 Inside apps and "
          "packages" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.query.isEmpty(), c.empty);
        EXPECT_EQ(c.query.hasFilters(), c.filters);
        EXPECT_EQ(c.query.filterSummary(), c.summary);
    }
}

TEST(SearchQuery, ArgumentsOfTheWholeExample)
{
    SearchQuery q = SearchQuery::withText("  tax  receipts");
    q.kind = Kind::files(FileKind::documents);
    q.size = Size::over100MB;
    q.modified = Modified::notInYear;
    q.location = Location::named(Location::Case::downloads);
    q.sort = Sort::size;
    // The arguments are compared in their fixed order: words, kind, size, age, folder, sort, then
    // the limit. The doubled spaces in the text leave no empty word, and Downloads becomes a path
    // below kHome.
    EXPECT_EQ(q.arguments(500, false, kHome),
              (Args { "search", "tax", "receipts", "--kind", "documents", "--min-size", "100000000", "--not-modified",
                      "365", "--under", "/home/ann/Downloads", "--sort", "size", "--limit", "500", "--no-save" }));
    EXPECT_EQ(q.arguments(1, true, kHome).back(), "1") << "a saved search ends with its limit";
    // A default query adds nothing between the command and its limit; even the default sort is
    // left out.
    EXPECT_EQ(SearchQuery().arguments(500, false, kHome), (Args { "search", "--limit", "500", "--no-save" }));
}

TEST(SearchQuery, EveryFilterValueHasItsArguments)
{
    struct Case
    {
        SearchQuery query;
        Args args;
    };
    // A row sets at most one member by name and leaves the others at their defaults, so an
    // unexpected argument can be traced to that member. Sizes count 1'000'000 bytes to the
    // megabyte, and ages are in days, with six months as 182.
    std::vector<Case> cases {
        { {}, {} },
        { { .kind = Kind::folders() }, { "--folders" } },
        { { .size = Size::over10MB }, { "--min-size", "10000000" } },
        { { .size = Size::over100MB }, { "--min-size", "100000000" } },
        { { .size = Size::over1GB }, { "--min-size", "1000000000" } },
        { { .size = Size::over10GB }, { "--min-size", "10000000000" } },
        { { .modified = Modified::today }, { "--modified-within", "1" } },
        { { .modified = Modified::week }, { "--modified-within", "7" } },
        { { .modified = Modified::month }, { "--modified-within", "30" } },
        { { .modified = Modified::notIn6Months }, { "--not-modified", "182" } },
        { { .modified = Modified::notInYear }, { "--not-modified", "365" } },
        { { .modified = Modified::notIn2Years }, { "--not-modified", "730" } },
        { { .location = Location::named(Location::Case::home) }, { "--under", "/home/ann" } },
        { { .location = Location::named(Location::Case::desktop) }, { "--under", "/home/ann/Desktop" } },
        { { .location = Location::named(Location::Case::documents) }, { "--under", "/home/ann/Documents" } },
        { { .location = Location::named(Location::Case::downloads) }, { "--under", "/home/ann/Downloads" } },
        { { .location = Location::at("/srv/media") }, { "--under", "/srv/media" } },
        { { .insidePackages = true }, { "--inside-packages" } },
        { { .sort = Sort::size }, { "--sort", "size" } },
        { { .sort = Sort::name }, { "--sort", "name" } },
        { { .sort = Sort::modified }, { "--sort", "modified" } },
    };
    // One row is added for each entry of kFileKinds, so a kind added to that table is covered here
    // too, with its raw name as the expected argument.
    for (const auto &info : kFileKinds)
        cases.push_back({ { .kind = Kind::files(info.kind) }, { "--kind", std::string(info.raw) } });
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(tail(c.query.arguments(500, false, kHome)), c.args);
    }
}

TEST(SearchQuery, TitlesOfKindsAndFolders)
{
    EXPECT_EQ(Kind::any().title(), "Any kind");
    EXPECT_EQ(Kind::files(FileKind::code).title(), "Code and build files");
    EXPECT_EQ(Location::at("/home/ann/Music/").title(), "Music");
    EXPECT_EQ(Location::at("/home/ann/My Files").title(), "My Files");
    // Nothing would be left of the root once its slash is taken off, so it keeps the slash as its
    // title.
    EXPECT_EQ(Location::at("/").title(), "/");
    EXPECT_EQ(Location::everywhere().title(), "Everywhere scanned");
    EXPECT_NE(Kind::files(FileKind::video), Kind::files(FileKind::audio));
    EXPECT_EQ(Location::at("/a"), Location::at("/a"));
    EXPECT_NE(Location::at("/a"), Location::at("/b"));
}

TEST(SearchQuery, StoredFormRoundTripsAndIsStrict)
{
    SearchQuery q = SearchQuery::withText("report");
    q.kind = Kind::files(FileKind::diskImages);
    q.size = Size::over10GB;
    q.modified = Modified::notIn6Months;
    q.location = Location::at("/srv/media");
    q.insidePackages = true;
    q.sort = Sort::modified;
    const json::Json stored = toJson(q);
    // A kind is stored as an object whose key names the case. A case with a value carries it under
    // "_0"; a plain case such as any holds an empty object. The size is stored as its number of
    // bytes and not as a name.
    EXPECT_EQ(stored["kind"], json::Json::parse(R"({"files":{"_0":"disk_images"}})"));
    EXPECT_EQ(stored["location"], json::Json::parse(R"({"folder":{"_0":"/srv/media"}})"));
    EXPECT_EQ(stored["size"], 10'000'000'000ULL);
    EXPECT_EQ(json::decode<SearchQuery>(stored), q);
    EXPECT_EQ(toJson(SearchQuery())["kind"], json::Json::parse(R"({"any":{}})"));
    EXPECT_EQ(json::decode<SearchQuery>(toJson(SearchQuery())), SearchQuery());

    // Unknown keys are ignored at every level, case contents of plain cases are not read.
    json::Json extra = toJson(SearchQuery());
    extra["colour"] = "red";
    // "folders" has contents it does not use and "note" is no case; both are passed over. Two keys
    // that are both cases are refused below, so the leniency does not extend to a second choice.
    extra["kind"] = json::Json::parse(R"({"folders":{"ignored":1},"note":2})");
    EXPECT_EQ(json::decode<SearchQuery>(extra).kind, Kind::folders());

    // Each row is the valid stored form with one thing changed, so the error comes from that
    // change alone. 50'000'000 is a proper number but not one of the sizes of this query, so
    // decoding checks the value and not just its type.
    const std::pair<const char *, json::Json> broken[] = {
        { "size outside the cases", test::with(stored, "/size", 50'000'000) },
        { "no sort", test::without(stored, "/sort") },
        { "sort unknown", test::with(stored, "/sort", "largest") },
        { "modified unknown", test::with(stored, "/modified", "yesterday") },
        { "two kind cases", test::with(stored, "/kind", json::Json::parse(R"({"any":{},"folders":{}})")) },
        { "no kind case", test::with(stored, "/kind", json::Json::object()) },
        { "case value not an object", test::with(stored, "/location", json::Json::parse(R"({"home":true})")) },
        { "files without _0", test::with(stored, "/kind", json::Json::parse(R"({"files":{}})")) },
        { "unknown file kind", test::with(stored, "/kind/files/_0", "movies") },
        { "folder without _0", test::with(stored, "/location", json::Json::parse(R"({"folder":{}})")) },
        { "text not a string", test::with(stored, "/text", 3) },
        { "packages not a flag", test::with(stored, "/insidePackages", "yes") },
    };
    for (const auto &[what, value] : broken) {
        SCOPED_TRACE(what);
        EXPECT_THROW(json::decode<SearchQuery>(value), json::DecodeError);
    }
}
