#pragma once
// The seven JSON files of the shared container: their names, the one way each is read and the one
// way each is written. Readers give none for a missing, undecodable or other-schema file; writers
// replace files atomically so a reader sees the whole old file or the whole new one. The three
// activity files are guarded: a file left by a newer build is never overwritten.

#include "shared/activity/AppActivity.h"
#include "shared/activity/DailyActivity.h"
#include "shared/activity/DiskActivity.h"
#include "shared/activity/HourlyActivity.h"
#include "shared/core/JsonDecode.h"
#include "shared/files/AppGroup.h"
#include "shared/files/MonitorState.h"
#include "shared/files/WidgetSummary.h"
#include "shared/history/UsageHistory.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace sorvik {

struct SharedFiles
{
    static constexpr std::int64_t currentSchema = 1;

    static constexpr std::string_view summaryName = "summary.json";
    static constexpr std::string_view activityName = "activity.json";
    static constexpr std::string_view historyName = "history.json";
    static constexpr std::string_view monitorName = "monitor.json";
    static constexpr std::string_view dailyActivityName = "daily-activity.json";
    static constexpr std::string_view hourlyActivityName = "hourly-activity.json";
    static constexpr std::string_view appActivityName = "app-activity.json";

    // A guarded file holds a schema newer than this build writes.
    struct NewerFileError
    {
        std::string name;
        std::int64_t schema = 0;
        bool operator==(const NewerFileError &) const = default;
    };

    // Creating the folder, encoding or writing failed; the previous file is intact.
    struct FileError
    {
        std::string message;
        bool operator==(const FileError &) const = default;
    };

    using WriteError = std::variant<NewerFileError, FileError>;
    using WriteResult = std::optional<WriteError>; // none on success

    // The error as one line for the log.
    static std::string describe(const WriteError &error);

    std::filesystem::path directory;

    // The container of the group named by the program's build information, or none (the helper).
    static std::optional<SharedFiles> current(const std::optional<std::string> &groupInfoValue,
                                              const AppGroup::Environment &env = AppGroup::processEnvironment());

    std::optional<WidgetSummary> readSummary() const { return readRecord<WidgetSummary>(summaryName); }
    std::optional<DiskActivity> readActivity() const { return readRecord<DiskActivity>(activityName); }
    std::optional<UsageHistory> readHistory() const { return readRecord<UsageHistory>(historyName); }
    std::optional<MonitorState> readMonitorState() const { return readRecord<MonitorState>(monitorName); }
    std::optional<DailyActivity> readDailyActivity() const { return readRecord<DailyActivity>(dailyActivityName); }
    std::optional<HourlyActivity> readHourlyActivity() const { return readRecord<HourlyActivity>(hourlyActivityName); }
    std::optional<AppActivity> readAppActivity() const { return readRecord<AppActivity>(appActivityName); }

    WriteResult write(const WidgetSummary &summary) const { return writePlain(summaryName, toJson(summary)); }
    WriteResult write(const DiskActivity &activity) const { return writePlain(activityName, toJson(activity)); }
    // The points never go into the file.
    WriteResult write(const UsageHistory &history) const
    {
        return writePlain(historyName, toJson(history.withoutPoints()));
    }
    WriteResult write(const MonitorState &state) const { return writePlain(monitorName, toJson(state)); }
    WriteResult write(const DailyActivity &a) const { return writeGuarded(dailyActivityName, toJson(a)); }
    WriteResult write(const HourlyActivity &a) const { return writeGuarded(hourlyActivityName, toJson(a)); }
    WriteResult write(const AppActivity &a) const { return writeGuarded(appActivityName, toJson(a)); }

    std::optional<std::chrono::system_clock::time_point> summaryModifiedAt() const;

    // Creates the container (0700) when it is missing; why it could not, or none.
    std::optional<std::string> createDirectory() const;

    // A record of the current schema, or none. A file that exists but is damaged (not JSON, no
    // schema, or a current-schema record that does not decode) is moved aside as "<name>.damaged"
    // and logged once, so the caller starts fresh without losing the evidence. A file of another
    // schema is left alone: it may belong to a newer build.
    template<typename T> std::optional<T> readRecord(std::string_view name) const
    {
        auto loaded = loadCurrentSchema(name);
        if (!loaded)
            return std::nullopt;
        try {
            return json::decode<T>(loaded->value);
        } catch (const json::DecodeError &e) {
            moveAside(name, *loaded, e.what());
            return std::nullopt;
        }
    }

    WriteResult writePlain(std::string_view name, const nlohmann::ordered_json &record) const;
    WriteResult writeGuarded(std::string_view name, const nlohmann::ordered_json &record) const;

private:
    struct Loaded
    {
        json::Json value;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::shared_ptr<const void> held; // the file kept open, so its inode is not reused meanwhile
    };

    std::optional<Loaded> loadCurrentSchema(std::string_view name) const;
    void moveAside(std::string_view name, const Loaded &loaded, std::string_view reason) const;
};

} // namespace sorvik
