/*
 * Pins down which bytes of the health log page DriveHealth::decode reads, how it treats values at
 * their limits, and what verdict status() draws from the result. The tests start from one healthy
 * page and overwrite single fields, so a failure points at the field that was changed. Identify
 * data and capacity are separate inputs: without them the page still decodes.
 */
#include "system/DriveHealth.h"

#include <gtest/gtest.h>

#include <limits>

using namespace sorvik;

namespace {

using Warning = DriveHealth::Warning;
using Kind = DriveHealth::Status::Kind;
// Counters that do not fit 64 bits are expected to stop at this value instead of wrapping.
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// A SMART / Health Information page with every field set to a distinct value.
struct LogPage
{
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(512, 0);

    // Stores the value low byte first: 1632 is 0x0660, so offset 112 gets 0x60 and 113 gets 0x06.
    // The page's counters are 16 bytes wide and this fills the lower half; the upper half is a
    // second call at offset + 8. The index is unchecked, so offset must not exceed 504. Returns
    // the page itself so that calls can be chained.
    LogPage &put(std::size_t offset, std::uint64_t value)
    {
        for (std::size_t i = 0; i < 8; ++i)
            bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
        return *this;
    }
    LogPage &byte(std::size_t offset, std::uint8_t value)
    {
        bytes[offset] = value;
        return *this;
    }
};

LogPage healthyDrive()
{
    LogPage page;
    page.byte(1, 0x2c).byte(2, 0x01); // 300 K
    page.byte(3, 100).byte(4, 10).byte(5, 3);
    // Counted in units of 512,000 bytes: 29,417,226 units are 15,061,619,712,000 bytes read.
    page.put(32, 29'417'226).put(48, 41'990'311);
    // The values differ from each other so that a field read from the wrong offset shows up.
    page.put(112, 1'632).put(128, 7'455).put(144, 91).put(160, 0).put(176, 14);
    return page;
}

// Puts the model at offset 24 of an otherwise zero page. Whatever follows a short name is
// therefore NUL, not the space padding a drive would send.
std::vector<std::uint8_t> identifyWithModel(std::string_view model)
{
    std::vector<std::uint8_t> data(4096, 0);
    std::copy(model.begin(), model.end(), data.begin() + 24);
    return data;
}

} // namespace

TEST(DriveHealthTest, DecodesEveryFieldOfTheLogPage)
{
    const auto identify = identifyWithModel("Samsung SSD 980 PRO 1TB                 ");
    const auto health = DriveHealth::decode(healthyDrive().bytes, identify, 1'000'204'886'016);
    ASSERT_TRUE(health);
    EXPECT_EQ(health->temperatureCelsius, 27);
    EXPECT_EQ(health->availableSpare, 100);
    EXPECT_EQ(health->spareThreshold, 10);
    EXPECT_EQ(health->percentUsed, 3);
    EXPECT_EQ(health->bytesRead, 29'417'226ULL * 512'000);
    EXPECT_EQ(health->bytesWritten, 41'990'311ULL * 512'000);
    EXPECT_EQ(health->powerCycles, 1'632u);
    EXPECT_EQ(health->powerOnHours, 7'455u);
    EXPECT_EQ(health->unsafeShutdowns, 91u);
    EXPECT_EQ(health->mediaErrors, 0u);
    EXPECT_EQ(health->errorLogEntries, 14u);
    EXPECT_EQ(health->criticalWarning, 0);
    EXPECT_EQ(health->model, "Samsung SSD 980 PRO 1TB");
    EXPECT_EQ(health->capacityBytes, 1'000'204'886'016u);
    // The 91 unsafe shutdowns and 14 error log entries do not count against the drive.
    EXPECT_EQ(health->status(), (DriveHealth::Status { Kind::healthy, {} }));
}

TEST(DriveHealthTest, FieldEdges)
{
    // One byte short of a full page.
    EXPECT_FALSE(DriveHealth::decode(std::vector<std::uint8_t>(511, 0), {}, std::nullopt));

    // Dereferences without a check, which holds because LogPage always has 512 bytes.
    const auto decoded = [](LogPage page) {
        return *DriveHealth::decode(page.bytes, {}, std::nullopt);
    };
    // Zero kelvin stands for no reading, not for -273 degrees.
    EXPECT_EQ(decoded(healthyDrive().byte(1, 0).byte(2, 0)).temperatureCelsius, std::nullopt);
    EXPECT_EQ(decoded(healthyDrive().byte(1, 0x0a).byte(2, 0x01)).temperatureCelsius, -7); // 266 K
    EXPECT_EQ(decoded(healthyDrive().put(32, 1)).bytesRead, 512'000u);
    // Any bit in the upper half puts the counter beyond 64 bits.
    EXPECT_EQ(decoded(healthyDrive().put(32, 1).put(40, 1)).bytesRead, kMax);
    // The smallest unit count whose product overflows; the next line takes the largest that fits,
    // 36,028,797,018,963 units.
    EXPECT_EQ(decoded(healthyDrive().put(48, kMax / 512'000 + 1)).bytesWritten, kMax);
    EXPECT_EQ(decoded(healthyDrive().put(48, kMax / 512'000)).bytesWritten, kMax / 512'000 * 512'000);
    // Hours are not multiplied, but their upper half is honoured too.
    EXPECT_EQ(decoded(healthyDrive().put(128, 5).put(136, 1)).powerOnHours, kMax);
    EXPECT_EQ(decoded(healthyDrive().put(160, 3).put(168, 0)).mediaErrors, 3u);
    // Wear may exceed 100 percent and is not clamped.
    EXPECT_EQ(decoded(healthyDrive().byte(5, 255)).percentUsed, 255);
}

TEST(DriveHealthTest, ModelFromIdentifyData)
{
    // Padding is trimmed at both ends, and a field of nothing but spaces and NULs counts as no
    // model. That case gives its length explicitly, because a plain literal would end at the first
    // NUL. One byte outside ASCII discards the whole name, and 63 bytes of data stop one short of
    // the field's end at 64.
    const struct
    {
        std::vector<std::uint8_t> identify;
        std::optional<std::string> model;
    } cases[] = {
        { identifyWithModel("WD_BLACK SN850X 2000GB   "), "WD_BLACK SN850X 2000GB" },
        { identifyWithModel("  KINGSTON SNV2S1000G"), "KINGSTON SNV2S1000G" },
        { identifyWithModel(std::string_view("  \0 \0", 5)), std::nullopt },
        { identifyWithModel("Drive \x80 One"), std::nullopt },
        { std::vector<std::uint8_t>(63, 'A'), std::nullopt },
        { {}, std::nullopt },
    };
    for (const auto &c : cases) {
        const auto health = DriveHealth::decode(healthyDrive().bytes, c.identify, std::nullopt);
        ASSERT_TRUE(health);
        EXPECT_EQ(health->model, c.model) << c.identify.size();
    }
}

TEST(DriveHealthTest, StatusFromWarningsWearAndErrors)
{
    // Wear alone changes the verdict from 100 on (99 is still healthy), and any warning outranks
    // it, as in the row with 120 used and one media error. Bits 0x08 and 0x20 give the same
    // warning, listed once even when both are set. Spare 9 warns without its bit because the
    // baseline threshold is 10. Bits 0xC0 are ignored. The last row also fixes the order of the
    // list.
    const struct
    {
        std::uint8_t bits;
        std::uint8_t spare;
        std::uint8_t used;
        std::uint64_t mediaErrors;
        DriveHealth::Status status;
    } cases[] = {
        { 0x00, 100, 99, 0, { Kind::healthy, {} } },
        { 0x00, 100, 100, 0, { Kind::pastRatedLife, {} } },
        { 0x00, 100, 255, 0, { Kind::pastRatedLife, {} } },
        { 0x08, 100, 3, 0, { Kind::needsAttention, { Warning::readOnly } } },
        { 0x20, 100, 3, 0, { Kind::needsAttention, { Warning::readOnly } } },
        { 0x28, 100, 3, 0, { Kind::needsAttention, { Warning::readOnly } } },
        { 0x01, 100, 3, 0, { Kind::needsAttention, { Warning::spareBelowThreshold } } },
        { 0x00, 9, 3, 0, { Kind::needsAttention, { Warning::spareBelowThreshold } } },
        { 0x00, 100, 120, 1, { Kind::needsAttention, { Warning::mediaErrors } } },
        { 0xC0, 100, 3, 0, { Kind::healthy, {} } },
        { 0x1F,
          5,
          3,
          2,
          { Kind::needsAttention,
            { Warning::spareBelowThreshold, Warning::temperature, Warning::reliabilityDegraded, Warning::readOnly,
              Warning::backupFailed, Warning::mediaErrors } } },
    };
    for (const auto &c : cases) {
        // The chain returns a reference into a temporary; plain auto copies the page before that
        // temporary is gone.
        auto page = healthyDrive().byte(0, c.bits).byte(3, c.spare).byte(5, c.used).put(160, c.mediaErrors);
        const auto health = DriveHealth::decode(page.bytes, {}, std::nullopt);
        ASSERT_TRUE(health);
        EXPECT_EQ(health->status(), c.status) << "bits " << int(c.bits) << " spare " << int(c.spare) << " used "
                                              << int(c.used) << " errors " << c.mediaErrors;
    }
}
