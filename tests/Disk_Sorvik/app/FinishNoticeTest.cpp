// The notice of a finished fix run: what it says, and that it goes out only when nobody looks at the app.

#include "tests/SorvikKit/EngineFixture.h"
#include "tests/support/FakeDesktopNotifier.h"

#include "Disk_Sorvik/app/FinishNotice.h"

#include <gtest/gtest.h>

using namespace sorvik;

namespace {

// Starts from the recorded optimize.json answer and overwrites just the fixes and the freed bytes,
// so the remaining fields keep their recorded values and the whole goes through the same decoding
// as an engine answer.
OptimizeResult result(json::Json fixes, std::uint64_t freed)
{
    auto results = test::engineResults("optimize.json");
    results["fixes"] = std::move(fixes);
    results["freed_bytes"] = freed;
    return json::decode<OptimizeResult>(results);
}

// An array holding a single fix object, the shape that the "fixes" field takes.
const json::Json kOneDone = { { { "id", "thumbnails" }, { "result", "done" } } };

} // namespace

TEST(FinishNotice, BodySumsTheRunUpInOneLine)
{
    // Pins the locale and the time zone, so the expected texts do not depend on the machine. Sizes
    // count in millions: 1'048'576 bytes is 1.05 million and shows as 1 MB.
    const FormatContext english { "en_US", "UTC", std::nullopt };
    EXPECT_EQ(FinishNotice::body(result(kOneDone, 1'048'576), english), "The fix worked \u00b7 1 MB freed");
    EXPECT_EQ(FinishNotice::body(result(kOneDone, 0), english), "The fix worked");
    // A null "fixes" value and an empty array both count as no fixes. The freed part is joined on
    // only when the amount is not zero, whether or not a fix ran.
    EXPECT_EQ(FinishNotice::body(result(json::Json(), 0), english), "Nothing needed fixing");
    EXPECT_EQ(FinishNotice::body(result(json::Json::array(), 182'000'000), english),
              "Nothing needed fixing \u00b7 182 MB freed");
}

TEST(FinishNotice, GoesOutOnlyWhenNobodyLooksAtTheApp)
{
    test::FakeDesktopNotifier desktop;
    bool inFront = true;
    // The callback reads inFront by reference, so changing the variable later is enough to send
    // the app to the back for the same notice object.
    FinishNotice notice(desktop, [&] { return inFront; });

    notice.notifyFixesFinished(result(kOneDone, 0));
    EXPECT_TRUE(desktop.posted.empty());
    EXPECT_EQ(desktop.permissionQuestions, 0) << "nobody is asked either";

    inFront = false;
    notice.notifyFixesFinished(result(kOneDone, 0));
    ASSERT_EQ(desktop.posted.size(), 1u);
    EXPECT_EQ(desktop.posted[0],
              (platform::DesktopNotice { "optimize-finished", "Optimize", "The fix worked", "disksorvik://optimize" }));

    // The app is still in the background here, so the permission alone holds this notice back; the
    // count stays at the one posted before.
    desktop.granted = false;
    notice.notifyFixesFinished(result(kOneDone, 0));
    EXPECT_EQ(desktop.posted.size(), 1u) << "notices the person turned off are not posted";
}
