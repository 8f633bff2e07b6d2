/*
 * Turns a semicolon-separated text into a list of fault switches and answers lookups by name and
 * command, reading the text from the environment only when SORVIK_TEST_HOOKS is defined.
 */
#include "engine/core/TestFaults.h"

namespace sorvik::engine {

TestFaults TestFaults::fromEnvironment([[maybe_unused]] const std::map<std::string, std::string> &environment)
{
#ifdef SORVIK_TEST_HOOKS
    const auto it = environment.find("SORVIK_TEST_FAULTS");
    if (it != environment.end())
        return parse(it->second);
#endif
    return {};
}

TestFaults TestFaults::parse(std::string_view text)
{
    TestFaults faults;
    while (!text.empty()) {
        const auto end = text.find(';');
        std::string_view item = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (item.empty())
            continue;
        Entry entry;
        // The command is cut off before the value is split, so that it does not end up in the
        // value: delay=50@scan gives command scan, then value 50 and name delay.
        if (const auto at = item.find('@'); at != std::string_view::npos) {
            entry.command = std::string(item.substr(at + 1));
            item = item.substr(0, at);
        }
        if (const auto eq = item.find('='); eq != std::string_view::npos) {
            entry.value = std::string(item.substr(eq + 1));
            item = item.substr(0, eq);
        }
        entry.name = std::string(item);
        faults.m_entries.push_back(std::move(entry));
    }
    return faults;
}

std::optional<std::string> TestFaults::value(std::string_view name, std::string_view command) const
{
    // The first matching entry wins, so with delay=5;delay=9@scan the command scan gets 5.
    for (const auto &entry : m_entries) {
        if (entry.name == name && (entry.command.empty() || entry.command == command))
            return entry.value;
    }
    return std::nullopt;
}

} // namespace sorvik::engine
