/*
 * Builds an engine error from errno, and words each kind of error as a sentence, filling in the
 * stored text or status where the sentence has room for it.
 */
#include "SorvikKit/channel/EngineError.h"

#include "SorvikKit/channel/WireLines.h"

#include <cstring>

namespace sorvik {

EngineError EngineError::fromErrno(int errnum)
{
    // The description is copied into a string at once, because a later strerror call may overwrite
    // its buffer.
    return systemError(errnum, std::strerror(errnum));
}

std::string EngineError::message() const
{
    switch (m_kind) {
    case Kind::LaunchFailed:
        return "The engine could not start: " + m_text;
    case Kind::Exited:
        // The status is a signal number or an exit code depending on this flag: status 9 reads
        // "signal 9" when set, "exit 9" when not.
        if (m_signaled)
            return "The engine was stopped by signal " + std::to_string(m_status) + ".";
        return "The engine stopped (exit " + std::to_string(m_status) + ").";
    case Kind::TimedOut:
        return "The engine did not answer " + m_text + " in time.";
    case Kind::UnsupportedSchema:
        return "The engine speaks version " + std::to_string(m_status) + "; this app expects " +
            std::to_string(kSchemaVersion) + ".";
    case Kind::NotRunning:
        return "The engine is not running.";
    case Kind::ProtocolError:
        return "The engine sent an answer this app cannot read.";
    case Kind::CancelIgnored:
        return "The engine did not stop " + m_text + " when asked.";
    case Kind::SystemError:
        return m_text;
    case Kind::DecodeFailed:
        return "The engine's answer could not be read.";
    }
    return m_text;
}

} // namespace sorvik
