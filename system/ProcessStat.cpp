/*
 * Takes a stat file's text apart into the short name, parent, start time and processor time. read
 * fetches the text and leaves the rest to parse, which can also be given text directly. A failed
 * read and malformed text both come back as no value.
 */
#include "system/ProcessStat.h"

#include "shared/text/WholeNumber.h"
#include "system/ProcDirectory.h"
#include "system/Utf8Text.h"

#include <algorithm>
#include <array>

namespace sorvik {

std::optional<ProcessStat> ProcessStat::parse(std::string_view text)
{
    const std::size_t open = text.find('(');
    // For "7 (a) b) S 1 ..." the last ')' gives the name "a) b".
    const std::size_t close = text.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
        return std::nullopt;
    // Index 0 is the first field after the name. Text with fewer than 20 such fields is refused.
    std::array<std::string_view, 20> fields; // state, ppid, ... starttime
    std::size_t count = 0;
    std::size_t at = close + 1;
    while (count < fields.size()) {
        const std::size_t start = text.find_first_not_of(' ', at);
        if (start == std::string_view::npos)
            return std::nullopt;
        const std::size_t end = std::min(text.find(' ', start), text.size());
        fields[count++] = text.substr(start, end - start);
        at = end;
    }
    const auto parent = wholeNumber<std::int32_t>(fields[1]);
    const auto startTime = wholeNumber<std::uint64_t>(fields[19]);
    if (!parent || !startTime)
        return std::nullopt;
    std::uint64_t cpuTicks = 0;
    // A tick count that does not parse adds 0, whereas a bad parent or start time rejects the
    // whole record, since those identify the process.
    for (std::size_t field = 11; field <= 14; ++field) // utime, stime, cutime, cstime
        cpuTicks += wholeNumber<std::uint64_t>(fields[field]).value_or(0);
    return ProcessStat { Utf8Text::repaired(text.substr(open + 1, close - open - 1)), *parent, *startTime, cpuTicks };
}

std::optional<ProcessStat> ProcessStat::read(const ProcDirectory &proc, std::int32_t pid)
{
    std::array<char, 2048> buffer;
    const auto text = proc.read(std::to_string(pid) + "/stat", buffer);
    return text ? parse(*text) : std::nullopt;
}

} // namespace sorvik
