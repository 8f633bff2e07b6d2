#pragma once
// How today's written bytes compare with a usual day: the median of up to 30 earlier recorded days.

#include "shared/core/Clock.h"
#include "shared/text/FormatContext.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sorvik {

struct UsualDay
{
    static constexpr std::size_t minimumDays = 7;
    static constexpr std::size_t maximumDays = 30;

    enum class Kind { less, about, times, counting };

    // One recorded day: its "YYYY-MM-DD" key in local time and the bytes written on it.
    struct RecordedDay
    {
        std::string day;
        std::uint64_t written = 0;
    };

    Kind kind = Kind::counting;
    double ratio = 0; // times only, rounded to one decimal
    std::uint64_t median = 0; // less, about and times

    static UsualDay less(std::uint64_t median) { return { Kind::less, 0, median }; }
    static UsualDay about(std::uint64_t median) { return { Kind::about, 0, median }; }
    static UsualDay times(double ratio, std::uint64_t median) { return { Kind::times, ratio, median }; }
    static UsualDay counting() { return {}; }

    // Days keyed today or later are left out; fewer than seven earlier days give counting.
    static UsualDay compare(std::uint64_t today, const std::vector<RecordedDay> &days, SystemTime now,
                            const FormatContext &context = {});

    // Any list of day records with `day` and `written` fields.
    template<typename Days>
    static UsualDay compareDays(std::uint64_t today, const Days &days, SystemTime now,
                                const FormatContext &context = {})
    {
        std::vector<RecordedDay> recorded;
        for (const auto &d : days)
            recorded.push_back({ d.day, d.written });
        return compare(today, recorded, now, context);
    }

    // The day key of a date in the context's zone, as the daily record keys it (DailyActivity::key).
    static std::string dayKey(SystemTime date, const FormatContext &context = {});

    bool operator==(const UsualDay &) const = default;
};

} // namespace sorvik
