#pragma once
// The activity page's views in one offscreen QApplication, with texts in US English and days in
// Berlin's calendar, over the activity model's rig.

#include "tests/SorvikKit/activity/ActivityRig.h"
#include "tests/SorvikWidgetViews/ViewTest.h"

#include "SorvikWidgetViews/palette/WidgetPalette.h"


namespace sorvik::test {

class ActivityViewTest : public ViewTest
{
protected:
    static void SetUpTestSuite()
    {
        ViewTest::SetUpTestSuite();
    }

    WidgetPalette palette { Look::light };
};

inline DriveHealth drive(std::int32_t percentUsed = 3, std::uint8_t criticalWarning = 0)
{
    DriveHealth health;
    health.percentUsed = percentUsed;
    health.availableSpare = 100;
    health.spareThreshold = 10;
    health.temperatureCelsius = 41;
    health.bytesWritten = 12'340'000'000'000;
    health.bytesRead = 20'000'000'000'000;
    health.powerOnHours = 4'321;
    health.powerCycles = 812;
    health.unsafeShutdowns = 23;
    health.criticalWarning = criticalWarning;
    health.model = "PC SN740 NVMe 1TB";
    health.capacityBytes = 1'000'204'886'016;
    return health;
}

} // namespace sorvik::test
