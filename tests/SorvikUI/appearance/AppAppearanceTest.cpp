/*
 * Tests how a choice of light, dark or automatic look takes effect: AppAppearance stores it in the
 * app's settings and, when there is one, in the monitor's, posts a notice, and puts the look in
 * force through AppLook. The fixture supplies settings files in a temporary folder, a local
 * notification centre and a desktop whose colour scheme a test can change. Results are read back
 * from the files, the notices and the application palette. The picker is tested apart from this,
 * as a widget that starts from a choice and signals a new one to its owner.
 */
#include "SorvikUI/appearance/AppAppearance.h"
#include "SorvikUI/appearance/AppLook.h"
#include "SorvikUI/appearance/AppearancePicker.h"
#include "SorvikUI/appearance/AppearanceTile.h"
#include "SorvikUI/theme/Theme.h"
#include "platform/DesktopAppearance.h"
#include "shared/settings/FileSettingsStore.h"
#include "shared/settings/LocalNotificationCenter.h"
#include "shared/settings/MemorySettingsStore.h"
#include "shared/settings/MenuBarSettings.h"
#include "tests/SorvikUI/KitTest.h"
#include "tests/support/TempDir.h"

#include <QTest>

using namespace sorvik;

namespace {

const std::string kKey(appearancesetting::key);
const std::string kMonitorDomain(MenuBarSettings::domain);

class AppAppearanceTest : public test::KitTest
{
protected:
    void SetUp() override
    {
        // A notice without a dictionary is recorded as an empty one, so it still counts. The tests
        // look at m_notices straight after apply(), which relies on the centre calling its
        // observers before apply() returns.
        m_token = m_center.addObserver(appearancesetting::changed, [this](const PropertyDictionary *info) {
            m_notices.push_back(info ? *info : PropertyDictionary {});
        });
    }

    Look appLook() const { return lookOf(QApplication::palette()); }

    // The order of these members matters: the stores take the folder's path and m_look takes
    // m_desktop, so both must be built first. Destruction runs the other way, so the folder
    // outlives the stores.
    test::TempDir m_config;
    FileSettingsStore m_standard { m_config.path(), "com.qetra.DiskSorvik" };
    FileSettingsStore m_monitor { m_config.path(), kMonitorDomain };
    LocalNotificationCenter m_center;
    platform::DesktopAppearance m_desktop;
    AppLook m_look { m_desktop };
    std::vector<PropertyDictionary> m_notices;
    NotificationCenter::Token m_token = 0;
};

TEST_F(AppAppearanceTest, ChoiceRoundTripsThroughBothDomainsAndPostsOneNotice)
{
    AppAppearance appearance(m_standard, &m_monitor, m_center, m_look);
    appearance.apply(AppAppearance::Choice::dark);

    // Fresh stores read the files the app wrote, as the monitor would.
    EXPECT_EQ(FileSettingsStore(m_config.path(), "com.qetra.DiskSorvik").string(kKey), "dark");
    EXPECT_EQ(FileSettingsStore(m_config.path(), kMonitorDomain).string(kKey), "dark");
    ASSERT_EQ(m_notices.size(), 1u);
    EXPECT_EQ(std::get<std::string>(m_notices[0].at(kKey)), "dark");
    EXPECT_EQ(appLook(), Look::dark);
    EXPECT_EQ(appearance.current(), AppAppearance::Choice::dark);

    // Auto with a desktop that has no preference is light again, not a fixed light choice.
    appearance.apply(AppAppearance::Choice::automatic);
    EXPECT_EQ(FileSettingsStore(m_config.path(), kMonitorDomain).string(kKey), "auto");
    // Two calls of apply() have made two notices, although each call wrote to two domains.
    EXPECT_EQ(m_notices.size(), 2u);
    EXPECT_EQ(appLook(), Look::light);
    // There is no new apply() here: while the choice is automatic, the look has to follow a change
    // of the desktop by itself.
    m_desktop.setColorScheme(platform::ColorScheme::dark);
    EXPECT_EQ(appLook(), Look::dark);
}

TEST_F(AppAppearanceTest, CurrentReadsOnlyExactTextsAndFallsBackToAuto)
{
    // Texts match exactly, so "Dark" with a capital is as unknown as "sepia". A value of another
    // type, here a bool, also reads as automatic instead of failing.
    const std::vector<std::pair<std::optional<PropertyValue>, AppAppearance::Choice>> cases {
        { std::nullopt, AppAppearance::Choice::automatic },
        { std::string("light"), AppAppearance::Choice::light },
        { std::string("dark"), AppAppearance::Choice::dark },
        { std::string("auto"), AppAppearance::Choice::automatic },
        { std::string("Dark"), AppAppearance::Choice::automatic },
        { std::string("sepia"), AppAppearance::Choice::automatic },
        { true, AppAppearance::Choice::automatic },
    };
    for (const auto &[stored, expected] : cases) {
        // A new store for each row keeps one row's value out of the next. Nothing is applied, so
        // current() has to take its answer from the store.
        MemorySettingsStore standard;
        standard.set(kKey, stored);
        AppAppearance appearance(standard, nullptr, m_center, m_look);
        EXPECT_EQ(appearance.current(), expected);
    }
}

TEST_F(AppAppearanceTest, LaunchPutsStoredChoiceInForceAndRefreshesMonitorCopyWithoutNotice)
{
    AppAppearance appearance(m_standard, &m_monitor, m_center, m_look);
    // Nothing is stored yet, so the launch writes "auto" to the monitor's domain, and the desktop,
    // which states no preference, gives the light look.
    appearance.applyAtLaunch();
    EXPECT_EQ(FileSettingsStore(m_config.path(), kMonitorDomain).string(kKey), "auto");
    EXPECT_EQ(appLook(), Look::light);

    // Writing to the store directly goes around apply(), as if an earlier run had left the value.
    // The second launch must read it afresh and replace the "auto" in the monitor's copy.
    m_standard.set(kKey, std::string("dark"));
    appearance.applyAtLaunch();
    EXPECT_EQ(FileSettingsStore(m_config.path(), kMonitorDomain).string(kKey), "dark");
    EXPECT_EQ(appLook(), Look::dark);
    // Covers both launches: refreshing the copy and setting the look are not a change of choice to
    // announce.
    EXPECT_TRUE(m_notices.empty());
}

TEST_F(AppAppearanceTest, WithoutMonitorDomainTheChoiceIsStillStoredAndAnnounced)
{
    // A null monitor store is allowed; just the copy is left out.
    AppAppearance appearance(m_standard, nullptr, m_center, m_look);
    appearance.apply(AppAppearance::Choice::light);
    EXPECT_EQ(m_standard.string(kKey), "light");
    EXPECT_EQ(m_notices.size(), 1u);
    // A fixed light choice holds against a dark desktop.
    m_desktop.setColorScheme(platform::ColorScheme::dark);
    EXPECT_EQ(appLook(), Look::light);
}

TEST_F(AppAppearanceTest, PickerSelectsTheClickedTileOnlyAndTellsItsOwner)
{
    AppearancePicker picker(AppAppearance::Choice::automatic);
    std::vector<AppAppearance::Choice> picked;
    QObject::connect(&picker, &AppearancePicker::picked, [&](AppAppearance::Choice c) { picked.push_back(c); });
    picker.show();

    QTest::mouseClick(picker.tile(AppAppearance::Choice::dark), Qt::LeftButton);
    QTest::mouseClick(picker.tile(AppAppearance::Choice::dark), Qt::LeftButton);
    EXPECT_EQ(picked, (std::vector { AppAppearance::Choice::dark })) << "the second click changes nothing";
    EXPECT_EQ(picker.selection(), AppAppearance::Choice::dark);
    // Going through all the options proves that the tile selected before has let go, not merely
    // that the dark one is selected.
    for (auto option : appearancesetting::allCases) {
        AppearanceTile *tile = picker.tile(option);
        EXPECT_EQ(tile->isSelected(), option == AppAppearance::Choice::dark);
        EXPECT_EQ(tile->accessibleName(), AppAppearance::title(option));
        // The ring is always laid out, so a tile keeps its size whether selected or not.
        EXPECT_EQ(tile->sizeHint(), picker.tile(AppAppearance::Choice::dark)->sizeHint());
    }
}

} // namespace
