/*
 * Checks how the app's links are read, built and routed, mostly through tables that pair a link
 * with the answer expected for it. The reading helpers come first, each taking one part straight
 * from the link's text. The builders are then fed back into those helpers, so both sides must
 * agree on escaping. Routing comes last because it joins the parts into one decision and needs a
 * real folder and file on disk. A part that is absent or unusable shows up as nullopt, false or an
 * empty set, not as an error.
 */
#include "shared/links/DeepLink.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace sorvik;
using Set = std::set<std::string>;

namespace {

TEST(DeepLinkTest, Destinations)
{
    // Scheme and host are matched whole and without regard to case; user, port, path, query and
    // fragment play no part, so "user@confirm:8080/p#frag" still means confirm. The link must be
    // well-formed throughout: "%zz" in the query refuses it although its host is a known one.
    const std::pair<const char *, std::optional<DeepLink>> cases[] = {
        { "disksorvik://overview", DeepLink::overview },
        { "DISKSORVIK://Overview", DeepLink::overview },
        { "disksorvik://overview/extra?x=1", DeepLink::overview },
        { "disksorvik://user@confirm:8080/p#frag", DeepLink::confirm },
        { "disksorvik:overview", std::nullopt }, // no host
        { "other://overview", std::nullopt }, // another scheme
        { "disksorvik://", std::nullopt },
        { "disksorvik://overviews", std::nullopt },
        { "disksorvik:///overview", std::nullopt }, // empty host, the name is the path
        { "disksorvik://over view", std::nullopt }, // not a well-formed link
        { "disksorvik://search?q=%zz", std::nullopt }, // broken escape
        { "overview", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto &[url, link] : cases)
        EXPECT_EQ(deeplink::fromURL(url), link) << url;
    // Any destination in allCases must survive being written as a link and read back.
    for (DeepLink link : deeplink::allCases)
        EXPECT_EQ(deeplink::fromURL(deeplink::url(link)), link);
    EXPECT_EQ(deeplink::url(DeepLink::activity), "disksorvik://activity");
    // The raw lookup minds case, unlike the host of a link: "Overview" fails here but resolves
    // inside a link above.
    EXPECT_EQ(deeplink::fromRaw("Overview"), std::nullopt);
}

TEST(DeepLinkTest, QueryOptions)
{
    using Text = std::optional<std::string>;
    // "q=" gives empty text while a bare "q" gives none. Escapes are decoded after the query is
    // split, or "%26" in "a+b%26c" would end the value at "a+b"; a plus sign stays a plus and does
    // not become a space.
    const std::pair<const char *, Text> search[] = {
        { "disksorvik://search?q=big%20files", "big files" },
        { "disksorvik://search?q=first&q=second", "first" },
        { "disksorvik://search?q=", "" },
        { "disksorvik://search?q", std::nullopt },
        { "disksorvik://search?q=a+b%26c", "a+b&c" },
        { "disksorvik://search", std::nullopt },
        { "disksorvik://overview?q=x", std::nullopt },
    };
    for (const auto &[url, text] : search)
        EXPECT_EQ(deeplink::searchText(url), text) << url;

    // The path must be absolute once decoded. Only the text is judged here, so "/Users/me" is
    // returned whether or not it exists; the router is what looks at the disk.
    const std::pair<const char *, Text> paths[] = {
        { "disksorvik://scan?path=%2FUsers%2Fme", "/Users/me" },
        { "disksorvik://scan?path=home/me", std::nullopt },
        { "disksorvik://scan?path=home&path=/tmp", std::nullopt }, // only the first counts
        { "disksorvik://scan?path", std::nullopt },
        { "disksorvik://clean?path=/tmp", std::nullopt },
    };
    for (const auto &[url, path] : paths)
        EXPECT_EQ(deeplink::scanPath(url), path) << url;

    // One "1" among repeated options is enough, whereas q and path take the first occurrence. The
    // value must be exactly "1", so neither "true" nor "01" counts.
    EXPECT_TRUE(deeplink::staysInBackground("disksorvik://scan?background=0&background=1"));
    EXPECT_FALSE(deeplink::staysInBackground("disksorvik://scan?background=true"));
    EXPECT_TRUE(deeplink::staysInBackground("disksorvik://nowhere?background=1")); // any destination
    EXPECT_FALSE(deeplink::staysInBackground("disksorvik://scan"));
    EXPECT_TRUE(deeplink::isRefresh("disksorvik://scan?refresh=1"));
    EXPECT_FALSE(deeplink::isRefresh("disksorvik://scan?refresh=01"));

    // Empty pieces between commas are dropped, but spaces belong to the name, so "%20a,b" gives "
    // a" and "b". The option means nothing outside the clean destination.
    const std::pair<const char *, Set> skips[] = {
        { "disksorvik://clean?skip=,a,,b,", { "a", "b" } },
        { "disksorvik://clean?skip", {} },
        { "disksorvik://clean?skip=%20a,b", { " a", "b" } },
        { "disksorvik://trash?skip=a", {} },
    };
    for (const auto &[url, set] : skips)
        EXPECT_EQ(deeplink::skippedCategories(url), set) << url;
}

TEST(DeepLinkTest, BuiltLinksRoundTrip)
{
    EXPECT_EQ(deeplink::cleanURL({}), "disksorvik://clean");
    // The set is ordered, so the link is the same however the names were listed: logs and caches
    // come out as "caches,logs".
    EXPECT_EQ(deeplink::cleanURL({ "logs", "caches" }), "disksorvik://clean?skip=caches,logs");
    // These names hold characters with a meaning of their own in a link. Left unescaped, "#" would
    // start the fragment and "&" the next option, and the rest of the name would be lost.
    for (const Set &skipped : { Set { "logs", "caches" }, Set { "a b", "x&y=z", "ünï", "100%", "#frag" } }) {
        const std::string url = deeplink::cleanURL(skipped);
        EXPECT_EQ(deeplink::fromURL(url), DeepLink::clean) << url;
        EXPECT_EQ(deeplink::skippedCategories(url), skipped) << url;
    }

    const std::string background = deeplink::backgroundScanURL();
    EXPECT_EQ(background, "disksorvik://scan?background=1&refresh=1");
    EXPECT_EQ(deeplink::fromURL(background), DeepLink::scan);
    EXPECT_TRUE(deeplink::staysInBackground(background));
    EXPECT_TRUE(deeplink::isRefresh(background));
    EXPECT_EQ(deeplink::scanPath(background), std::nullopt);
}

TEST(DeepLinkTest, RouterHonoursBackgroundOnlyForTheMonitorsRefresh)
{
    test::TempDir dir;
    // Both the folder and the file exist, so refusing the file later shows that the kind of the
    // entry is checked and not just its presence.
    const std::string folder = dir.mkdir("Projects").string();
    const std::string file = dir.write("notes.txt", "x").string();

    const auto refresh = deeplink::route(deeplink::backgroundScanURL());
    EXPECT_EQ(refresh.destination, DeepLink::scan);
    EXPECT_TRUE(refresh.staysInBackground);
    EXPECT_TRUE(refresh.isRefresh);

    // A hidden scan of a chosen folder comes to the front.
    const auto hidden = deeplink::route("disksorvik://scan?background=1&refresh=1&path=" + folder);
    // The link is still obeyed, path included; only the request to stay hidden is dropped.
    EXPECT_EQ(hidden.destination, DeepLink::scan);
    EXPECT_EQ(hidden.scanPath, folder);
    EXPECT_FALSE(hidden.staysInBackground);
    // Neither background without refresh nor both options on another destination is enough to stay
    // hidden.
    EXPECT_FALSE(deeplink::route("disksorvik://scan?background=1").staysInBackground);
    EXPECT_FALSE(deeplink::route("disksorvik://overview?background=1&refresh=1").staysInBackground);

    // A path that is not an existing folder refuses the link instead of scanning the whole drive; so does
    // one with a control character, which a check of the folder would cut short (%00) or a log line split.
    for (const std::string &bad : { file, dir.path().string() + "/missing", std::string("relative"),
                                    folder + "%00/../other", folder + "%0A", folder + "%1B[31m", folder + "%7F" }) {
        // The destination is cleared along with the path, so a caller cannot take a refused link
        // for a scan without a folder.
        const auto refused = deeplink::route("disksorvik://scan?path=" + bad);
        EXPECT_EQ(refused.destination, std::nullopt) << bad;
        EXPECT_EQ(refused.scanPath, std::nullopt) << bad;
    }
    const auto search = deeplink::route("disksorvik://search?q=big%20files");
    EXPECT_EQ(search.destination, DeepLink::search);
    EXPECT_EQ(search.searchText, "big files");
    EXPECT_EQ(deeplink::route("mailto:someone").destination, std::nullopt);
}

} // namespace
