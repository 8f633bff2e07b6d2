#pragma once
// A small file of the engine's own state (exclusions, duplicate sets, recent searches, history, ...),
// kept by one rule. It is written atomically, with the previous good copy kept beside it as
// "<name>.previous". Every read and every read-modify-write runs under the file's lock ("<name>.lock"),
// so two requests at once never lose each other's change. A file that exists but does not decode (and
// one that is not a regular file, or is larger than the cap) is moved aside as "<name>.damaged" and the
// previous good copy is used, with a warning; with no good copy left the contents are lost, which the
// caller can tell apart from a file that was never written, so a protection the file held fails closed.

#include "engine/core/Answer.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace sorvik::engine {

class StateFile
{
public:
    // Turns file text into its value, or a discarded value when the text does not hold one.
    using Decode = std::function<Json(std::string_view text)>;
    using Encode = std::function<std::string(const Json &value)>;

    // Whether a file's text holds a value, told without holding the value (a list of millions, say).
    using Check = std::function<bool(std::FILE *file)>;

    struct Format
    {
        Decode decode;
        Encode encode;
        Check check; // optional: what a write uses to tell whether the file it replaces was good
    };
    // JSON text (bounded nesting) whose value passes check.
    static Format json(std::function<bool(const Json &)> check);
    // A JSON array (bounded nesting) whose every element passes check; a write tells a good file from a
    // damaged one an element at a time.
    static Format jsonList(std::function<bool(const Json &element)> check);

    enum class State {
        Missing, // never written: start from nothing
        Good, // the file as written
        Recovered, // the file was damaged and set aside; the previous good copy is used
        Lost, // the file was damaged and no good copy is left
    };

    struct Contents
    {
        State state = State::Missing;
        Json value; // the decoded value when Good or Recovered, else null
        std::string warning; // for Recovered and Lost: what happened, in words for the answer

        bool usable() const { return state == State::Good || state == State::Recovered; }
    };

    static constexpr std::uint64_t kDefaultMaxBytes = std::uint64_t(64) << 20;

    // what names the contents in warnings ("The list of exclusions").
    StateFile(std::filesystem::path file, std::string what, Format format, mode_t mode = 0600,
              std::uint64_t maxBytes = kDefaultMaxBytes);

    Contents read() const;
    // Reads, lets change make the next value from the contents (none: leave the file as it is) and
    // writes it, all under the lock. False, with *error, when the new value could not be written.
    bool update(const std::function<std::optional<Json>(const Contents &)> &change, std::string *error = nullptr) const;
    // Replaces the contents, whatever they were.
    bool write(const Json &value, std::string *error = nullptr) const;
    // The same with the JSON value that `value` writes, never held whole (for a JSON format only).
    bool write(const JsonWriter::Part &value, std::string *error = nullptr) const;

    const std::filesystem::path &file() const { return m_file; }

private:
    class Lock;
    enum class Outcome { Missing, Decoded, Damaged, Unreadable };
    Outcome load(const std::filesystem::path &file, Json &value, std::string *text = nullptr) const;
    Outcome check(const std::filesystem::path &file) const;
    int openRegular(const std::filesystem::path &file, Outcome &outcome) const;
    Contents readLocked() const;
    using Fill = std::function<bool(int fd)>;
    bool writeLocked(const Fill &fill, std::string *error) const;
    bool replace(const std::filesystem::path &target, std::string_view text) const;
    bool replace(const std::filesystem::path &target, const Fill &fill) const;
    std::filesystem::path beside(const char *suffix) const;

    std::filesystem::path m_file;
    std::string m_what;
    Format m_format;
    mode_t m_mode;
    std::uint64_t m_maxBytes;
};

} // namespace sorvik::engine
