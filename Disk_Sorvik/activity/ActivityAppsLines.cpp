/*
 * Turns one snapshot of the model into the rows of the apps list, without touching widgets.
 * Sources::from() gathers the values and make() hands them to today() or now(), which share the
 * remainder row and the subtitle wording but differ in their arithmetic. Today's byte counts are
 * sorted and scaled down to fit the disk's total; live rates keep the model's order and values. In
 * both, the system's group is left out of the listed sums, so what it did can surface in the
 * remainder.
 */
#include "Disk_Sorvik/activity/ActivityAppsLines.h"

#include "shared/activity/ActivityChart.h"
#include "shared/activity/ProcessGroups.h"
#include "shared/text/CountText.h"
#include "shared/text/Format.h"
#include "shared/text/IcuSupport.h"

#include <QCoreApplication>

#include <algorithm>

namespace sorvik {
namespace {

// Looks the texts up under the card's translation context, since this struct is no QObject and has
// no tr() of its own.
QString tr(const char *text)
{
    return QCoreApplication::translate("sorvik::ActivityAppsCard", text);
}

bool isSystem(const std::string &id)
{
    return id == ProcessGroups::systemID;
}

// What the listed groups did, bounded by what the startup disk did over the same day. Processes count a
// write once it is cached, for any disk, and a file deleted before it was written out never reaches the
// disk; so the groups can add up to more than the disk's own counters. Their figures are then shares of
// the disk's total, in the proportions the processes counted.
double boundedScale(const std::vector<std::uint64_t> &listed, std::optional<std::uint64_t> disk)
{
    // Without a disk total there is nothing to bound by, so the counts stay as they are.
    if (!disk)
        return 1;
    double sum = 0;
    for (const std::uint64_t bytes : listed)
        sum += double(bytes);
    // Groups of 600 and 400 bytes against a disk total of 500 give 0.5, so they show as 300 and
    // 200. A sum of 0 is never above the total, which also rules out a division by zero.
    return sum > double(*disk) ? double(*disk) / sum : 1;
}

} // namespace

ActivityAppsLines::Sources ActivityAppsLines::Sources::from(const ActivityModel &model, SystemTime now)
{
    Sources sources;
    sources.live = model.now().rows();
    sources.current = model.rates().current();
    sources.processCounts = model.processCounts();
    sources.today = model.appGroups(now);
    const std::vector<DailyActivity::Day> days = model.currentDays();
    const std::string key = DailyActivity::key(now, model.calendar());
    // Searches from the back and stops at the first match, so if two entries carry today's key the
    // later one is used. With no match todayTotals stays empty.
    for (auto day = days.rbegin(); day != days.rend() && !sources.todayTotals; ++day)
        if (day->day == key)
            sources.todayTotals = *day;
    return sources;
}

ActivityAppsLines ActivityAppsLines::make(Mode mode, const Sources &sources)
{
    return mode == Mode::today ? today(sources) : now(sources);
}

ActivityAppsLines ActivityAppsLines::today(const Sources &sources)
{
    std::vector<AppActivity::Group> groups;
    std::copy_if(sources.today.begin(), sources.today.end(), std::back_inserter(groups),
                 [](const AppActivity::Group &group) { return !isSystem(group.id); });
    // Most written first, then most read, then by name, so groups with equal bytes don't depend on
    // the order they arrived in.
    std::stable_sort(groups.begin(), groups.end(), [](const AppActivity::Group &a, const AppActivity::Group &b) {
        if (a.written != b.written)
            return a.written > b.written;
        if (a.read != b.read)
            return a.read > b.read;
        return icu_support::scalarLess(a.name, b.name);
    });

    ActivityAppsLines out;
    std::vector<std::uint64_t> listedRead;
    std::vector<std::uint64_t> listedWritten;
    for (const auto &group : groups) {
        const auto count = sources.processCounts.find(group.id);
        out.rows.push_back(Line {
            group.id,
            QString::fromStdString(group.name),
            subtitle(group.host, count == sources.processCounts.end() ? 0 : count->second),
            ProcessGroup::kindFromText(group.kind),
            group.path,
            double(group.read),
            double(group.written),
            {},
            false,
        });
        // The unscaled counts are kept aside as integers, because both the scale and the remainder
        // are worked out from them.
        listedRead.push_back(group.read);
        listedWritten.push_back(group.written);
    }
    const std::uint64_t totalRead = sources.todayTotals ? sources.todayTotals->read : 0;
    const std::uint64_t totalWritten = sources.todayTotals ? sources.todayTotals->written : 0;
    const auto disk = [&sources](std::uint64_t DailyActivity::Day::*field) {
        return sources.todayTotals ? std::optional(*sources.todayTotals.*field) : std::nullopt;
    };
    // Reads and writes are scaled separately: one can exceed the disk's figure while the other
    // stays below it and keeps a factor of 1.
    const double readScale = boundedScale(listedRead, disk(&DailyActivity::Day::read));
    const double writtenScale = boundedScale(listedWritten, disk(&DailyActivity::Day::written));
    for (Line &line : out.rows) {
        line.read *= readScale;
        line.written *= writtenScale;
    }
    const double read = double(ActivityChart::remainder(totalRead, listedRead).value_or(0));
    const double written = double(ActivityChart::remainder(totalWritten, listedWritten).value_or(0));
    // Any nonzero remainder earns a row here, whereas now() asks for at least kNowRemainder.
    if (read + written != 0)
        out.remainder = remainderLine(read, written);
    out.totalWritten = double(totalWritten);
    return out;
}

ActivityAppsLines ActivityAppsLines::now(const Sources &sources)
{
    ActivityAppsLines out;
    double listedRead = 0;
    double listedWritten = 0;
    for (const auto &row : sources.live) {
        // Skipped before the sums below, so the system's rate is not subtracted from the disk's
        // and remains part of the remainder.
        if (isSystem(row.id))
            continue;
        out.rows.push_back(Line {
            row.id,
            QString::fromStdString(row.name),
            subtitle(row.host, row.processes),
            row.kind,
            row.bundlePath,
            row.read,
            row.written,
            row.members,
            false,
        });
        listedRead += row.read;
        listedWritten += row.written;
    }
    // With no current rate the disk counts as idle: the remainder is 0 and so is totalWritten,
    // even if rows are listed.
    const LiveRates::Rate current = sources.current.value_or(LiveRates::Rate {});
    // The listed rates can add up to more than the disk's, so each difference stops at 0. A disk
    // reading 50000 and writing 30000 with 42000 and 21000 listed leaves 8000 and 9000; their sum
    // of 17000 passes the limit of 16000 and adds the row.
    const double read = std::max(current.read - listedRead, 0.0);
    const double written = std::max(current.written - listedWritten, 0.0);
    if (read + written >= kNowRemainder)
        out.remainder = remainderLine(read, written);
    out.totalWritten = current.written;
    return out;
}

ActivityAppsLines::Line ActivityAppsLines::remainderLine(double read, double written)
{
    Line line;
    line.id = kRemainderId;
    line.name = tr("System and other processes");
    line.subtitle = tr("The drive’s total minus the apps above");
    line.read = read;
    line.written = written;
    line.isRemainder = true;
    return line;
}

QString ActivityAppsLines::subtitle(const std::optional<std::string> &host, std::int64_t processes)
{
    QStringList parts;
    if (host)
        parts << tr("from ") + QString::fromStdString(*host);
    // One process, or an unknown count passed as 0, adds nothing, so a group without a host gets
    // an empty subtitle.
    if (processes > 1)
        parts << QString::fromStdString(CountText::of(std::uint64_t(processes), "process", "processes"));
    return parts.join(QStringLiteral(" · "));
}

} // namespace sorvik
