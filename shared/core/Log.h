#pragma once
// The log facade every program uses: one logger per subsystem and category, lines to stderr with
// journald priority prefixes so systemd units pick up the level.

#include <functional>
#include <string>
#include <string_view>

namespace sorvik {

enum class LogLevel { Debug, Info, Error };

// Text that may identify the user (paths, names). Shown as "<private>" unless SORVIK_LOG_PRIVATE=1.
struct Private
{
    std::string text;
};

class Log
{
public:
    Log(std::string subsystem, std::string category);

    void debug(std::string_view message) const { write(LogLevel::Debug, message); }
    void info(std::string_view message) const { write(LogLevel::Info, message); }
    void error(std::string_view message) const { write(LogLevel::Error, message); }
    void write(LogLevel level, std::string_view message) const;

    // The text of a private value as it may appear in the log.
    static std::string redact(const Private &value);

    using Sink = std::function<void(LogLevel, std::string_view line)>;
    // Replaces where lines go (tests, Qt message routing); an empty sink restores stderr.
    static void setSink(Sink sink);

    const std::string &subsystem() const { return m_subsystem; }
    const std::string &category() const { return m_category; }

private:
    std::string m_subsystem;
    std::string m_category;
};

} // namespace sorvik
