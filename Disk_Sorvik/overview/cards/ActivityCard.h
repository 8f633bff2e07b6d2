#pragma once
// The Disk Activity card: the startup disk's reads and writes of the last hour and its writes per day
// of the last week, from the files the background monitor keeps in the shared container. The app's
// reader looks at them when the card comes on screen and every minute while it stays there; the card
// shows what it publishes and reads nothing itself. Without a fresh minute file it says why in one
// line: the monitor is off, or its figures are missing.

#include "SorvikUI/theme/CardFrame.h"
#include "shared/activity/ActivityCalendar.h"
#include "shared/activity/DailyActivity.h"
#include "shared/activity/DiskActivity.h"
#include "shared/core/Clock.h"
#include "shared/files/SharedFilesReader.h"

#include <QBasicTimer>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

class QLabel;

namespace sorvik {

class DayBars;
class MirroredGraph;

class ActivityCard : public CardFrame
{
    Q_OBJECT
public:
    struct Files
    {
        std::optional<DiskActivity> activity;
        std::vector<DailyActivity::Day> days;
    };

    static constexpr std::chrono::seconds kReadEvery { 60 };
    static constexpr std::chrono::seconds kFreshFor { 180 };
    static constexpr int kSlots = 60;
    static constexpr double kFloor = 1'000'000;

    // files: the program's reader of the container, which outlives the card; none shows no files.
    ActivityCard(SharedFilesReader *files, std::function<bool()> monitorOn, const Clock &clock,
                 ActivityCalendar calendar = ActivityCalendar(), QWidget *parent = nullptr);
    ~ActivityCard() override;

    // What the last read found; the card redraws from it.
    void setFiles(Files files);
    // Draws again with the present time (and the monitor's switch).
    void redraw();
    // How many of the reader's snapshots the card has shown since it was made.
    int reads() const { return m_reads; }

    QLabel *hourLine() const { return m_hourLine; }
    QLabel *weekLine() const { return m_weekLine; }
    MirroredGraph *graph() const { return m_graph; }
    DayBars *dayBars() const { return m_dayBars; }

    // The minute file counts until 180 s after it was written, and always when written later than now.
    static bool isFresh(const DiskActivity &activity, SystemTime now);
    // The last `count` values (all when there are fewer), as the graph takes them.
    static std::vector<double> lastValues(const std::vector<std::uint64_t> &values, std::size_t count);
    // Written bytes of the last bar and of every bar, the sum saturating.
    static std::pair<std::uint64_t, std::uint64_t> weekTotals(const std::vector<DailyActivity::Bar> &bars);
    // What the card shows of a snapshot of the container.
    static Files from(const SharedSnapshot &snapshot);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void read();
    void filesRead(const SharedSnapshot &snapshot);
    void clearWeek();

    SharedFilesReader *m_reader;
    SharedFilesReader::Token m_readerToken = 0;
    std::function<bool()> m_monitorOn;
    const Clock &m_clock;
    ActivityCalendar m_calendar;
    Files m_files;
    QBasicTimer m_timer;
    int m_reads = 0;

    QLabel *m_hourLine;
    MirroredGraph *m_graph;
    QWidget *m_week;
    QLabel *m_weekLine;
    DayBars *m_dayBars = nullptr;
};

} // namespace sorvik
