#pragma once
// Where display texts take their locale, time zone and present moment from. Empty fields mean the
// process's own (ICU's default locale from the environment, the system's zone, the system clock), so
// tests and previews can pin all three.

#include "shared/core/Clock.h"

#include <optional>
#include <string>

namespace sorvik {

struct FormatContext
{
    std::string locale; // ICU locale id such as "en_US" or "de_DE"
    std::string timeZone; // IANA zone id such as "Europe/Berlin"
    std::optional<SystemTime> now; // the present; absent means the system clock

    SystemTime currentTime() const { return now ? *now : std::chrono::system_clock::now(); }
};

} // namespace sorvik
