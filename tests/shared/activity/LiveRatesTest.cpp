/*
 * Feeds hand-made readings and rates to LiveRates and SamplerPace and checks their state after
 * each one. The times are offsets from one fixed base, so the results don't depend on the real
 * clock. Each table is a single run on one object: what a row expects depends on the rows above
 * it, so inserting or moving a row changes what the later ones test.
 */
#include "shared/activity/LiveRates.h"
#include "shared/activity/SamplerPace.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace sorvik;
using namespace std::chrono;

namespace {
const system_clock::time_point kT0 = system_clock::time_point(seconds(1'800'000'000));
}

TEST(LiveRates, RatesFromConsecutiveReadings)
{
    struct Step
    {
        double second;
        std::uint64_t read;
        std::uint64_t written;
        std::size_t ratesAfter;
        std::optional<LiveRates::Rate> current;
    };
    // A reading that yields no rate leaves the last one current, so the three refused rows still
    // expect 100 and 0. Only the long pause clears it.
    const Step steps[] = {
        { 0, 0, 0, 0, std::nullopt }, // first reading: base only
        { 2, 10'000'000, 4'000'000, 1, LiveRates::Rate { 5e6, 2e6 } }, // 2 s apart
        { 8, 10'000'600, 4'000'000, 2, LiveRates::Rate { 100, 0 } }, // exactly 6 s: counted
        { 8, 10'000'700, 4'000'000, 2, LiveRates::Rate { 100, 0 } }, // same date: no rate, new base
        { 7, 10'000'800, 4'000'000, 2, LiveRates::Rate { 100, 0 } }, // earlier date: no rate
        { 9, 10'000'000, 4'000'900, 2, LiveRates::Rate { 100, 0 } }, // read counter went down
        { 10, 10'000'050, 4'001'000, 3, LiveRates::Rate { 50, 100 } }, // measured against the reset
        { 16.5, 10'000'060, 4'001'000, 0, std::nullopt }, // 6.5 s pause empties the history
        { 18.5, 10'000'260, 4'001'000, 1, LiveRates::Rate { 100, 0 } },
    };
    LiveRates rates;
    for (const auto &s : steps) {
        rates.record({ kT0 + duration_cast<system_clock::duration>(duration<double>(s.second)), s.read, s.written });
        EXPECT_EQ(rates.rates.size(), s.ratesAfter) << s.second;
        EXPECT_EQ(rates.current(), s.current) << s.second;
    }
}

TEST(LiveRates, KeepsTheLast28)
{
    LiveRates rates;
    // Thirty readings make 29 rates, one more than fits, so the oldest is dropped. Squares taken 2
    // s apart give each rate its own value, (2i - 1) / 2: 1.5 leads and 28.5 ends.
    for (std::uint64_t i = 0; i <= 29; ++i)
        rates.record({ kT0 + seconds(2 * i), i * i, 0 });
    ASSERT_EQ(rates.rates.size(), LiveRates::capacity);
    EXPECT_EQ(rates.rates.front().read, (2.0 * 2 - 1) / 2); // the rate from reading 1 to 2 leads
    EXPECT_EQ(rates.rates.back().read, (2.0 * 29 - 1) / 2);
}

TEST(SamplerPace, BusyPaceLastsThirtySecondsAfterTheLastBusyRun)
{
    struct Step
    {
        double second;
        double rate;
        double wait;
        bool busyAfter;
    };
    // Busy needs a rate strictly above 5,000,000, and the pace ends at exactly 30 s: after the
    // busy run at 1, 30.9 still waits 2 but 31 waits 10. NaN doesn't count as busy.
    const Step steps[] = {
        { 0, 5'000'000, 10, false },
        { 1, 5'000'001, 2, true },
        { 30.9, 0, 2, true },
        { 31, 0, 10, false },
        { 40, 6e6, 2, true },
        { 60, 6e6, 2, true },
        { 85, 0, 2, true }, // counted from 60
        { 90, std::nan(""), 10, false },
        { 91, 0, 10, false },
    };
    SamplerPace pace;
    for (const auto &s : steps) {
        const auto at = kT0 + duration_cast<system_clock::duration>(duration<double>(s.second));
        EXPECT_EQ(pace.update(s.rate, at), s.wait) << s.second;
        EXPECT_EQ(pace.lastBusy.has_value(), s.busyAfter) << s.second;
    }
    // A clock set back before the last busy run keeps the busy pace.
    SamplerPace back;
    back.update(9e6, kT0);
    EXPECT_EQ(back.update(0, kT0 - seconds(100)), 2);
}
