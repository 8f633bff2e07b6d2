/*
 * Checks the wording of the low-space notice and what the notifier logs when the desktop refuses
 * or fails. The first test calls the static notice() on plain capacities, so it needs no desktop.
 * The second drives a LowSpaceNotifier over a fake desktop, whose answers are set before the call,
 * and reads the outcome from the captured log lines.
 */
#include "tests/Disk_Sorvik_Monitor/MonitorFixture.h"

#include <algorithm>

using namespace sorvik;

TEST(LowSpaceNotifier, NoticeNamesTheVolumeAndItsFreeShare)
{
    struct Case
    {
        VolumeCapacity capacity;
        std::string title;
        std::string body;
    };
    // Capacities give the total bytes before the free bytes. 99 GB of 1000 GB is 9.9%, which plain
    // rounding would show as 10% but must read 9%, while 8.6% still rounds up to 9%.
    const Case cases[] = {
        { { "Data", 100'000'000'000, 5'000'000'000, std::nullopt }, "Data is almost full", "5 GB free (5%)." },
        { { "Data", 100'000'000'000, 300'000'000, std::nullopt }, "Data is almost full", "300 MB free (<1%)." },
        // Below the threshold the share never rounds up to it.
        { { "Home", 1'000'000'000'000, 99'000'000'000, std::nullopt }, "Home is almost full", "99 GB free (9%)." },
        { { "Data", 270'500'000'000, 26'890'000'000, std::nullopt }, "Data is almost full", "26.89 GB free (9%)." },
        { { "Data", 100'000'000'000, 9'400'000'000, std::nullopt }, "Data is almost full", "9.4 GB free (9%)." },
        { { "Data", 100'000'000'000, 8'600'000'000, std::nullopt }, "Data is almost full", "8.6 GB free (9%)." },
        // A notice that is not about a low disk keeps the plain rounding.
        { { "Data", 100'000'000'000, 10'400'000'000, std::nullopt }, "Data is almost full", "10.4 GB free (10%)." },
    };
    for (const auto &c : cases) {
        const auto notice = LowSpaceNotifier::notice(c.capacity, "low-space");
        EXPECT_EQ(notice.title, c.title);
        // The figure follows the user's locale (the suite also runs under German, "26,89 GB"): compare
        // it with a point as the decimal separator.
        std::string body = notice.body;
        std::replace(body.begin(), body.end(), ',', '.');
        EXPECT_EQ(body, c.body);
        EXPECT_EQ(notice.link, "disksorvik://overview");
    }
}

TEST(LowSpaceNotifier, LogsTheDesktopsAnswerAndFailedPosts)
{
    struct Case
    {
        bool granted;
        std::optional<std::string> error;
        std::vector<std::string> lines;
    };
    // The failed request also leaves granted false, yet only the failure line is expected: an
    // error takes precedence over a refusal.
    const Case cases[] = {
        { true, std::nullopt, {} },
        { false, std::nullopt, { "com.qetra.DiskSorvik.Monitor [notifier] Notifications are not allowed" } },
        { false,
          "no session bus",
          { "com.qetra.DiskSorvik.Monitor [notifier] Notification permission failed: no session bus" } },
    };
    for (const auto &c : cases) {
        test::LogCapture log;
        test::FakeDesktop desktop;
        desktop.granted = c.granted;
        desktop.permissionError = c.error;
        LowSpaceNotifier notifier(desktop);
        notifier.requestAuthorization();
        EXPECT_EQ(log.lines, c.lines);
    }

    // Created after the loop because a capture clears the log sink when it is destroyed, which
    // would leave an earlier one without lines.
    test::LogCapture log;
    test::FakeDesktop desktop;
    desktop.postError = "server gone";
    LowSpaceNotifier notifier(desktop);
    const VolumeCapacity capacity { "Data", 1000, 10, std::nullopt };
    notifier.postLowSpaceNotice(capacity);
    notifier.postLowSpaceNotice(capacity);
    // Two failed posts give two lines: the notifier itself does not hold back repeats.
    EXPECT_EQ(log.count("Posting the low-space notice failed: server gone"), 2);
}
