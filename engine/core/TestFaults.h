#pragma once
// Fault switches for tests of the app's failure paths against the real engine. Read from
// SORVIK_TEST_FAULTS only in builds with SORVIK_TEST_HOOKS; elsewhere the list is always empty.
//
// The variable holds entries separated by ';', each `name[=value][@command]`; without @command an
// entry applies to every command:
//   delay=MS        wait MS milliseconds before answering (a cancel still ends the wait)
//   bad-line        write a line that is not JSON before the answer
//   schema=N        answer with schema_version N
//   crash=N         die by signal number N when the request arrives
//   ignore-cancel   read cancel lines and do nothing with them (no @command)

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik::engine {

class TestFaults
{
public:
    static TestFaults fromEnvironment(const std::map<std::string, std::string> &environment);
    static TestFaults parse(std::string_view text);

    // The value of the switch for command ("" for a switch without value); none when it is off.
    std::optional<std::string> value(std::string_view name, std::string_view command) const;
    bool has(std::string_view name, std::string_view command = {}) const { return value(name, command).has_value(); }
    bool empty() const { return m_entries.empty(); }

private:
    struct Entry
    {
        std::string name;
        std::string value;
        std::string command; // empty: every command
    };
    std::vector<Entry> m_entries;
};

} // namespace sorvik::engine
