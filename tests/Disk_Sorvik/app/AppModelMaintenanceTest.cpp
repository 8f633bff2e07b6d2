// The app model and the maintenance store: the checkup at launch, and the finish notice of a fix run
// that ended while the app was not in front.

#include "tests/Disk_Sorvik/AppRig.h"

#include <gtest/gtest.h>

using namespace sorvik;

namespace {

using Strings = std::vector<std::string>;

// Starts a fix run and lets it end with the fixture's receipt, its reload and its new checkup.
void fixOnce(test::AppRig &rig)
{
    ASSERT_TRUE(rig.model.maintenance().fix({ "thumbnails" }));
    rig.run();
    rig.engine.answer(rig.engine.last("optimize"), test::engineLine("optimize.json"));
    rig.run();
    rig.engine.answer(rig.engine.last("maintain"), test::engineLine("maintain.json"));
    rig.run();
    rig.engine.answer(rig.engine.last("findings"), test::engineLine("findings.json"));
    rig.run();
    rig.engine.answer(rig.engine.last("optimize"), test::engineLine("optimize-check.json"));
    rig.run();
    ASSERT_TRUE(rig.model.jobs().isIdle());
}

} // namespace

TEST(AppModelMaintenance, TheLaunchChecksThisComputer)
{
    test::AppRig rig;
    rig.startIdle();
    ASSERT_EQ(rig.engine.count("optimize"), 1u);
    EXPECT_EQ(rig.engine.last("optimize").args, (Strings { "optimize", "--check" }));
    rig.engine.answer(rig.engine.last("optimize"), test::engineLine("optimize-check.json"));
    rig.run();
    EXPECT_EQ(rig.model.maintenance().worthFixingCount(), 2);
}

TEST(AppModelMaintenance, AFixRunThatEndsUnseenIsAnnounced)
{
    test::AppRig rig;
    rig.startIdle();
    rig.engine.answer(rig.engine.last("optimize"), test::engineLine("optimize-check.json"));
    rig.run();

    struct Case
    {
        const char *what;
        bool active;
        bool minimised;
        bool posted;
    };
    const Case cases[] = {
        { "in front", true, false, false },
        { "active, its window minimised", true, true, true },
        { "another app in front", false, false, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        rig.activation.active = c.active;
        rig.activation.minimised = c.minimised;
        const auto before = rig.notifier.posted.size();
        fixOnce(rig);
        EXPECT_EQ(rig.notifier.posted.size(), before + (c.posted ? 1 : 0));
        if (c.posted) {
            EXPECT_EQ(rig.notifier.posted.back().body, "All 2 fixes worked \u00b7 182 MB freed");
        }
        rig.model.maintenance().checkAgain();
        rig.run();
        EXPECT_EQ(rig.notifier.posted.size(), before + (c.posted ? 1 : 0)) << "putting the receipt away says nothing";
        rig.engine.answer(rig.engine.last("optimize"), test::engineLine("optimize-check.json"));
        rig.run();
    }
}
