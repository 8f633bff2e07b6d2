/*
 * Builds made-up disk data for the widgets and the panel. Times are counted from the `now` passed
 * in, so equal arguments give equal data. entry() and panel() assemble their results from the same
 * capacity, summary, activity and history functions; panel() then swaps in a summary with clean-up
 * categories and fills in the month's change. Many figures add up across functions, so changing
 * one usually means changing its partners.
 */
#include "SorvikWidgetViews/sample/WidgetSample.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace sorvik {
namespace {

using std::chrono::seconds;

constexpr std::uint64_t kGB = 1'000'000'000;
constexpr std::uint64_t kTotal = 500 * kGB;

// One per-minute series of 60 values whose last four step evenly toward `last`.
std::vector<std::uint64_t> series(double last, double scale, double phase)
{
    std::vector<std::uint64_t> values;
    values.reserve(60);
    for (int i = 0; i < 60; ++i) {
        // Goes from 0 to 1 over the 60 values, which gives the two sines 2.2 and 5.1 swings.
        const double t = i / 59.0;
        // The bracket stays between 0 and 0.64, so the unsigned cast below gets no negative number
        // from it.
        double v = scale *
            (0.32 + 0.22 * std::sin(13.823007675795091 * t + phase) +
             0.1 * std::sin(32.044245066615886 * t + 2 * phase));
        // Indexes 56 to 59 close 25, 50, 75 and 100 % of the distance to `last`.
        if (i >= 56)
            v = v + (last - v) * 0.25 * (i - 55);
        values.push_back(static_cast<std::uint64_t>(v));
    }
    return values;
}

// Needs a time at or after the epoch, because the count is cast to unsigned.
std::uint64_t unixMs(SystemTime t)
{
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count());
}

// Sets the period alone and leaves the other fields at their defaults.
UsageHistory::Change noData(ChangePeriod period)
{
    UsageHistory::Change change;
    change.period = period;
    return change;
}

WidgetSummary cleanSummary(const WidgetSummary &entry, SystemTime now)
{
    WidgetSummary summary = entry;
    summary.schema = 1;
    // Both totals match the list below: 3.9 + 1.6 + 0.8 + 0.5 = 6.8 GB, and 812 + 240 + 96 + 56 =
    // 1,204. They replace the 8.2 GB that summary() gives.
    summary.safeBytes = 6'800'000'000;
    summary.safeCount = 1'204;
    summary.cleanCategories = std::vector<WidgetSummary::CleanCategory> {
        { "developer", "Developer", 3'900'000'000, 812, { "Cargo", "npm", "pip" }, 1 },
        { "app_cache", "App caches", 1'600'000'000, 240, { "Firefox", "Slack", "Spotify" }, 9 },
        { "ai_agents", "AI agents", 800'000'000, 96, { "Claude Code", "Codex" }, 0 },
        { "logs", "Logs", 500'000'000, 56, { "App logs" }, 0 },
    };
    summary.trash = WidgetSummary::Trash { 2'300'000'000, 148, now - seconds(600) };
    return summary;
}

} // namespace

DiskWidgetEntry WidgetSample::entry(SystemTime now)
{
    DiskWidgetEntry entry;
    entry.date = now;
    entry.capacity = capacity();
    entry.summary = summary(now);
    entry.activity = activity(now);
    entry.monitorSupported = true;
    entry.monitorOff = false;
    entry.history = history(now, usedBytes);
    entry.period = ChangePeriod::week;
    return entry;
}

VolumeCapacity WidgetSample::capacity()
{
    return { "Computer", kTotal, 153 * kGB, std::nullopt };
}

WidgetSummary WidgetSample::summary(SystemTime now)
{
    WidgetSummary summary;
    summary.schema = 1;
    summary.scannedAt = now - seconds(7200);
    summary.volumeName = "Computer";
    summary.totalBytes = kTotal;
    summary.usedBytes = usedBytes;
    summary.freeBytes = 153 * kGB;
    summary.hiddenBytes = 9 * kGB;
    // Total less free is 347 GB; these take 328 and the hidden space 9, so 10 GB belong to
    // neither.
    summary.categories = {
        { "system", "System", 120 * kGB },
        { "developer", "Developer", 88 * kGB },
        { "applications", "Applications", 52 * kGB },
        { "app_data", "App Data", 31 * kGB },
        { "documents", "Documents", 22 * kGB },
        { "media", "Media", 15 * kGB },
    };
    summary.safeBytes = 8'200'000'000;
    summary.safeCount = 1'204;
    return summary;
}

DiskActivity WidgetSample::activity(SystemTime now)
{
    DiskActivity activity;
    activity.schema = 1;
    activity.updatedAt = now;
    activity.lastMinute = now;
    // Different phases keep the two curves from rising and falling together.
    activity.read = series(56'000'000, 56'000'000, 0.4);
    activity.written = series(15'590'000, 15'930'000, 2.1);
    return activity;
}

UsageHistory WidgetSample::history(SystemTime now, std::uint64_t used)
{
    constexpr std::int64_t kGrowth = 12'400'000'000;
    UsageHistory history;
    history.schema = 1;
    history.writtenAt = now;
    history.volume = { "Computer", "SAMPLE", kTotal, used, kTotal - used };
    UsageHistory::Change week = noData(ChangePeriod::week);
    // Seven days in milliseconds.
    week.sinceUnixMs = unixMs(now) - 604'800'000;
    week.exact = true;
    // Needs `used` above 12.4 GB, since the subtraction is unsigned and the ratio divides by its
    // result. With 347 GB used, the week began at 334.6 GB and the ratio is about 0.037.
    week.usedBytesThen = used - kGrowth;
    week.changeBytes = kGrowth;
    week.changeRatio = static_cast<double>(kGrowth) / static_cast<double>(used - kGrowth);
    // These two explain 10.1 of the 12.4 GB of growth.
    week.categories = std::vector<UsageHistory::CategoryChange> {
        { "developer", "Developer", 8'100'000'000 },
        { "media", "Media", 2'000'000'000 },
    };
    // The order matters: panel() reaches the month as element 3.
    history.changes = { noData(ChangePeriod::hour), noData(ChangePeriod::day), week, noData(ChangePeriod::month) };
    return history;
}

MenuBarPanelState WidgetSample::panel(SystemTime now, MenuBarTab tab, const ActivityCalendar &calendar)
{
    MenuBarPanelState state;
    state.now = now;
    state.capacity = capacity();
    state.summary = cleanSummary(summary(now), now);
    state.history = history(now, usedBytes);
    UsageHistory::Change &month = state.history->changes[3];
    // Thirty days in milliseconds.
    month.sinceUnixMs = unixMs(now) - 2'592'000'000;
    month.exact = true;
    // 322 GB and 25 GB of growth make the 347 GB that capacity() implies.
    month.usedBytesThen = 322 * kGB;
    month.changeBytes = 25 * static_cast<std::int64_t>(kGB);
    state.volumes = { { "/media/user/T7 Shield", "T7 Shield", 1'000 * kGB, 412 * kGB, false, true } };
    state.tab = tab;
    state.maxHeight = 640;
    state.rates = liveRates();
    state.activity = activity(now);
    state.days = days(now, calendar);
    state.activityRange = MenuBarActivityRange::minute;
    state.apps = apps();
    return state;
}

std::vector<LiveRates::Rate> WidgetSample::liveRates()
{
    std::vector<LiveRates::Rate> rates;
    for (int i = 0; i < 28; ++i) {
        double read = 300'000 + 150'000 * (i % 3);
        // A burst that jumps up and dies away evenly: 9 × 4.2 = 37.8 million extra at 14, down to
        // 4.2 million at 22.
        if (i >= 14 && i <= 22)
            read += 4'200'000.0 * (23 - i);
        // (7 * i) % 5 runs 0, 2, 4, 1, 3, so this rate hops between 0.9 and 1.94 million instead
        // of climbing in steps.
        rates.push_back({ read, 900'000.0 + 260'000.0 * ((7 * i) % 5) });
    }
    return rates;
}

std::vector<DailyActivity::Day> WidgetSample::days(SystemTime now, const ActivityCalendar &calendar)
{
    static constexpr std::array<double, 8> kValues { 6.1, 3.4, 8.9, 2.2, 5.6, 12.3, 1.8, 4.2 };
    const SystemTime today = calendar.startOfDay(now);
    std::vector<DailyActivity::Day> days;
    for (int k = 0; k < 8; ++k) {
        // Offsets go from -7 to 0, oldest first and today last. The calendar decides how long a
        // day is, and a date it cannot give is skipped, so fewer than eight entries may come back.
        const std::optional<SystemTime> date = calendar.addingDays(today, k - 7);
        if (!date)
            continue;
        const auto fields = calendar.fields(*date);
        // Room for the ten characters of a four-digit year's date and the terminator.
        char key[16];
        std::snprintf(key, sizeof key, "%04d-%02d-%02d", fields.year, fields.month, fields.day);
        // The first figure is three times the second: today's 4.2 gives 12.6 and 4.2 billion.
        days.push_back({ key, static_cast<std::uint64_t>(kValues[k] * 3'000'000'000.0),
                         static_cast<std::uint64_t>(kValues[k] * 1'000'000'000.0) });
    }
    return days;
}

const std::vector<AppDiskUse::Row> &WidgetSample::apps()
{
    using Kind = ProcessGroup::Kind;
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The rows descend by the sum of their two large figures: 17.3, 3.04, 1.98, 0.92 and
    // 0.222 million.
    static const std::vector<AppDiskUse::Row> rows {
        { "app:org.gnome.Builder",
          "Builder",
          Kind::app,
          "org.gnome.Builder.desktop",
          std::nullopt,
          9,
          14'200'000,
          3'100'000,
          {} },
        { "app:org.mozilla.firefox",
          "Firefox",
          Kind::app,
          "org.mozilla.firefox.desktop",
          std::nullopt,
          7,
          2'400'000,
          640'000,
          {} },
        { "tool:cargo", "cargo", Kind::tool, std::nullopt, "Terminal", 31, 80'000, 1'900'000, {} },
        { "app:org.gnome.Shotwell",
          "Shotwell",
          Kind::app,
          "org.gnome.Shotwell.desktop",
          std::nullopt,
          2,
          920'000,
          0,
          {} },
        { "tool:claude", "claude", Kind::tool, std::nullopt, "Terminal", 4, 12'000, 210'000, {} },
    };
    return rows;
}

} // namespace sorvik
