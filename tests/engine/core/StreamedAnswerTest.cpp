// Answers written as they go out must be the very text the whole value's dump gives: the app's records
// and the golden examples read these bytes, and names must be escaped exactly as before.
#include "engine/core/CommandTable.h"
#include "engine/core/JsonWriter.h"
#include "tests/engine/FixtureScan.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace sorvik::engine {
namespace {

std::string dumped(const Json &value)
{
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Names that escaping can get wrong: controls, DEL, C1, quotes and backslashes, bytes that are not
// UTF-8 (replaced on output), a real U+FFFD, wide characters and the empty name.
const std::vector<std::string> kTrickyNames = {
    "tab\there",
    "line\nfeed",
    "bell\x01\x1f",
    "del\x7f",
    "c1\xC2\x85"
    "next",
    "quote\"back\\",
    "bad\xff\xfe"
    " utf8",
    "cut\xC3",
    "real\xEF\xBF\xBD",
    "wide \xE6\x96\x87\xF0\x9F\x8E\x89",
    "",
    "slash/and\x08"
    "back",
    "\xED\xA0\x80sur",
};

TEST(JsonWriter, WritesTheBytesOfTheWholeValuesDump)
{
    // Keys that sort in unexpected places: capitals before small letters, a prefix before its longer
    // forms, bytes above 0x7f last.
    Json whole = { { "items", Json::array() },
                   { "Items", 1 },
                   { "item", nullptr },
                   { "items_total", { { "b", 2 }, { "a", -1 } } },
                   { "zz", 1.5 },
                   { "\xC3\xA9t\xC3\xA9", true } };
    for (const auto &name : kTrickyNames) {
        whole["items"].push_back({ { "name", name }, { "n", name.size() } });
        whole["items_total"][name] = name;
    }
    const Json items = whole["items"];
    const Json nested = whole["items_total"];
    Json keys = whole;
    keys.erase("items");
    keys.erase("items_total");
    for (const std::size_t chunk : { std::size_t(1), std::size_t(7), std::size_t(65536) }) {
        std::string text;
        JsonWriter writer([&](std::string_view piece) { text.append(piece); }, chunk);
        writer.object(keys,
                      { { "items",
                          [&](JsonWriter &w) {
                              w.beginArray();
                              for (const auto &item : items)
                                  w.value(item);
                              w.endArray();
                          } },
                        { "items_total", [&](JsonWriter &w) {
                             w.object(nested, {});
                         } } });
        writer.flush();
        EXPECT_EQ(text, dumped(whole)) << "chunk " << chunk;
    }

    // Empty lists and objects, and a part whose key the short keys also hold (those win).
    std::string text;
    JsonWriter writer([&](std::string_view piece) { text.append(piece); });
    writer.object({ { "a", 1 } },
                  { { "a",
                      [](JsonWriter &w) {
                          w.value(2);
                      } },
                    { "b",
                      [](JsonWriter &w) {
                          w.beginArray(), w.endArray();
                      } },
                    { "c", [](JsonWriter &w) {
                         w.object(Json::object(), {});
                     } } });
    writer.flush();
    EXPECT_EQ(text, R"({"a":1,"b":[],"c":{}})");
}

TEST(JsonWriter, RefusesKeysThatWouldChangeTheOrder)
{
    JsonWriter writer([](std::string_view) {});
    writer.beginObject();
    writer.key("b");
    writer.value(1);
    EXPECT_THROW(writer.key("a"), std::logic_error);
    EXPECT_THROW(writer.key("b"), std::logic_error);
    EXPECT_THROW(writer.value(2), std::logic_error); // a member without its key
}

// The four long answers over a tree of tricky names: their streamed text is canonical (reading it back
// and dumping it again gives the same bytes), and the names show as the lossy rule says.
TEST(StreamedAnswers, ListsOfTrickyNamesAreTheDumpOfTheirValue)
{
    test::TempDir dir;
    const std::string home = std::filesystem::canonical(dir.mkdir("home")).string();
    // A copy of each name in two folders, so that every name is also in a set of duplicates; a cache
    // and build output in a project whose name is not UTF-8 for findings.
    for (const auto &name : kTrickyNames) {
        if (name.empty() || name.find('/') != std::string::npos)
            continue;
        dir.write("home/one/x" + name, "same bytes of " + name);
        dir.write("home/two/x" + name, "same bytes of " + name);
    }
    dir.write("home/.cache/pip/wheel", std::string(5000, 'w'));
    dir.write("home/code/bad\xff\x01/Cargo.toml", "[package]");
    dir.write("home/code/bad\xff\x01/target/debug/app", std::string(5000, 'a'));
    const std::string data = (dir / "data").string();
    test::saveFixtureScan(home, data, test::folderScope(home));

    for (const auto &args : std::vector<std::vector<std::string>> { { "duplicates", "--limit", "0" },
                                                                    { "search", "x", "--limit", "0", "--no-save" },
                                                                    { "large", "--limit", "0" },
                                                                    { "findings" } }) {
        CommandContext ctx;
        ctx.args.assign(args.begin() + 1, args.end());
        ctx.args.insert(ctx.args.end(), { "--path", home });
        ctx.environment = { { "SORVIK_DATA_DIR", data }, { "HOME", home } };
        const Answer answer = runCommand(ctx, args.front());
        ASSERT_EQ(answer.status, "ok") << args.front();
        ASSERT_FALSE(answer.streamed.empty()) << args.front();
        std::string text;
        JsonWriter writer([&](std::string_view piece) { text.append(piece); }, 5);
        writeFinalLine(writer, finalLineKeys(answer, args.front(), 3), answer);
        writer.flush();
        const Json line = Json::parse(text);
        EXPECT_EQ(dumped(line), text) << args.front();

        std::size_t lossy = 0, plain = 0;
        const std::string list = args.front() == "duplicates" ? "groups"
            : args.front() == "findings"                      ? "findings"
                                                              : "items";
        const std::function<void(const Json &)> count = [&](const Json &value) {
            if (value.is_object() && value.contains("display") && value.contains("lossy")) {
                const auto display = value["display"].get<std::string>();
                const bool replaced = display.find("\xEF\xBF\xBD") != std::string::npos;
                EXPECT_EQ(value["lossy"], replaced) << display;
                ++(replaced ? lossy : plain);
            }
            if (value.is_structured()) {
                for (const auto &v : value)
                    count(v);
            }
        };
        count(line["results"][list]);
        EXPECT_GT(lossy, 0u) << args.front();
        EXPECT_GT(plain, 0u) << args.front();
    }
}

} // namespace
} // namespace sorvik::engine
