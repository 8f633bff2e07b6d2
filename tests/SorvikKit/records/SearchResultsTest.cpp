/*
 * Checks how the answer to a search is turned into records and then into the texts shown for it.
 * The decoding tests start from a sample answer, change or remove one value by its JSON path, and
 * decode again, which separates values that have a fallback from those that fail the whole answer.
 * The other tests cover the file kind table, the kind column, and summary texts that must not
 * depend on the process locale.
 */
#include "SorvikKit/records/SearchResults.h"

#include "tests/SorvikKit/EngineFixture.h"
#include "tests/SorvikKit/EnglishFormat.h"

#include <gtest/gtest.h>

#include <clocale>

using namespace sorvik;

using sorvik::test::engineResults;
using sorvik::test::kEnglish;
using sorvik::test::with;
using sorvik::test::without;

using Range = SearchItem::MatchRange;

TEST(SearchResults, DecodesTheSearchAnswer)
{
    const auto r = json::decode<SearchResults>(engineResults("search.json"));
    ASSERT_EQ(r.items.size(), 3u);
    EXPECT_EQ(r.total.count, 3u);
    EXPECT_EQ(r.truncated, 0u);
    EXPECT_EQ(r.insidePackages, 2u);
    EXPECT_EQ(r.searched.entries, 1'482'113u);
    EXPECT_EQ(r.searched.unreadableFolders, 4u);

    const auto &receipt = r.items[0];
    EXPECT_EQ(receipt.id(), "/home/ann/Documents/Taxes/receipt-2024.pdf");
    EXPECT_EQ(receipt.kind, FileKind::documents);
    // The end of a range is exclusive: in "receipt-2024.pdf", 0 to 7 covers "receipt" and 8 to 12
    // covers "2024".
    EXPECT_EQ(receipt.match, (std::vector<Range> { { 0, 7 }, { 8, 12 } }));
    EXPECT_EQ(receipt.kindText(), "Documents");
    EXPECT_EQ(r.items[1].type, SearchItem::ItemType::folder);
    EXPECT_EQ(r.items[1].files, 1'204u);
    EXPECT_FALSE(r.items[1].modified);
    EXPECT_TRUE(r.items[2].name.lossy);
    EXPECT_TRUE(r.items[2].shared);
    EXPECT_FALSE(r.items[2].selectable);
}

TEST(SearchResults, MatchRangesKeepWellFormedPairsInWireOrder)
{
    const auto item = engineResults("search.json")["items"][0];
    struct Case
    {
        const char *match;
        std::vector<Range> ranges;
    };
    // Only pairs of two integers whose end is not before their start are kept. In the first case
    // [5,5] stays as an empty range, [7,6] is dropped as reversed, and [1] and [2,4,6] are dropped
    // for their length. Nothing is sorted or clamped, so code that uses the ranges can meet a
    // negative start or a later range first.
    const Case cases[] = {
        { "[[0,3],[5,5],[7,6],[1],[2,4,6]]", { { 0, 3 }, { 5, 5 } } },
        { "[[9,12],[0,2]]", { { 9, 12 }, { 0, 2 } } },
        { "[[-2,1]]", { { -2, 1 } } },
        { "[[],[4,2]]", {} },
        { "[]", {} },
    };
    for (const auto &c : cases)
        EXPECT_EQ(json::decode<SearchItem>(with(item, "/match", json::parse(c.match))).match, c.ranges) << c.match;
    // A wrong type is treated more strictly than a wrong length: a fraction, a string, or a bare
    // number in place of a pair fails the item instead of being skipped.
    for (const char *bad : { "[[0,1.5]]", "[[0,\"3\"]]", "null", "[3]" })
        EXPECT_THROW(json::decode<SearchItem>(with(item, "/match", json::parse(bad))), json::DecodeError) << bad;
}

TEST(SearchResults, DecodingFailuresAndFallbacks)
{
    const auto base = engineResults("search.json");
    // Decodes the whole answer and returns its first item, so a fallback is shown to leave the
    // rest of the answer readable.
    auto item = [&](const json::Json &input) {
        return json::decode<SearchResults>(input).items[0];
    };
    // A type word that is not known falls back to a plain file, and an unknown kind word to no
    // kind at all.
    EXPECT_EQ(item(with(base, "/items/0/type", "alias")).type, SearchItem::ItemType::file);
    EXPECT_FALSE(item(with(base, "/items/0/kind", "spreadsheets")).kind);
    EXPECT_FALSE(item(with(base, "/items/0/kind", nullptr)).kind);
    EXPECT_EQ(item(with(base, "/items/0/kind", "disk_images")).kind, FileKind::diskImages);
    // Times before 1970 are valid: -1000 milliseconds is one second before the epoch.
    EXPECT_EQ(item(with(base, "/items/0/modified_unix_ms", -1000)).modified,
              json::SystemTime(std::chrono::seconds(-1)));

    // The fallbacks cover unknown words only. A null, missing or numeric type, a numeric kind, a
    // fractional number or a missing required field throws, and one bad item is enough to lose the
    // answer.
    const json::Json failing[] = {
        with(base, "/items/0/type", nullptr),
        with(base, "/items/0/type", 2),
        without(base, "/items/0/type"),
        with(base, "/items/0/allocated_bytes", 1.5),
        with(base, "/items/0/modified_unix_ms", 1.5),
        with(base, "/items/0/kind", 7),
        without(base, "/items/1/shared"),
        without(base, "/items/1/match"),
        without(base, "/inside_packages"),
        without(base, "/searched/elapsed_ms"),
        without(base, "/total/allocated_bytes"),
    };
    for (const auto &input : failing)
        EXPECT_THROW(json::decode<SearchResults>(input), json::DecodeError) << input.dump();
}

TEST(SearchItem, KindColumnText)
{
    using T = SearchItem::ItemType;
    struct Case
    {
        T type;
        std::optional<FileKind> kind;
        const char *text;
    };
    // The type is looked at before the kind. Folders and symbolic links ignore their kind, a file
    // shows "File" for both no kind and "other", and a package falls back to "Package" only
    // without a kind, so "other" gives "Other" there.
    const Case cases[] = {
        { T::file, FileKind::video, "Video" },    { T::file, FileKind::other, "File" },
        { T::file, std::nullopt, "File" },        { T::folder, FileKind::apps, "Folder" },
        { T::package, std::nullopt, "Package" },  { T::package, FileKind::apps, "Apps" },
        { T::package, FileKind::other, "Other" }, { T::symlink, FileKind::images, "Symbolic link" },
    };
    for (const auto &c : cases) {
        SearchItem hit;
        hit.type = c.type;
        hit.kind = c.kind;
        EXPECT_EQ(hit.kindText(), c.text);
    }
}

TEST(FileKind, RawValuesTitlesAndStrictDecoding)
{
    std::vector<std::string_view> raws;
    for (const auto &info : kFileKinds) {
        raws.push_back(info.raw);
        EXPECT_EQ(fileKindFromRaw(info.raw), info.kind);
        EXPECT_EQ(json::decode<FileKind>(toJson(info.kind)), info.kind);
    }
    // Pins the spelling and the order of the table; the loop above only proves that each entry
    // agrees with itself.
    EXPECT_EQ(raws,
              (std::vector<std::string_view> { "video", "audio", "images", "documents", "archives", "disk_images",
                                               "code", "apps", "app_data", "other" }));
    EXPECT_EQ(toJson(FileKind::appData).dump(), "\"app_data\"");
    EXPECT_EQ(title(FileKind::diskImages), "Disk images and installers");
    EXPECT_EQ(title(FileKind::code), "Code and build files");
    // Display titles are not accepted as raw values. Decoding a kind by itself throws here, while
    // a search item turns an unknown word into no kind.
    EXPECT_THROW(json::decodeText<FileKind>("\"App data\""), json::DecodeError);
    EXPECT_FALSE(fileKindFromRaw("Video"));
}

TEST(SearchResults, SummaryTexts)
{
    // The texts follow the locale they are given, not the process's: the app runs under the user's.
    const std::string processLocale = std::setlocale(LC_ALL, nullptr);
    // German swaps the two separators, so a text that followed the process locale would read
    // "999.999" or "1,5" and fail below.
    ASSERT_TRUE(std::setlocale(LC_ALL, "de_DE.UTF-8")) << "make deps generates the de_DE.UTF-8 locale";
    // Counts below a million are written out with grouping. From a million there is one decimal,
    // so 1,482,113 becomes 1.5, and from ten million none, so 12,600,000 becomes 13. The millions
    // themselves are not grouped, as in "1234 million".
    const std::pair<std::uint64_t, const char *> entries[] = {
        { 0, "0 items" },
        { 1, "1 item" },
        { 999'999, "999,999 items" },
        { 1'000'000, "1.0 million items" },
        { 1'482'113, "1.5 million items" },
        { 9'940'000, "9.9 million items" },
        { 10'000'000, "10 million items" },
        { 12'600'000, "13 million items" },
        { 1'234'400'000, "1234 million items" },
    };
    for (const auto &[count, text] : entries) {
        SearchResults r;
        r.searched.entries = count;
        EXPECT_EQ(r.searchedEntriesText(kEnglish), text) << count;
    }
    // The locale is shared by the whole process. Its name was copied into a string first because a
    // later setlocale call may overwrite the text the earlier one returned.
    std::setlocale(LC_ALL, processLocale.c_str());

    auto r = json::decode<SearchResults>(engineResults("search.json"));
    EXPECT_FALSE(r.truncationNote());
    // A nonzero truncated count is what brings up the note; the decoded answer has zero and gives
    // none.
    r.truncated = 1;
    EXPECT_EQ(r.truncationNote(kEnglish), "Showing the first 3. Add words or filters to narrow it.");
}
