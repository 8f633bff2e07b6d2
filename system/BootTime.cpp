/*
 * Scans the kernel's stat file line by line for the boot time and turns its seconds since the
 * epoch into a time point.
 */
#include "system/BootTime.h"

#include "system/ProcDirectory.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string_view>

namespace sorvik {

std::optional<std::chrono::system_clock::time_point> BootTime::read(const std::filesystem::path &procRoot)
{
    const ProcDirectory proc(procRoot);
    const auto text = proc.readAll("stat");
    if (!text)
        return std::nullopt;
    constexpr std::string_view key = "btime ";
    std::size_t line = 0;
    while (line < text->size()) {
        // A last line without a newline ends at the end of the text, since min replaces npos.
        const std::size_t end = std::min(text->find('\n', line), text->size());
        const std::string_view row = std::string_view(*text).substr(line, end - line);
        if (row.starts_with(key)) {
            std::int64_t seconds = 0;
            const auto *first = row.data() + key.size();
            const auto *last = row.data() + row.size();
            const auto [next, error] = std::from_chars(first, last, seconds);
            // The number must fill the rest of the row and be positive. "btime 1700000000" passes;
            // a trailing blank or a zero gives none, and later rows are not tried.
            if (error != std::errc() || next != last || seconds <= 0)
                return std::nullopt;
            return std::chrono::system_clock::time_point(std::chrono::seconds(seconds));
        }
        line = end + 1;
    }
    return std::nullopt;
}

} // namespace sorvik
