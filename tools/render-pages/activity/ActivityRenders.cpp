// The Disk activity page over a real activity model fed from fixture files and a replayed system: the
// whole page before anything is read, while days are still being counted, on a usual and on a busy day,
// with the monitor off, and narrow; the drive health in each of its faces; the chart in every range and
// with a point hovered; the apps card with one app, many, a live row expanded, measuring and nothing.

#include "Disk_Sorvik/activity/ActivityAppsCard.h"
#include "Disk_Sorvik/activity/ActivityChartCard.h"
#include "Disk_Sorvik/activity/ActivityView.h"
#include "Disk_Sorvik/activity/AppRow.h"
#include "Disk_Sorvik/activity/DriveCard.h"
#include "Disk_Sorvik/activity/HealthTile.h"
#include "Disk_Sorvik/activity/TileGrid.h"
#include "SorvikKit/shell/NavigationModel.h"
#include "SorvikWidgetViews/palette/WidgetPalette.h"
#include "tools/render-pages/EngineLines.h"
#include "tools/render-pages/RenderList.h"
#include "tools/render-pages/Stage.h"
#include "tools/render-pages/activity/ActivityScene.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

namespace sorvik::render {
namespace {

using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

constexpr int kPageWidth = 960;
constexpr int kCardWidth = 900;

// ---- what the monitor left in the container ----------------------------------------------------

// A wave between 0.2 and 1 that repeats every period steps, so graphs have some shape.
double wave(int step, double period, double phase = 0)
{
    // With a period of 4, step 0 gives 0.6, step 1 the peak of 1.0 and step 3 the low of 0.2.
    return 0.6 + 0.4 * std::sin(2 * M_PI * (step + phase) / period);
}

// Writes an hour of per-minute figures that were last updated age ago. The age is what separates a
// running monitor (25 or 40 seconds) from a stopped one (12 minutes) in the scripts below.
void writeMinutes(const SharedFiles &files, SystemTime now, seconds age)
{
    DiskActivity record;
    record.updatedAt = now - age;
    // The last complete minute: an update at 10:05:05 gives 10:04, because 10:05 is still filling.
    record.lastMinute = std::chrono::floor<minutes>(record.updatedAt) - minutes(1);
    for (int i = 0; i < 60; ++i) {
        // Seven of the sixty minutes are bursts: 5, 11, 22, 34, 39, 56 and 57. The two unrelated
        // steps keep the spikes from looking regular.
        const bool burst = i % 17 == 5 || i % 23 == 11;
        record.read.push_back(std::uint64_t((burst ? 900 : 120) * kMB * wave(i, 13)));
        record.written.push_back(std::uint64_t((burst ? 600 : 80) * kMB * wave(i, 9, 3)));
    }
    files.write(record);
}

void writeHours(const SharedFiles &files, SystemTime now)
{
    const ActivityCalendar calendar;
    HourlyActivity hourly;
    hourly.updatedAt = now;
    // 168 hours, which is seven days, oldest first and ending with the current hour.
    for (int back = 167; back >= 0; --back) {
        const SystemTime at = now - hours(back);
        const int hour = calendar.fields(at).hour;
        const bool working = hour >= 9 && hour < 19;
        // Hours from 9 up to but not including 19 follow the wave; the others stay at 0.08, which
        // is 240 MB read.
        const double load = working ? wave(back, 7) : 0.08;
        hourly.hours.push_back({ calendar.hourKey(at), std::uint64_t(3 * kGB * load),
                                 std::uint64_t(2.2 * kGB * load * wave(back, 5, 1)) });
    }
    files.write(hourly);
}

// Written bytes today and on each earlier day, read at about two thirds of that.
void writeDays(const SharedFiles &files, SystemTime now, int earlierDays, std::uint64_t today)
{
    const ActivityCalendar calendar;
    DailyActivity daily;
    daily.updatedAt = now;
    // Oldest day first, with today added after the loop. The factor runs from 0.7 to 1.5, so an
    // earlier day has between 9.8 and 21 GB written.
    for (int back = earlierDays; back >= 1; --back) {
        const std::uint64_t written = std::uint64_t(14 * kGB * (0.5 + wave(back, 6)));
        // Steps back by calendar days instead of multiples of 24 hours, so a clock change cannot
        // give two entries the same day key. Multiplying by 2 before dividing by 3 keeps the
        // integer division from losing more than a fraction of a byte.
        daily.days.push_back({ calendar.dayKey(*calendar.addingDays(now, -back)), written * 2 / 3, written });
    }
    daily.days.push_back({ calendar.dayKey(now), today * 2 / 3, today });
    files.write(daily);
}

// Builds one app's totals for a day. For the kind "app" the id must start with the four characters
// "app:", which are cut off to form the desktop file name: "app:org.mozilla.firefox" gives
// "org.mozilla.firefox.desktop". Other kinds get no desktop file.
AppActivity::Group appGroup(const std::string &id, const std::string &name, const std::string &kind,
                            std::optional<std::string> host, std::uint64_t read, std::uint64_t written)
{
    const bool app = kind == "app";
    return { id,   name,   kind, app ? std::optional(id.substr(4) + ".desktop") : std::nullopt, std::move(host),
             read, written };
}

// A mix of kinds, with and without a host, including one group that wrote nothing. The order
// matters to countingDays(), which keeps the first three.
std::vector<AppActivity::Group> todaysGroups()
{
    return {
        appGroup("tool:cargo", "cargo", "tool", "Terminal", 2100 * kMB, 6800 * kMB),
        appGroup("app:org.mozilla.firefox", "firefox", "app", std::nullopt, 1200 * kMB, 3400 * kMB),
        appGroup("tool:claude", "claude", "tool", "Terminal", 300 * kMB, 1100 * kMB),
        appGroup("service:tracker-miner-fs-3", "tracker-miner-fs-3", "service", std::nullopt, 900 * kMB, 240 * kMB),
        appGroup("app:org.gnome.Nautilus", "Nautilus", "app", std::nullopt, 410 * kMB, 120 * kMB),
        appGroup("process:rg", "rg", "process", std::nullopt, 2300 * kMB, 0),
        appGroup("system:", "System", "service", std::nullopt, 800 * kMB, 900 * kMB),
    };
}

void writeApps(const SharedFiles &files, SystemTime now, std::vector<AppActivity::Group> groups)
{
    AppActivity apps;
    apps.updatedAt = now;
    // Just one day is stored, under today's key, so the groups count as today's.
    apps.days.push_back({ ActivityCalendar().dayKey(now), std::move(groups) });
    files.write(apps);
}

// ---- what the system replays --------------------------------------------------------------------

ProcessSample process(std::int32_t pid, std::int32_t parent, const std::string &path, const std::string &scope)
{
    ProcessSample p;
    p.pid = pid;
    // Derived from the PID, so a process keeps the same start time on every run and two different
    // PIDs do not share one.
    p.startTime = 5000 + std::uint64_t(pid);
    p.path = path;
    // Takes the part after the last slash and cuts it to 15 characters, the length Linux keeps for
    // a process name: "gnome-terminal-server" becomes "gnome-terminal-". A path without a slash is
    // used whole, since npos + 1 is 0.
    p.name = path.substr(path.rfind('/') + 1).substr(0, 15);
    p.parentPID = parent;
    p.responsiblePID = pid;
    p.cgroup = "/user.slice/user-1000.slice/user@1000.service/" + scope;
    return p;
}

// Two process trees and one service. Everything started from the terminal shares its scope, so
// cargo, its rustc children and claude can be told apart by path and parent PID but not by cgroup.
// The scale multiplies all the traffic at once.
std::vector<ActivityScript::Process> liveProcesses(double scale)
{
    const std::string terminal = "app.slice/app-gnome-org.gnome.Terminal-3120.scope";
    const std::string firefox = "app.slice/app-flatpak-org.mozilla.firefox-4410.scope";
    // Turns megabytes into bytes: 18 at a scale of 0.12 is 2.16 MB, and at 2.4 it is 43.2 MB.
    const auto pass = [scale](double megabytes) {
        return std::uint64_t(megabytes * scale * kMB);
    };
    return {
        { process(3120, 1, "/usr/libexec/gnome-terminal-server", terminal), 0, pass(0.02) },
        { process(3131, 3120, "/usr/bin/bash", terminal), 0, 0 },
        { process(3202, 3131, "/home/ann/.local/bin/claude", terminal), pass(0.4), pass(1.3) },
        { process(3301, 3131, "/home/ann/.cargo/bin/cargo", terminal), pass(2), pass(6) },
        { process(3302, 3301, "/home/ann/.rustup/toolchains/stable/bin/rustc", terminal), pass(6), pass(18) },
        { process(3303, 3301, "/home/ann/.rustup/toolchains/stable/bin/rustc", terminal), pass(5), pass(14) },
        { process(3304, 3301, "/home/ann/.rustup/toolchains/stable/bin/rustc", terminal), pass(4), pass(11) },
        { process(4410, 1, "/app/lib/firefox/firefox", firefox), pass(1.5), pass(3.2) },
        { process(4420, 4410, "/app/lib/firefox/firefox-bin", firefox), pass(0.3), pass(1.1) },
        { process(2900, 1, "/usr/libexec/tracker-miner-fs-3", "session.slice/tracker-miner-fs-3.service"), pass(2.4),
          pass(0.2) },
    };
}

// Fourteen read and written pairs around the given rates. Reads jump by a factor of 2.6 at
// positions 4 and 13, the latter being the last pair; writes follow their wave alone.
std::vector<std::pair<double, double>> rates(double read, double written)
{
    std::vector<std::pair<double, double>> out;
    for (int i = 0; i < 14; ++i)
        out.emplace_back(read * wave(i, 11) * (i % 9 == 4 ? 2.6 : 1), written * wave(i, 7, 2));
    return out;
}

// The base report the two worse ones start from, so a value changed here also changes them unless
// they override it.
DriveHealth healthy()
{
    DriveHealth health;
    health.temperatureCelsius = 38;
    health.availableSpare = 100;
    health.spareThreshold = 10;
    health.percentUsed = 4;
    health.bytesWritten = 18'620'000'000'000;
    health.bytesRead = 25'140'000'000'000;
    health.powerCycles = 1'402;
    health.powerOnHours = 6'214;
    health.unsafeShutdowns = 31;
    health.model = "PC SN740 NVMe 1TB";
    health.capacityBytes = 1'000'204'886'016;
    return health;
}

DriveHealth needsAttention()
{
    DriveHealth health = healthy();
    // Below the spareThreshold of 10 that healthy() sets.
    health.availableSpare = 8;
    health.percentUsed = 62;
    health.mediaErrors = 3;
    health.temperatureCelsius = 71;
    health.criticalWarning = 0x02;
    return health;
}

DriveHealth pastRatedLife()
{
    DriveHealth health = healthy();
    // Over 100 on purpose: an NVMe drive may report more than its rated life as used, so the views
    // have to cope with it.
    health.percentUsed = 112;
    health.bytesWritten = 640'000'000'000'000;
    // Also covers a report that has no model name.
    health.model.reset();
    return health;
}

// ---- scripts ------------------------------------------------------------------------------------

// A day with the monitor running: a fresh minute file, a week of hours, three weeks of days.
ActivityScript day(std::uint64_t writtenToday, double readRate, double writeRate, double processScale)
{
    ActivityScript script;
    script.rates = rates(readRate, writeRate);
    script.processes = liveProcesses(processScale);
    script.health = healthy();
    // Runs later, when the scene supplies the files and the time, so writtenToday is captured by
    // value; a reference would dangle once day() has returned.
    script.files = [writtenToday](const SharedFiles &files, SystemTime now) {
        writeMinutes(files, now, seconds(25));
        writeHours(files, now);
        writeDays(files, now, 21, writtenToday);
        writeApps(files, now, todaysGroups());
    };
    return script;
}

ActivityScript usualDay()
{
    return day(17 * kGB, 9 * kMB, 4 * kMB, 0.12);
}

// A usual day with three earlier days where day() writes 21, no drive report and three app groups.
ActivityScript countingDays()
{
    ActivityScript script = usualDay();
    script.health.reset();
    script.files = [](const SharedFiles &files, SystemTime now) {
        writeMinutes(files, now, seconds(40));
        writeHours(files, now);
        writeDays(files, now, 3, 14 * kGB);
        auto groups = todaysGroups();
        groups.resize(3);
        writeApps(files, now, groups);
    };
    return script;
}

// Its process scale of 2.4 is twenty times the 0.12 of a usual day.
ActivityScript busyDay()
{
    return day(41 * kGB, 140 * kMB, 95 * kMB, 2.4);
}

ActivityScript monitorOff()
{
    ActivityScript script = usualDay();
    // The minute file is twelve minutes old and no app file is written, while the hours and days
    // are still there.
    script.files = [](const SharedFiles &files, SystemTime now) {
        writeMinutes(files, now, minutes(12));
        writeHours(files, now);
        writeDays(files, now, 9, 12 * kGB);
    };
    return script;
}

// Supplies no files, rates, processes or drive report; the script just sets held.
ActivityScript nothingYet()
{
    ActivityScript script;
    script.held = true;
    return script;
}

// ---- what a render shows ------------------------------------------------------------------------

using Make = std::function<QWidget *(ActivityScene &)>;
using Prepare = std::function<bool(ActivityScene &)>;

QWidget *page(ActivityScene &scene)
{
    // The navigation model is a child of the scene, so it is deleted along with it.
    return new ActivityView(scene.model(), nullptr, *new NavigationModel(&scene));
}

// Something the model feeds that no page starts: the scene has the model sample while it shows.
class Sampling : public QWidget
{
public:
    // The model is kept by reference and used again in the destructor, so it must outlive this
    // widget.
    Sampling(ActivityModel &model, QWidget *content)
        : m_model(model)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
    }
    ~Sampling() override
    {
        // Stops what showEvent() started, and does nothing for a widget that was not shown, so
        // starts and stops stay paired.
        if (m_sampling)
            m_model.stopSampling();
    }

protected:
    void showEvent(QShowEvent *) override
    {
        // A widget can get several show events; the exchange lets the first one start sampling and
        // the rest pass.
        if (!std::exchange(m_sampling, true))
            m_model.startSampling();
    }

private:
    ActivityModel &m_model;
    bool m_sampling = false;
};

QWidget *chart(ActivityScene &scene)
{
    auto *card = new ActivityChartCard(scene.model());
    // The card stands here without the page around it, so its refresh is connected by hand. With
    // the card as receiver, Qt drops both connections when it is deleted.
    QObject::connect(&scene.model(), &ActivityModel::sampled, card, &ActivityChartCard::refresh);
    QObject::connect(&scene.model(), &ActivityModel::historyLoaded, card, &ActivityChartCard::refresh);
    return stage(new Sampling(scene.model(), card));
}

QWidget *apps(ActivityScene &scene, std::optional<ActivityAppsCard::Mode> mode)
{
    auto *card = new ActivityAppsCard(scene.model(), nullptr);
    // Without a mode the card keeps the one it starts in.
    if (mode)
        card->pick(*mode);
    QObject::connect(&scene.model(), &ActivityModel::sampled, card, &ActivityAppsCard::refresh);
    QObject::connect(&scene.model(), &ActivityModel::historyLoaded, card, &ActivityAppsCard::refresh);
    return stage(new Sampling(scene.model(), card));
}

// The drive's faces side by side as the page shows them: the Disk Health tile over the drive card.
QWidget *health(std::optional<DriveHealth> report, bool read)
{
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    auto *tile = new HealthTile({}, column);
    const double tileWidth = TileGrid::columnWidth(kCardWidth, 3, 12);
    tile->setFixedWidth(int(tileWidth));
    // No report with read true is the unavailable state; no report with read false means the drive
    // is still being read.
    tile->setHealth(report, read, WidgetPalette(lookOf(column)));
    layout->addWidget(tile, 0, Qt::AlignLeft);
    auto *card = new DriveCard(column);
    card->setHealth(report, read);
    layout->addWidget(card);
    QWidget *staged = stage(column);
    // The 48 is the stage's default margin of 24 on both sides, which leaves the column 900 wide.
    staged->setFixedWidth(kCardWidth + 48);
    return staged;
}

// Registers one scene-backed render. The state names both the picture and the scene's folder, so
// two renders must not share one. The script and make functions run when the picture is built, so
// both looks get a new scene from a new script.
void add(RenderList &list, const QString &state, std::function<ActivityScript()> script, Make make,
         int width = kPageWidth, Prepare prepare = {})
{
    list.add(
        QStringLiteral("activity"), state,
        [state, script, make, width](RenderContext &context) -> QWidget * {
            auto *scene = new ActivityScene(context.fixtures + QStringLiteral("/activity-") + state, script());
            scene->setContent(make(*scene), width);
            return scene;
        },
        [prepare](QWidget *widget) {
            // The cast holds because the runner passes back the widget that the builder above
            // returned.
            auto *scene = static_cast<ActivityScene *>(widget);
            // The prepare step runs once the scene has settled, and again on each poll until it
            // answers true, so it has to bear being repeated.
            if (!scene->settled() || (prepare && !prepare(*scene)))
                return false;
            // Comes last because preparing can change how tall the content is, for example by
            // expanding a row.
            scene->fitHeight();
            return true;
        });
}

// The apps card in Now mode with its first expandable row pressed once; true once that row shows its
// processes.
bool expandFirstRow(ActivityScene &scene)
{
    auto *card = scene.content()->findChild<ActivityAppsCard *>();
    if (card->mode() != ActivityAppsCard::Mode::now)
        card->pick(ActivityAppsCard::Mode::now);
    for (AppRow *row : card->listedRows()) {
        // Asks whether the button is hidden within its row, whatever the state of the widgets
        // further up.
        if (!row->expandButton()->isVisibleTo(row))
            continue;
        // Pressed just while no process rows are listed, so a poll that finds the row open does
        // not press it again.
        if (row->processRows().empty())
            row->expandButton()->click();
        return !row->processRows().empty();
    }
    // No row can be expanded yet. The runner keeps polling and reports the view as not ready if
    // this lasts until its time-out.
    return false;
}

bool hoverBusiestPoint(ActivityScene &scene)
{
    auto *card = scene.content()->findChild<ActivityChartCard *>();
    const ActivitySeries &series = card->series();
    if (series.points.empty())
        return false;
    std::size_t busiest = 0;
    // Finds the point with the most bytes written. The comparison is strict, so the first of equal
    // points wins: 3, 9, 9 selects index 1.
    for (std::size_t i = 0; i < series.points.size(); ++i)
        if (series.points[i].written > series.points[busiest].written)
            busiest = i;
    // The position depends on the graph's current width, so it is worked out anew on each poll
    // instead of being remembered.
    card->hoverAt(ActivityChartCard::markerX(int(busiest), card->graphArea()->width(), series));
    return card->tip()->isVisible();
}

} // namespace

// Named to match the pattern Areas.cpp builds from the area list; renaming it would break the link
// there.
void activityRenders(RenderList &list)
{
    add(list, QStringLiteral("nodata"), nothingYet, page);
    add(list, QStringLiteral("counting"), countingDays, page);
    add(list, QStringLiteral("normal"), usualDay, page);
    // The width is spelled out because the prepare step comes after it in the parameter list.
    add(list, QStringLiteral("busy"), busyDay, page, kPageWidth, expandFirstRow);
    add(list, QStringLiteral("monitoroff"), monitorOff, page);
    add(list, QStringLiteral("narrow"), usualDay, page, 600);

    // These renders use fixed reports instead of a scene and set no ready check, so the runner
    // grabs them as soon as the events have settled.
    const auto drive = [&list](const QString &state, std::optional<DriveHealth> report, bool read) {
        list.add(QStringLiteral("activity"), QStringLiteral("health-") + state,
                 [report, read](RenderContext &) { return health(report, read); });
    };
    drive(QStringLiteral("healthy"), healthy(), true);
    drive(QStringLiteral("attention"), needsAttention(), true);
    drive(QStringLiteral("pastlife"), pastRatedLife(), true);
    drive(QStringLiteral("unavailable"), std::nullopt, true);
    drive(QStringLiteral("reading"), std::nullopt, false);

    for (const ActivityRange range : activityrange::allCases) {
        // An owning copy, captured by value below, because the script function runs long after
        // this loop has ended.
        const std::string raw(activityrange::rawValue(range));
        add(
            list, QStringLiteral("range-") + QString::fromStdString(raw),
            [raw] {
                ActivityScript script = usualDay();
                script.range = raw;
                return script;
            },
            chart, kCardWidth + 48);
    }
    add(list, QStringLiteral("hover"), usualDay, chart, kCardWidth + 48, hoverBusiestPoint);

    // Returns a maker with the mode bound in, since add() calls its maker with the scene alone.
    const auto appsCard = [](std::optional<ActivityAppsCard::Mode> mode) {
        return [mode](ActivityScene &scene) {
            return apps(scene, mode);
        };
    };
    add(
        list, QStringLiteral("apps-one"),
        [] {
            ActivityScript script = usualDay();
            // Replaces the usual files, so this card has days and a single app but no minutes or
            // hours.
            script.files = [](const SharedFiles &files, SystemTime now) {
                writeDays(files, now, 21, 9 * kGB);
                writeApps(files, now, { appGroup("tool:cargo", "cargo", "tool", "Terminal", 2100 * kMB, 6800 * kMB) });
            };
            return script;
        },
        appsCard(ActivityAppsCard::Mode::today), kCardWidth + 48);
    add(
        list, QStringLiteral("apps-many"),
        [] {
            ActivityScript script = usualDay();
            script.files = [](const SharedFiles &files, SystemTime now) {
                writeDays(files, now, 21, 40 * kGB);
                auto groups = todaysGroups();
                // Nine jobs on top of the seven usual groups make sixteen. Their writes fall from
                // 80 to 24 MB in steps of 7; from a thirteenth job on, the subtraction would go
                // negative and the unsigned cast would turn it into a huge number.
                for (int i = 0; i < 9; ++i)
                    groups.push_back(appGroup("process:job" + std::to_string(i), "backup-job-" + std::to_string(i),
                                              "process", std::nullopt, 90 * kMB, std::uint64_t(80 - i * 7) * kMB));
                writeApps(files, now, groups);
            };
            return script;
        },
        appsCard(ActivityAppsCard::Mode::today), kCardWidth + 48);
    add(list, QStringLiteral("apps-now"), busyDay, appsCard(ActivityAppsCard::Mode::now), kCardWidth + 48,
        expandFirstRow);
    // This and the next render share the empty script, so the card's mode is the one difference
    // between them.
    add(list, QStringLiteral("apps-measuring"), nothingYet, appsCard(ActivityAppsCard::Mode::now), kCardWidth + 48);
    add(list, QStringLiteral("apps-nothing"), nothingYet, appsCard(ActivityAppsCard::Mode::today), kCardWidth + 48);
}

} // namespace sorvik::render
