/*
 * Checks how the menu bar store keeps its settings in step with the monitor through two channels:
 * a settings domain that both use and a notice posted on a change. A local change is written to
 * the domain and announced; an announced or reloaded change is taken over without writing or
 * posting, so it can't travel in circles. Shared records both channels, which lets the tests
 * compare exact counts of writes and notices.
 */
#include "SorvikKit/monitor/MenuBarStore.h"
#include "shared/settings/LocalNotificationCenter.h"
#include "shared/settings/MemorySettingsStore.h"

#include <gtest/gtest.h>

#include <vector>

using namespace sorvik;

namespace {

// The monitor's domain and the notices, with every notice and every write recorded.
struct Shared
{
    Shared()
    {
        // A notice without a payload is recorded as an empty dictionary, so it still counts.
        center.addObserver(MenuBarSettings::changed, [this](const PropertyDictionary *info) {
            notices.push_back(info ? *info : PropertyDictionary {});
        });
    }

    // A settings store that counts what is written to it.
    struct CountingStore final : SettingsStore
    {
        std::optional<PropertyValue> value(std::string_view key) const override { return values.value(key); }
        void set(std::string_view key, std::optional<PropertyValue> value) override
        {
            ++writes;
            values.set(key, std::move(value));
        }
        // Tests write here directly to play the monitor, as that leaves the write count at zero.
        MemorySettingsStore values;
        int writes = 0;
    };

    CountingStore domain;
    LocalNotificationCenter center;
    std::vector<PropertyDictionary> notices;
};

PropertyDictionary userInfo(bool hidden, const char *content)
{
    return { { std::string(MenuBarSettings::hiddenKey), hidden },
             { std::string(MenuBarSettings::contentKey), std::string(content) } };
}

} // namespace

TEST(MenuBarStore, StartsFromTheMonitorsDomain)
{
    Shared shared;
    shared.domain.values.set(MenuBarSettings::hiddenKey, true);
    shared.domain.values.set(MenuBarSettings::contentKey, std::string("freeAndActivity"));
    MenuBarStore store(&shared.domain, shared.center);
    // The domain stores hidden while the settings hold isShown, so a stored true is read as false.
    EXPECT_EQ(store.settings(), (MenuBarSettings { false, MenuBarContent::freeAndActivity }));

    // An unknown content name is no error: the next store built on this domain reads it as
    // percent.
    shared.domain.values.set(MenuBarSettings::contentKey, std::string("sparkles"));
    MenuBarStore unknownContent(&shared.domain, shared.center);
    EXPECT_EQ(unknownContent.settings().content, MenuBarContent::percent);

    MenuBarStore noDomain(nullptr, shared.center);
    EXPECT_EQ(noDomain.settings(), MenuBarSettings {});
}

TEST(MenuBarStore, ChangeIsStoredAndAnnouncedOnceAndTheSameValueIsNot)
{
    Shared shared;
    MenuBarStore store(&shared.domain, shared.center);
    int changes = 0;
    QObject::connect(&store, &MenuBarStore::settingsChanged, [&] { ++changes; });

    // Percent is the default already, so nothing is written or posted.
    store.setContent(MenuBarContent::percent);
    EXPECT_EQ(shared.domain.writes, 0);
    EXPECT_TRUE(shared.notices.empty());

    store.setShown(false);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(shared.domain.value(MenuBarSettings::hiddenKey), PropertyValue(true));
    ASSERT_EQ(shared.notices.size(), 1u);
    // A notice carries both values, not just the one that changed, so a listener needs no earlier
    // state.
    EXPECT_EQ(shared.notices[0], userInfo(true, "percent"));

    store.setContent(MenuBarContent::activity);
    EXPECT_EQ(shared.domain.string(MenuBarSettings::contentKey), "activity");
    ASSERT_EQ(shared.notices.size(), 2u);
    EXPECT_EQ(shared.notices[1], userInfo(true, "activity"));
    EXPECT_EQ(store.settings(), (MenuBarSettings { false, MenuBarContent::activity }));
}

TEST(MenuBarStore, AnnouncedChangeIsTakenOverWithoutEchoAndMalformedOnesAreIgnored)
{
    Shared shared;
    MenuBarStore store(&shared.domain, shared.center);

    shared.center.post(MenuBarSettings::changed, userInfo(false, "free"));
    EXPECT_EQ(store.settings(), (MenuBarSettings { true, MenuBarContent::free }));
    EXPECT_EQ(shared.notices.size(), 1u); // the monitor's own, nothing posted back
    EXPECT_EQ(shared.domain.writes, 0);

    // The first lacks the content, the second has text where a boolean belongs. The second one's
    // content is valid, yet activity isn't taken over: a notice counts whole or not at all.
    const PropertyDictionary malformed[] = {
        { { std::string(MenuBarSettings::hiddenKey), true } },
        { { std::string(MenuBarSettings::hiddenKey), std::string("true") },
          { std::string(MenuBarSettings::contentKey), std::string("activity") } },
    };
    for (const auto &info : malformed)
        shared.center.post(MenuBarSettings::changed, info);
    shared.center.postWithoutPayload(MenuBarSettings::changed);
    EXPECT_EQ(store.settings(), (MenuBarSettings { true, MenuBarContent::free }));
}

TEST(MenuBarStore, ReloadTakesOverWhatTheMonitorWroteAndStoresNothing)
{
    Shared shared;
    MenuBarStore store(&shared.domain, shared.center);
    int changes = 0;
    QObject::connect(&store, &MenuBarStore::settingsChanged, [&] { ++changes; });

    // Nothing differs from what was read at construction, so no signal is sent.
    store.reload();
    EXPECT_EQ(changes, 0);

    shared.domain.values.set(MenuBarSettings::contentKey, std::string("free"));
    store.reload();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(store.settings().content, MenuBarContent::free);
    EXPECT_EQ(shared.domain.writes, 0);
    EXPECT_TRUE(shared.notices.empty());
}

TEST(MenuBarStore, WithoutTheMonitorsDomainChangesAreStillAnnounced)
{
    Shared shared;
    MenuBarStore store(nullptr, shared.center);
    store.setShown(false);
    ASSERT_EQ(shared.notices.size(), 1u);
    EXPECT_EQ(shared.notices[0], userInfo(true, "percent"));
    // With no domain to read, reload must keep the choice; falling back to the defaults would show
    // the item again.
    store.reload();
    EXPECT_FALSE(store.settings().isShown);
}
