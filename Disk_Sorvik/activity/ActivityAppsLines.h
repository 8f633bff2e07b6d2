#pragma once
// The rows of the "Apps Using the Disk" card, worked out afresh on every refresh: in Now mode the live
// table's groups with their rates, in Today mode the per-app file's groups of today with their bytes;
// the system's own group never listed; and one more row for what the disk did beyond the listed rows.

#include "SorvikKit/activity/ActivityModel.h"
#include "shared/activity/AppActivity.h"
#include "shared/activity/AppDiskUse.h"
#include "shared/activity/DailyActivity.h"
#include "shared/activity/LiveRates.h"
#include "shared/activity/ProcessGroup.h"

#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sorvik {

struct ActivityAppsLines
{
    enum class Mode { now, today };

    // A live remainder smaller than this (bytes per second) is not worth a row.
    static constexpr double kNowRemainder = 16000;
    static constexpr const char *kRemainderId = "remainder";

    struct Line
    {
        std::string id;
        QString name;
        QString subtitle;
        std::optional<ProcessGroup::Kind> kind;
        std::optional<std::string> iconPath;
        double read = 0; // bytes (Today) or bytes per second (Now)
        double written = 0;
        std::vector<AppDiskUse::Member> members; // Now rows only
        bool isRemainder = false;
    };

    // What the rows are made of, taken from the model at one moment.
    struct Sources
    {
        std::vector<AppDiskUse::Row> live;
        std::optional<LiveRates::Rate> current;
        std::map<std::string, std::int64_t> processCounts;
        std::vector<AppActivity::Group> today;
        std::optional<DailyActivity::Day> todayTotals;

        static Sources from(const ActivityModel &model, SystemTime now);
    };

    std::vector<Line> rows;
    std::optional<Line> remainder;
    // The disk's written total of the period: every share bar is a part of it.
    double totalWritten = 0;

    static ActivityAppsLines make(Mode mode, const Sources &sources);
    // "from <host>" and the number of processes when there are several, joined by " · ".
    static QString subtitle(const std::optional<std::string> &host, std::int64_t processes);

private:
    static ActivityAppsLines today(const Sources &sources);
    static ActivityAppsLines now(const Sources &sources);
    static Line remainderLine(double read, double written);
};

} // namespace sorvik
