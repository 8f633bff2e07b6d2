#pragma once
// Failures of the engine channel, each with the sentence the user reads.

#include <string>

namespace sorvik {

class EngineError
{
public:
    enum class Kind {
        LaunchFailed, // text: why the engine could not start
        Exited, // status, signaled: the engine's output ended (also a clean exit)
        TimedOut, // text: the request's label
        UnsupportedSchema, // status: the version the final line carried
        NotRunning,
        ProtocolError, // text: what was wrong (an unreadable final line, an over-long line)
        CancelIgnored, // text: the label of a cancelled request the engine never ended
        SystemError, // status: errno (0 when none), text: its description (a failed write)
        DecodeFailed, // text: what the decoder could not read in an answer
    };

    static EngineError launchFailed(std::string description) { return { Kind::LaunchFailed, std::move(description) }; }
    static EngineError exited(int status, bool signaled) { return { Kind::Exited, {}, status, signaled }; }
    static EngineError timedOut(std::string command) { return { Kind::TimedOut, std::move(command) }; }
    static EngineError unsupportedSchema(int version) { return { Kind::UnsupportedSchema, {}, version }; }
    static EngineError notRunning() { return { Kind::NotRunning }; }
    static EngineError protocolError(std::string what) { return { Kind::ProtocolError, std::move(what) }; }
    static EngineError cancelIgnored(std::string command) { return { Kind::CancelIgnored, std::move(command) }; }
    static EngineError systemError(int errnum, std::string description)
    {
        return { Kind::SystemError, std::move(description), errnum };
    }
    static EngineError decodeFailed(std::string what) { return { Kind::DecodeFailed, std::move(what) }; }
    // An error from errno with the system's description.
    static EngineError fromErrno(int errnum);

    Kind kind() const { return m_kind; }
    const std::string &text() const { return m_text; }
    int status() const { return m_status; }
    bool signaled() const { return m_signaled; }

    // The complete sentence the user reads.
    std::string message() const;

    bool operator==(const EngineError &) const = default;

private:
    EngineError(Kind kind, std::string text = {}, int status = 0, bool signaled = false)
        : m_kind(kind)
        , m_text(std::move(text))
        , m_status(status)
        , m_signaled(signaled)
    { }

    Kind m_kind;
    std::string m_text;
    int m_status = 0;
    bool m_signaled = false;
};

} // namespace sorvik
