/*
 * Checks how a drive's health report becomes the text of the drive card. The title and status
 * texts come from static functions and are compared over small variations of the drive() report. A
 * shown card is then taken through its states in order: waiting, no report, and a report with
 * eight cells. A missing value must shorten a text or become a dash, and never remove a cell.
 */
#include "tests/Disk_Sorvik/activity/ActivityViewTest.h"

#include "Disk_Sorvik/activity/DriveCard.h"
#include "SorvikUI/theme/Theme.h"

#include <QLabel>

namespace sorvik::test {
namespace {

// The detail joins whichever of model and capacity is known, with the dot only between two parts.
// Capacity is in decimal units with at most two decimals: 1,000,204,886,016 bytes read as 1 TB and
// 512,110,190,592 as 512.11 GB.
TEST_F(ActivityViewTest, DriveCardTitleRowNamesTheModelCapacityAndWarnings)
{
    struct Case
    {
        const char *name;
        std::optional<std::string> model;
        std::optional<std::uint64_t> capacity;
        QString detail;
    };
    for (const Case &c : { Case { "both", "PC SN740", 1'000'204'886'016, "PC SN740 · 1 TB" },
                           Case { "model only", "PC SN740", std::nullopt, "PC SN740" },
                           Case { "capacity only", std::nullopt, 512'110'190'592, "512.11 GB" },
                           Case { "neither", std::nullopt, std::nullopt, "" } }) {
        DriveHealth health = drive();
        health.model = c.model;
        health.capacityBytes = c.capacity;
        EXPECT_EQ(DriveCard::detailText(health), c.detail) << c.name;
    }

    struct Status
    {
        std::int32_t percentUsed;
        std::uint8_t warnings;
        std::int32_t spare;
        QString text;
    };
    // Wear isn't an error, so 104% used still reports none. The spare is compared with the
    // threshold of 10 from drive(), so 5 is reported even though no warning bit is set. Bits 0x02,
    // 0x04 and 0x08 give too hot, degraded and read-only, and several messages are joined in a
    // fixed order.
    for (const Status &s :
         { Status { 3, 0, 100, "No errors reported" }, Status { 104, 0, 100, "No errors reported" },
           Status { 3, 0x04, 100, "Reliability degraded" }, Status { 3, 0x00, 5, "Spare below its threshold" },
           Status { 3, 0x02 | 0x08, 5, "Spare below its threshold · Too hot · Read-only" } }) {
        DriveHealth health = drive(s.percentUsed, s.warnings);
        health.availableSpare = s.spare;
        EXPECT_EQ(DriveCard::statusText(health), s.text) << s.text.toStdString();
    }
}

// The same card goes through all states, so each step also checks that what the previous one
// showed is gone. Before the first setHealth it spins. No health with true as the second argument
// means that the read is over and gave nothing.
TEST_F(ActivityViewTest, DriveCardShowsEightFiguresOrWhyNot)
{
    DriveCard card;
    card.resize(700, 300);
    card.show();
    EXPECT_TRUE(child(&card, "drive.spinner")->isVisible()) << "before the first read";
    EXPECT_FALSE(child(&card, "drive.status")->isVisible());

    card.setHealth(std::nullopt, true);
    EXPECT_FALSE(child(&card, "drive.spinner")->isVisible());
    EXPECT_EQ(text(&card, "drive.unavailable"), "Health isn’t available for this drive.");
    EXPECT_FALSE(child(&card, "drive.detail")->isVisible()) << "the title row shows only its title";

    // Past its rated life and without a temperature: the percentage isn't capped at 100 in the
    // text, and the temperature keeps its cell with a dash, so the later cells stay in place.
    DriveHealth health = drive(104);
    health.temperatureCelsius.reset();
    card.setHealth(health, true);
    EXPECT_FALSE(child(&card, "drive.unavailable")->isVisible());
    QStringList shown;
    for (QWidget *cell : children(&card, "drive.cell"))
        shown << cell->accessibleName();
    EXPECT_EQ(shown,
              (QStringList { "Life used, 104%", "Spare, 100%", "Temperature, —", "Written, 12.34 TB", "Read, 20 TB",
                             "Powered on, 4,321 hours", "Power cycles, 812", "Unsafe shutdowns, 23" }));
    health.powerOnHours = 1;
    // Cell 5 is the powered-on time. The static function is called on the changed report directly,
    // so the card still shows 4,321 hours; only the singular form is checked here.
    EXPECT_EQ(DriveCard::cells(health)[5], std::pair(QStringLiteral("Powered on"), QStringLiteral("1 hour")));
    EXPECT_EQ(children(&card, "drive.cell")[1]->toolTip(), "Its threshold is 10%.");
    EXPECT_EQ(text(&card, "drive.status"), "No errors reported");
    // The text says that no errors were reported, so the color is the only sign here that the
    // drive is past its rated life.
    auto *status = card.findChild<QLabel *>("drive.status");
    EXPECT_EQ(status->palette().color(QPalette::WindowText), Theme::chipText(ChipTone::bad).resolve(Look::light))
        << "past its rated life without a warning still reads in red";
    EXPECT_TRUE(text(&card, "drive.explanation").startsWith("From the drive’s own health report (NVMe SMART)."));
}

} // namespace
} // namespace sorvik::test
