/*
 * Builds one line per message and hands it to a process-wide sink, or to stderr while none is set.
 * One mutex covers both replacing the sink and using it, so lines leave one at a time.
 */
#include "shared/core/Log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace sorvik {
namespace {

// Built on first use, so a logger that is itself a static object can already write during
// start-up.
std::mutex &sinkMutex()
{
    static std::mutex mutex;
    return mutex;
}

Log::Sink &sink()
{
    static Log::Sink current;
    return current;
}

const char *priorityPrefix(LogLevel level)
{
    switch (level) {
    case LogLevel::Debug:
        return "<7>";
    case LogLevel::Info:
        return "<6>";
    case LogLevel::Error:
        return "<3>";
    }
    return "<6>";
}

} // namespace

Log::Log(std::string subsystem, std::string category)
    : m_subsystem(std::move(subsystem))
    , m_category(std::move(category))
{
}

void Log::write(LogLevel level, std::string_view message) const
{
    std::string line;
    line.reserve(m_subsystem.size() + m_category.size() + message.size() + 8);
    line.append(m_subsystem).append(" [").append(m_category).append("] ").append(message);

    std::lock_guard lock(sinkMutex());
    if (sink()) {
        // Runs with the mutex held, so a sink must not log or call setSink itself.
        sink()(level, line);
        return;
    }
    std::fprintf(stderr, "%s%s\n", priorityPrefix(level), line.c_str());
}

std::string Log::redact(const Private &value)
{
    // Read once, on the first call; a later change of the variable has no effect.
    static const bool showPrivate = [] {
        const char *flag = std::getenv("SORVIK_LOG_PRIVATE");
        return flag && std::strcmp(flag, "1") == 0;
    }();
    return showPrivate ? value.text : std::string("<private>");
}

void Log::setSink(Sink newSink)
{
    std::lock_guard lock(sinkMutex());
    sink() = std::move(newSink);
}

} // namespace sorvik
