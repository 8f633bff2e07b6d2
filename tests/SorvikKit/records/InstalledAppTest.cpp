/*
 * Checks the records for installed apps and the way from them to an uninstall command. Apps and
 * their leftovers are decoded from fixtures; each leftover then settles its caution, its default
 * tick and whether it can be selected; and UninstallChoice turns the ticks into paths, a byte
 * count and engine arguments. The choice tests build their records with leftover and details, so
 * that sizes and flags are known. A lossy path must not reach the engine as a path, so such an app
 * is named by its bundle id or, failing that, its name.
 */
#include "SorvikKit/records/InstalledApp.h"

#include "tests/SorvikKit/EngineFixture.h"

#include <gtest/gtest.h>

using namespace sorvik;
using sorvik::test::engineResults;
using sorvik::test::with;
using sorvik::test::without;

namespace {

// The three flags are told apart only by position: needsAdmin, shared, lossy. Swapping two of them
// still compiles but tests another rule.
Leftover leftover(std::string path, Leftover::Confidence confidence, bool needsAdmin = false, bool shared = false,
                  bool lossy = false, std::uint64_t bytes = 100)
{
    return { { std::move(path), lossy }, "Settings", confidence, "Named after the app", bytes, needsAdmin, shared };
}

AppDetails details(std::vector<Leftover> leftovers, bool lossyApp = false)
{
    // The app's 1000 bytes are the base of the sums checked below, such as 1010 and 1030.
    InstalledApp app { "GIMP", "org.gimp.GIMP", "2.10", { "/opt/gimp", lossyApp }, false, 1000, 0, 0, 1000 };
    return { app, std::move(leftovers), 0 };
}

} // namespace

TEST(InstalledApp, DecodesTheAppsAnswer)
{
    const auto apps = json::decode<std::vector<InstalledApp>>(engineResults("apps.json"));
    ASSERT_EQ(apps.size(), 4u);
    EXPECT_EQ(apps[0].id(), "/var/lib/flatpak/app/org.gimp.GIMP");
    EXPECT_EQ(apps[0].bundleId, "org.gimp.GIMP");
    EXPECT_EQ(apps[0].totalBytes, 509'079'552u);
    EXPECT_FALSE(apps[1].bundleId);
    EXPECT_FALSE(apps[1].version);
    EXPECT_TRUE(apps[2].system);
    EXPECT_TRUE(apps[3].path.lossy);
    // Lossy paths are not exact, so the engine is told the bundle id instead.
    EXPECT_EQ(apps[0].engineTarget(), apps[0].path.display);
    EXPECT_EQ(apps[3].engineTarget(), "net.cafe.Radio");
}

TEST(InstalledApp, DecodesTheAppAnswerWithItsLeftovers)
{
    const auto d = json::decode<AppDetails>(engineResults("app.json"));
    EXPECT_EQ(d.app.name, "GIMP");
    ASSERT_EQ(d.leftovers.size(), 4u);
    EXPECT_EQ(d.leftovers[2].confidence, Leftover::Confidence::medium);
    EXPECT_TRUE(d.leftovers[3].shared);
    EXPECT_EQ(d.estimatedFreedBytes, 507'764'736u);
}

TEST(InstalledApp, DecodingFailuresAndFallbacks)
{
    const auto app = engineResults("apps.json")[0];
    const auto details = engineResults("app.json");
    struct Case
    {
        const char *what;
        json::Json input;
        bool decodes;
    };
    const Case cases[] = {
        { "no system", without(app, "/system"), false },
        { "no total_bytes", without(app, "/total_bytes"), false },
        { "negative size", with(app, "/allocated_bytes", -1), false },
        { "path as bare string", with(app, "/path", "/opt/gimp"), false },
        { "lossy absent", without(app, "/path/lossy"), true },
        { "bundle id null", with(app, "/bundle_id", nullptr), true },
        { "confidence not a string", with(details, "/leftovers/0/confidence", 3), false },
        { "leftover without needs_admin", without(details, "/leftovers/0/needs_admin"), false },
        { "no estimate", without(details, "/estimated_freed_bytes"), false },
    };
    for (const auto &c : cases) {
        // An app has its name at the top level, while a details answer holds it inside app. A row
        // that removed "/name" from an app would therefore be decoded as AppDetails.
        const bool isApp = c.input.contains("name");
        auto decode = [&] {
            if (isApp)
                json::decode<InstalledApp>(c.input);
            else
                json::decode<AppDetails>(c.input);
        };
        if (c.decodes)
            EXPECT_NO_THROW(decode()) << c.what;
        else
            EXPECT_THROW(decode(), json::DecodeError) << c.what;
    }
    const auto odd = json::decode<AppDetails>(with(details, "/leftovers/0/confidence", "certain"));
    // An unknown word becomes other, which is later treated as cautiously as low. A confidence
    // that is not a string fails instead.
    EXPECT_EQ(odd.leftovers[0].confidence, Leftover::Confidence::other);
    EXPECT_EQ(json::decode<InstalledApp>(without(app, "/path/lossy")).path,
              (PathValue { app["path"]["display"], false }));
}

TEST(InstalledApp, EngineTargetOfALossyApp)
{
    InstalledApp app {
        "Caf\xef\xbf\xbd", std::nullopt, std::nullopt, { "/opt/caf\xef\xbf\xbd", true }, false, 0, 0, 0, 0
    };
    // The name is the last resort, used when the path is lossy and there is no bundle id.
    EXPECT_EQ(app.engineTarget(), "Caf\xef\xbf\xbd");
    app.bundleId = "net.cafe.App";
    EXPECT_EQ(app.engineTarget(), "net.cafe.App");
}

TEST(InstalledApp, DetailsArgumentsEndOptionsBeforeTheTarget)
{
    // The lossy path and missing bundle id make the name the target, and this name looks like an
    // option. It has to come after "--" to be read as a plain argument.
    InstalledApp app { "--all", std::nullopt, std::nullopt, { "/x", true }, false, 0, 0, 0, 0 };
    EXPECT_EQ(app.detailsArguments({ "--scope", "drive" }),
              (std::vector<std::string> { "app", "--scope", "drive", "--", "--all" }));
}

TEST(Leftover, CautionDefaultTickAndSelectability)
{
    using C = Leftover::Confidence;
    struct Case
    {
        Leftover leftover;
        std::optional<std::string> caution;
        bool tickedByDefault;
        bool selectable;
    };
    // Only one caution is shown, and sharing comes before administrator rights: the row with both
    // gives the shared text. Tick and selectability are separate answers. A low confidence
    // leftover can be selected but starts unticked, while a lossy one reports a default tick
    // although it can't be selected.
    const Case cases[] = {
        { leftover("/a", C::high), std::nullopt, true, true },
        { leftover("/a", C::medium), std::nullopt, true, true },
        { leftover("/a", C::low), "May belong to another app", false, true },
        { leftover("/a", C::other), "May belong to another app", false, true },
        { leftover("/a", C::high, true), "Needs an administrator", false, false },
        { leftover("/a", C::high, true, true), "Shared with the developer\u2019s other apps", false, false },
        { leftover("/a", C::low, false, true), "Shared with the developer\u2019s other apps", false, true },
        { leftover("/a", C::high, false, false, true), std::nullopt, true, false },
    };
    // The index is printed on failure because all rows use the same path.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto &c = cases[i];
        EXPECT_EQ(c.leftover.caution(), c.caution) << i;
        EXPECT_EQ(c.leftover.isTickedByDefault(), c.tickedByDefault) << i;
        EXPECT_EQ(c.leftover.isSelectable(), c.selectable) << i;
    }
}

TEST(UninstallChoice, StartsWithSafeTicksAndTogglesOnlySelectableListedLeftovers)
{
    using C = Leftover::Confidence;
    // With sizes of 10, 20, 40 and 80, each combination has its own sum, so the byte count shows
    // exactly which leftovers were included.
    const auto high = leftover("/h/.config/gimp", C::high, false, false, false, 10);
    const auto low = leftover("/h/.cache/gegl", C::low, false, false, false, 20);
    const auto admin = leftover("/etc/gimp", C::high, true, false, false, 40);
    const auto lossy = leftover("/h/.local/\xef\xbf\xbd", C::high, false, false, true, 80);
    const UninstallChoice choice(details({ high, low, admin, lossy }));

    // A starting tick needs both answers to be yes. low is not ticked by default, and admin and
    // lossy can't be selected, which leaves high alone.
    EXPECT_EQ(choice.ticked, (std::set<std::string> { "/h/.config/gimp" }));
    EXPECT_EQ(choice.paths(), (std::vector<std::string> { "/opt/gimp", "/h/.config/gimp" }));
    // The app's 1000 bytes plus 10 for the one ticked leftover; ticking low below adds 20 more.
    EXPECT_EQ(choice.selectedBytes(), 1010u);

    // toggling returns a new choice and leaves this one as it was, so the checks below can all
    // compare against choice.
    const auto withLow = choice.toggling(low);
    EXPECT_TRUE(withLow.isTicked(low));
    EXPECT_EQ(withLow.selectedBytes(), 1030u);
    EXPECT_EQ(withLow.toggling(low), choice);
    EXPECT_EQ(choice.toggling(admin), choice);
    EXPECT_EQ(choice.toggling(lossy), choice);
    // This leftover could be selected, but its path is not in the details, so toggling it changes
    // nothing.
    EXPECT_EQ(choice.toggling(leftover("/not/listed", C::high)), choice);

    // Tick order does not matter.
    EXPECT_EQ(choice.toggling(high).toggling(low).toggling(high), choice.toggling(low));
}

// Without ticks the app itself is still uninstalled: its path and its 1000 bytes remain.
TEST(UninstallChoice, NoTicksLeaveTheAppAlone)
{
    const UninstallChoice choice(details({ leftover("/h/x", Leftover::Confidence::low) }));
    EXPECT_EQ(choice.paths(), (std::vector<std::string> { "/opt/gimp" }));
    EXPECT_EQ(choice.selectedBytes(), 1000u);
}

TEST(UninstallChoice, LossyAppPathIsNeverSentAsAPath)
{
    const UninstallChoice choice(details({ leftover("/h/.config/gimp", Leftover::Confidence::high) }, true));
    EXPECT_EQ(choice.paths(), (std::vector<std::string> { "/h/.config/gimp" }));
    // The app's 1000 bytes still count although its path is left out, since the engine gets the
    // app by its bundle id.
    EXPECT_EQ(choice.selectedBytes(), 1100u);
    EXPECT_EQ(choice.arguments({ "--path", "/h" }),
              (std::vector<std::string> { "uninstall", "--yes", "--progress", "--path", "/h", "--", "org.gimp.GIMP",
                                          "/h/.config/gimp" }));
}

TEST(UninstallChoice, ArgumentsPutTargetAndPathsAfterTheEndOfOptions)
{
    const UninstallChoice choice(details({ leftover("--remove-everything", Leftover::Confidence::high) }));
    // The app's path appears twice: first as the target, then as the first of the paths to remove.
    // The leftover that looks like an option stays a path because it follows "--".
    EXPECT_EQ(choice.arguments({ "--scope", "drive" }),
              (std::vector<std::string> { "uninstall", "--yes", "--progress", "--scope", "drive", "--", "/opt/gimp",
                                          "/opt/gimp", "--remove-everything" }));
}
