/*
 * Checks how the appearance, menu bar, tab and range settings move between a settings store, a
 * notice payload and typed values. Stored text that a reader does not know falls back to a
 * default, while a payload of the wrong shape comes back as nullopt, so a receiver can leave its
 * state alone. The last test joins the parts: publishing writes both menu bar keys, synchronises
 * and then posts, and a follower takes the payload into its own store if it differs from its
 * current value. Stores live in memory or in a temporary folder.
 */
#include "shared/activity/ActivityRange.h"
#include "shared/settings/AppearanceSetting.h"
#include "shared/settings/FileSettingsStore.h"
#include "shared/settings/LocalNotificationCenter.h"
#include "shared/settings/MemorySettingsStore.h"
#include "shared/settings/MenuBarActivityRange.h"
#include "shared/settings/MenuBarSettings.h"
#include "shared/settings/MenuBarSettingsFollower.h"
#include "shared/settings/MenuBarTab.h"
#include "shared/settings/SharedSettingsNotices.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace sorvik;

namespace {

// Owned strings built from the keys, so that they can serve as dictionary entries and be joined to
// "set " in the expected log.
const std::string kHidden(MenuBarSettings::hiddenKey);
const std::string kContent(MenuBarSettings::contentKey);
const std::string kAppearance(appearancesetting::key);

TEST(SharedSettingsTest, EmptyDomainReadsDefaults)
{
    MemorySettingsStore empty;
    EXPECT_EQ(appearancesetting::read(&empty), AppearanceSetting::automatic);
    // The appearance reader takes a pointer, and having no store counts the same as having an
    // empty one.
    EXPECT_EQ(appearancesetting::read(nullptr), AppearanceSetting::automatic);
    // The first field is visibility, the opposite of the stored hidden flag: with no entry the
    // item is shown.
    EXPECT_EQ(MenuBarSettings::read(empty), (MenuBarSettings { true, MenuBarContent::percent }));
    EXPECT_EQ(menubartab::read(empty), MenuBarTab::overview);
    EXPECT_EQ(menubaractivityrange::read(empty), MenuBarActivityRange::minute);
    EXPECT_EQ(activityrange::read(empty), ActivityRange::hour);
}

TEST(SharedSettingsTest, StoredTextsMatchExactly)
{
    struct Case
    {
        const char *stored;
        AppearanceSetting appearance;
        MenuBarContent content;
        MenuBarTab tab;
        MenuBarActivityRange range;
    };
    // One text is stored under four keys at once, so a row shows which readers know the word.
    // "hour" is a range but not a tab, so only the range changes and the other three keep their
    // defaults. "FreeAndActivity" fails on its capital F, since matching is case-sensitive.
    const Case cases[] = {
        { "dark", AppearanceSetting::dark, MenuBarContent::percent, MenuBarTab::overview,
          MenuBarActivityRange::minute },
        { "light", AppearanceSetting::light, MenuBarContent::percent, MenuBarTab::overview,
          MenuBarActivityRange::minute },
        { "sepia", AppearanceSetting::automatic, MenuBarContent::percent, MenuBarTab::overview,
          MenuBarActivityRange::minute },
        { "free", AppearanceSetting::automatic, MenuBarContent::free, MenuBarTab::overview,
          MenuBarActivityRange::minute },
        { "FreeAndActivity", AppearanceSetting::automatic, MenuBarContent::percent, MenuBarTab::overview,
          MenuBarActivityRange::minute },
        { "clean", AppearanceSetting::automatic, MenuBarContent::percent, MenuBarTab::clean,
          MenuBarActivityRange::minute },
        { "hour", AppearanceSetting::automatic, MenuBarContent::percent, MenuBarTab::overview,
          MenuBarActivityRange::hour },
    };
    for (const auto &c : cases) {
        MemorySettingsStore store({ { kAppearance, std::string(c.stored) },
                                    { kContent, std::string(c.stored) },
                                    { std::string(menubartab::defaultsKey), std::string(c.stored) },
                                    { std::string(menubaractivityrange::defaultsKey), std::string(c.stored) } });
        EXPECT_EQ(appearancesetting::read(&store), c.appearance) << c.stored;
        EXPECT_EQ(MenuBarSettings::read(store).content, c.content) << c.stored;
        EXPECT_EQ(menubartab::read(store), c.tab) << c.stored;
        EXPECT_EQ(menubaractivityrange::read(store), c.range) << c.stored;
    }
    // fromRaw reports an unknown text as nullopt and leaves the choice of a default to its caller,
    // unlike read, which gives hour for an empty store.
    EXPECT_EQ(activityrange::fromRaw("Hour"), std::nullopt);
    EXPECT_EQ(activityrange::fromRaw("week"), ActivityRange::week);
}

TEST(SharedSettingsTest, UserInfoPayloads)
{
    using Info = PropertyDictionary;
    EXPECT_EQ(appearancesetting::fromUserInfo(nullptr), std::nullopt);
    const Info sepia { { kAppearance, std::string("sepia") } };
    EXPECT_EQ(appearancesetting::fromUserInfo(&sepia), std::nullopt); // ignored, unlike a stored "sepia"
    // "auto" is the written form of automatic, so it is a real choice here and not the result of a
    // fallback.
    const Info autoText { { kAppearance, std::string("auto") } };
    EXPECT_EQ(appearancesetting::fromUserInfo(&autoText), AppearanceSetting::automatic);
    const Info number { { kAppearance, std::int64_t { 1 } } };
    EXPECT_EQ(appearancesetting::fromUserInfo(&number), std::nullopt);
    const auto dark = appearancesetting::userInfo(AppearanceSetting::dark);
    EXPECT_EQ(appearancesetting::fromUserInfo(&dark), AppearanceSetting::dark);

    struct Case
    {
        const char *name;
        Info info;
        std::optional<MenuBarSettings> settings;
    };
    // Both entries must be present and of the right type: a flag for hidden, a text for content.
    // Only then is the content text looked up, and an unknown word still gives percent. The number
    // 1 does not pass for true, and one bad entry rejects the whole payload, even if the other is
    // good.
    const Case cases[] = {
        { "unknown content reads as percent",
          { { kHidden, true }, { kContent, std::string("sepia") } },
          MenuBarSettings { false, MenuBarContent::percent } },
        { "no content entry", { { kHidden, true } }, std::nullopt },
        { "hidden as text", { { kHidden, std::string("true") }, { kContent, std::string("free") } }, std::nullopt },
        { "hidden as number", { { kHidden, std::int64_t { 1 } }, { kContent, std::string("free") } }, std::nullopt },
        { "content as number", { { kHidden, false }, { kContent, std::int64_t { 2 } } }, std::nullopt },
        { "well formed",
          { { kHidden, false }, { kContent, std::string("activity") } },
          MenuBarSettings { true, MenuBarContent::activity } },
    };
    for (const auto &c : cases)
        EXPECT_EQ(MenuBarSettings::fromUserInfo(&c.info), c.settings) << c.name;
    EXPECT_EQ(MenuBarSettings::fromUserInfo(nullptr), std::nullopt);
    // Differs from the defaults in both fields, so a round trip that lost either one would fail.
    const MenuBarSettings round { false, MenuBarContent::freeAndActivity };
    const auto info = round.userInfo();
    EXPECT_EQ(MenuBarSettings::fromUserInfo(&info), round);
}

TEST(SharedSettingsTest, WritesKeepTypes)
{
    MemorySettingsStore store;
    // Visible is stored inverted: true here becomes a hidden flag of false under kHidden.
    MenuBarSettings { true, MenuBarContent::freeAndActivity }.write(store);
    EXPECT_EQ(store.value(kHidden), PropertyValue(false)); // a flag, and false
    EXPECT_EQ(store.value(kContent), PropertyValue(std::string("freeAndActivity")));
    appearancesetting::write(AppearanceSetting::light, &store);
    EXPECT_EQ(store.value(kAppearance), PropertyValue(std::string("light")));
    appearancesetting::write(AppearanceSetting::dark, nullptr); // no store: nothing happens
}

TEST(SharedSettingsTest, ReadFreshSeesTheOtherWriterAndRejectsNumbers)
{
    test::TempDir dir;
    const std::string domain(MenuBarSettings::domain);
    // Two stores on the same domain and folder stand for two programs. The monitor store is opened
    // before the app store writes, which is what leaves it with an old copy.
    FileSettingsStore monitor(dir.path(), domain);
    FileSettingsStore app(dir.path(), domain);
    appearancesetting::write(AppearanceSetting::dark, &app);
    EXPECT_EQ(appearancesetting::read(&monitor), AppearanceSetting::automatic); // its own copy is old
    // readFresh is given the domain and folder instead of a store, so it does not depend on the
    // old copy that monitor holds.
    EXPECT_EQ(appearancesetting::readFresh(domain, dir.path()), AppearanceSetting::dark);
    // Replaces the text "dark" with a number under the same key. The reader does not convert it,
    // so the result is the default.
    app.set(kAppearance, std::int64_t { 2 });
    EXPECT_EQ(appearancesetting::readFresh(domain, dir.path()), AppearanceSetting::automatic);
}

TEST(SharedSettingsTest, TabShortcutsAndTitles)
{
    // The whole text has to match: "12" is refused although it begins with a valid digit, and an
    // absent text is treated like an unknown one.
    const std::pair<std::optional<std::string_view>, std::optional<MenuBarTab>> cases[] = {
        { "1", MenuBarTab::overview }, { "2", MenuBarTab::activity },  { "3", MenuBarTab::history },
        { "4", MenuBarTab::clean },    { "0", std::nullopt },          { "5", std::nullopt },
        { "9", std::nullopt },         { "12", std::nullopt },         { "+", std::nullopt },
        { "", std::nullopt },          { std::nullopt, std::nullopt },
    };
    for (const auto &[text, tab] : cases)
        EXPECT_EQ(menubartab::shortcut(text), tab) << text.value_or("(absent)");
    // Keeps the two directions in step: a tab added to allCases needs a character that leads back
    // to that same tab.
    for (MenuBarTab tab : menubartab::allCases)
        EXPECT_EQ(menubartab::shortcut(menubartab::shortcutCharacter(tab)), tab);
    EXPECT_EQ(menubartab::title(MenuBarTab::history), "History");

    EXPECT_EQ(menubarcontent::title(MenuBarContent::freeAndActivity), "Free space and activity");
    EXPECT_EQ(menubarcontent::number(MenuBarContent::percentAndActivity), MenuBarContentNumber::percent);
    // Activity alone has a graph but no number, so number gives nullopt for it, while free has no
    // graph.
    EXPECT_EQ(menubarcontent::number(MenuBarContent::activity), std::nullopt);
    EXPECT_FALSE(menubarcontent::showsGraph(MenuBarContent::free));
    EXPECT_TRUE(menubarcontent::showsGraph(MenuBarContent::activity));
}

// Records the order of store and notice operations.
class RecordingStore final : public SettingsStore
{
public:
    // Keeps a reference to the caller's log, so the log has to outlive the store.
    explicit RecordingStore(std::vector<std::string> &log)
        : m_log(log)
    { }
    // Reads are passed on without an entry, so the log holds just writes and synchronisations.
    std::optional<PropertyValue> value(std::string_view key) const override { return m_store.value(key); }
    bool set(std::string_view key, std::optional<PropertyValue> value) override
    {
        // Logs the key but not the value, before passing the write on; the result is that of the
        // inner store.
        m_log.push_back("set " + std::string(key));
        return m_store.set(key, std::move(value));
    }
    void synchronize() override { m_log.push_back("synchronize"); }

private:
    std::vector<std::string> &m_log;
    MemorySettingsStore m_store;
};

TEST(SharedSettingsTest, WriterSynchronisesBeforePostingAndFollowerAdoptsOnlyChanges)
{
    // The store and the observer below append to this one vector, which is what makes the order
    // between writing and posting visible.
    std::vector<std::string> log;
    RecordingStore appStore(log);
    LocalNotificationCenter center;
    center.addObserver(MenuBarSettings::changed, [&](const PropertyDictionary *) { log.push_back("posted"); });

    MemorySettingsStore monitorStore;
    std::vector<MenuBarSettings> adopted;
    // The callback captures adopted by reference, so adopted is declared first and is destroyed
    // after the follower.
    MenuBarSettingsFollower follower(monitorStore, center, [&](const MenuBarSettings &s) { adopted.push_back(s); });

    // Differs from the defaults of the empty monitor store in both fields, so the follower adopts
    // it. The notice has to come last, so that a receiver that reads the store finds the new
    // values.
    SharedSettingsNotices::publishMenuBar({ false, MenuBarContent::free }, appStore, center);
    EXPECT_EQ(log, (std::vector<std::string> { "set " + kHidden, "set " + kContent, "synchronize", "posted" }));

    // This notice and the next must leave the follower as it is: one has no payload, the other
    // gives the hidden flag as text, which fromUserInfo refuses.
    center.postWithoutPayload(MenuBarSettings::changed);
    center.post(MenuBarSettings::changed, { { kHidden, std::string("false") }, { kContent, std::string("activity") } });
    SharedSettingsNotices::publishMenuBar({ false, MenuBarContent::free }, appStore, center); // no change
    // An assertion that stops the test, because the lines below read adopted[0].
    ASSERT_EQ(adopted.size(), 1u);
    EXPECT_EQ(adopted[0], (MenuBarSettings { false, MenuBarContent::free }));
    EXPECT_EQ(MenuBarSettings::read(monitorStore), adopted[0]);
    EXPECT_EQ(follower.current(), adopted[0]);
}

} // namespace
