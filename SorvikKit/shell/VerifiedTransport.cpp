/*
 * Puts a file check in front of the engine's start and turns a refusal, or a failure before the
 * check, into the message that the app is damaged. The inner transport calls verify() with the
 * open descriptor, and m_checked tells start() whether it got that far.
 */
#include "SorvikKit/shell/VerifiedTransport.h"

#include "SorvikKit/channel/SorvikKit.h"
#include "shared/core/Log.h"

namespace sorvik {

namespace {

const Log &log()
{
    static const Log log("com.qetra.DiskSorvik", "engine");
    return log;
}

} // namespace

VerifiedTransport::VerifiedTransport(std::string executable, ExecutableCheck::Rules rules,
                                     std::vector<std::string> arguments)
    : m_executable(std::move(executable))
    , m_rules(std::move(rules))
    , m_transport(m_executable, std::move(arguments), StdioTransport::Options { .verify = [this](int fd) {
                      return verify(fd);
                  } })
{ }

std::string VerifiedTransport::damagedMessage(std::string_view executable)
{
    // An empty path is not packaged and gets the download wording.
    const bool packaged = executable.starts_with("/usr/") && !executable.starts_with("/usr/local/");
    if (packaged)
        return "Disk Sorvik is damaged. Reinstall its package: sudo apt install --reinstall disk-sorvik";
    return "Disk Sorvik is damaged. Download it again from " + std::string(SorvikKit::kSiteHost) + ".";
}

std::optional<EngineError> VerifiedTransport::start(Handlers handlers)
{
    // Reset on each start, or an earlier run's check would hide that this one failed before
    // checking.
    m_checked = false;
    auto error = m_transport.start(std::move(handlers));
    if (error && !m_checked) {
        // Not even opened: a missing or unreadable engine is as damaged as a modified one.
        log().error("The engine at " + Log::redact(Private { m_executable }) + " cannot be opened: " + error->text());
        return EngineError::launchFailed(damagedMessage(m_executable));
    }
    // Once the check has run, its refusal or a later launch error is passed on unchanged.
    return error;
}

std::optional<EngineError> VerifiedTransport::verify(int fd)
{
    m_checked = true;
    const auto refused = ExecutableCheck::refusal(fd, m_executable, m_rules);
    if (!refused)
        return std::nullopt;
    log().error("The engine at " + Log::redact(Private { m_executable }) + " was refused: " + *refused);
    return EngineError::launchFailed(damagedMessage(m_executable));
}

} // namespace sorvik
