/*
 * Stores one JSON value in a file and falls back on the copy before it when the file turns out
 * damaged. read, update and write take the lock on a .lock file, then hand over to readLocked and
 * writeLocked, which rely on it being held. Loading yields an Outcome, and that decides whether a
 * file is used, moved aside to .damaged or left alone. A write first keeps the good file as
 * .previous, then puts the new one in place through replace.
 */
#include "engine/core/StateFile.h"

#include "engine/core/JsonText.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvik::engine {
namespace fs = std::filesystem;

namespace {

bool writeAll(int fd, std::string_view text)
{
    for (std::size_t written = 0; written < text.size();) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

bool copyFile(const fs::path &from, int to)
{
    const int fd = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[65536];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n >= 0 && writeAll(to, std::string_view(buffer, static_cast<std::size_t>(std::max<ssize_t>(n, 0))));
        if (n <= 0 || !ok)
            break;
    }
    ::close(fd);
    return ok;
}

} // namespace

// Holds the file's lock for its lifetime. Without a lock file (a data folder we cannot write) reads
// still go ahead, and writes then fail on their own.
class StateFile::Lock
{
public:
    Lock(const fs::path &path, mode_t mode)
    {
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        // The lock sits on a file of its own because replace() renames a new file over the state
        // file: a lock on that one would stay with the old file, and the next process would lock
        // the new one.
        m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, mode);
        while (m_fd >= 0 && ::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) { }
    }
    ~Lock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Lock(const Lock &) = delete;
    Lock &operator=(const Lock &) = delete;

private:
    int m_fd = -1;
};

StateFile::Format StateFile::json(std::function<bool(const Json &)> check)
{
    return { [check = std::move(check)](std::string_view text) {
                Json value = parseJsonText(text);
                return value.is_discarded() || !check(value) ? Json(Json::value_t::discarded) : value;
            },
             [](const Json &value) {
                 // Invalid UTF-8 in a string is written as U+FFFD; the default handler would
                 // throw.
                 return value.dump(-1, ' ', false, Json::error_handler_t::replace);
             } };
}

StateFile::Format StateFile::jsonList(std::function<bool(const Json &element)> check)
{
    Format format = json([check](const Json &j) { return j.is_array() && std::all_of(j.begin(), j.end(), check); });
    format.check = [check](std::FILE *file) {
        bool good = true;
        // Each element is checked as soon as it is read and then dropped.
        const Json::parser_callback_t each = [&](int depth, Json::parse_event_t event, Json &parsed) {
            if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
                depth >= kMaxJsonDepth)
                good = false;
            // Must come before the check below, which assigns good: without it a later good
            // element would hide an earlier bad one.
            if (!good)
                return false;
            const bool ended = event == Json::parse_event_t::value || event == Json::parse_event_t::object_end ||
                event == Json::parse_event_t::array_end;
            // Returning false drops the element, so the list never builds up in memory. In
            // [{"a":1},2] the inner 1 is at depth 2 and kept for its object; the object and the 2
            // are at depth 1, checked and dropped.
            if (ended && depth == 1) {
                good = check(parsed);
                return false;
            }
            return true;
        };
        const Json rest = Json::parse(file, each, false);
        // A syntax error leaves a discarded value, which is no array. With its elements dropped, a
        // good list ends empty.
        return good && rest.is_array() && rest.empty();
    };
    return format;
}

StateFile::StateFile(fs::path file, std::string what, Format format, mode_t mode, std::uint64_t maxBytes)
    : m_file(std::move(file))
    , m_what(std::move(what))
    , m_format(std::move(format))
    , m_mode(mode)
    , m_maxBytes(maxBytes)
{ }

fs::path StateFile::beside(const char *suffix) const
{
    // "list.json" gives "list.json.lock" in the same folder, which keeps the renames within one
    // file system.
    return m_file.string() + suffix;
}

// Never follow a link nor wait on a pipe: a state file is a regular file of ours or it is damaged.
// The descriptor, or -1 with the outcome that says why.
int StateFile::openRegular(const fs::path &file, Outcome &outcome) const
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        outcome = errno == ENOENT ? Outcome::Missing : errno == ELOOP ? Outcome::Damaged : Outcome::Unreadable;
        return -1;
    }
    struct stat st
    {
    };
    outcome = Outcome::Decoded;
    // O_NONBLOCK lets the open of a pipe return at once; the type test here then turns it away
    // before a byte is read.
    if (::fstat(fd, &st) != 0)
        outcome = Outcome::Unreadable;
    else if (!S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) > m_maxBytes)
        outcome = Outcome::Damaged;
    if (outcome == Outcome::Decoded)
        return fd;
    ::close(fd);
    return -1;
}

StateFile::Outcome StateFile::check(const fs::path &file) const
{
    Outcome outcome = Outcome::Decoded;
    const int fd = openRegular(file, outcome);
    if (fd < 0)
        return outcome;
    std::FILE *stream = ::fdopen(fd, "r");
    if (!stream) {
        ::close(fd);
        return Outcome::Unreadable;
    }
    const bool good = m_format.check(stream);
    const bool readError = std::ferror(stream) != 0;
    std::fclose(stream);
    // A read error comes first: the parser sees it as text cut short, and calling that damage
    // would make writeLocked move a file aside that may be whole.
    return readError ? Outcome::Unreadable : good ? Outcome::Decoded : Outcome::Damaged;
}

StateFile::Outcome StateFile::load(const fs::path &file, Json &value, std::string *text) const
{
    Outcome outcome = Outcome::Decoded;
    const int fd = openRegular(file, outcome);
    if (fd < 0)
        return outcome;
    std::string bytes;
    {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                outcome = Outcome::Unreadable;
                break;
            }
            if (n == 0)
                break;
            bytes.append(buffer, static_cast<std::size_t>(n));
            if (bytes.size() > m_maxBytes) {
                outcome = Outcome::Damaged;
                break;
            }
        }
    }
    ::close(fd);
    if (outcome != Outcome::Decoded)
        return outcome;
    value = m_format.decode(bytes);
    if (value.is_discarded())
        return Outcome::Damaged;
    if (text)
        *text = std::move(bytes);
    return Outcome::Decoded;
}

StateFile::Contents StateFile::read() const
{
    // Reading takes the lock too, since it may rename the damaged file and put the previous copy
    // in its place.
    const Lock lock(beside(".lock"), m_mode);
    return readLocked();
}

StateFile::Contents StateFile::readLocked() const
{
    Contents contents;
    const fs::path damaged = beside(".damaged");
    const std::string aside = damaged.filename().string();
    switch (load(m_file, contents.value, nullptr)) {
    case Outcome::Decoded:
        contents.state = State::Good;
        return contents;
    // The file stays where it is: its bytes may be good, so neither .damaged nor .previous comes
    // into play.
    case Outcome::Unreadable:
        contents.value = Json();
        contents.state = State::Lost;
        contents.warning = m_what + " couldn't be read (" + std::strerror(errno) + ").";
        return contents;
    case Outcome::Damaged:
        ::rename(m_file.c_str(), damaged.c_str());
        break;
    case Outcome::Missing: {
        struct stat st
        {
        };
        // A missing file with a .damaged beside it was set aside earlier, so the previous copy is
        // tried; without one the default Contents are returned.
        if (::lstat(damaged.c_str(), &st) != 0)
            return {}; // never written
        break;
    }
    }
    // Set aside now or earlier and not written since: the previous good copy stands in for it.
    std::string text;
    if (load(beside(".previous"), contents.value, &text) == Outcome::Decoded) {
        contents.state = State::Recovered;
        contents.warning =
            m_what + " was damaged; it was set aside as " + aside + " and the copy saved before it is used.";
        // The result can be ignored: the value is already in hand, and if this fails the next read
        // finds .damaged and comes this way again.
        replace(m_file, text);
        return contents;
    }
    contents.value = Json();
    contents.state = State::Lost;
    contents.warning = m_what + " was damaged and set aside as " + aside + "; no earlier copy is left.";
    return contents;
}

// Reads, changes and writes under one lock, so no other holder's change slips in between. change
// must not call read, write or update on the same file: that would open the lock file anew, and
// flock would wait for a lock this call itself holds. When change returns nothing, nothing is
// written and the result is true.
bool StateFile::update(const std::function<std::optional<Json>(const Contents &)> &change, std::string *error) const
{
    const Lock lock(beside(".lock"), m_mode);
    const auto next = change(readLocked());
    return !next || writeLocked([&](int fd) { return writeAll(fd, m_format.encode(*next)); }, error);
}

bool StateFile::write(const Json &value, std::string *error) const
{
    const Lock lock(beside(".lock"), m_mode);
    return writeLocked([&](int fd) { return writeAll(fd, m_format.encode(value)); }, error);
}

bool StateFile::write(const JsonWriter::Part &value, std::string *error) const
{
    const Lock lock(beside(".lock"), m_mode);
    return writeLocked(
        [&](int fd) {
            bool ok = true;
            // The sink cannot report failure to the writer, so ok remembers the first one and
            // later text is skipped. flush() must come before ok is returned, as it may still
            // write.
            JsonWriter writer([&](std::string_view text) { ok = ok && writeAll(fd, text); });
            value(writer);
            writer.flush();
            return ok;
        },
        error);
}

bool StateFile::writeLocked(const Fill &fill, std::string *error) const
{
    Json current;
    std::string currentText;
    const fs::path previous = beside(".previous");
    // A long list is told good without being held: element by element, and copied from the file.
    const bool large = static_cast<bool>(m_format.check);
    switch (large ? check(m_file) : load(m_file, current, &currentText)) {
    case Outcome::Decoded: {
        // The file being replaced is the good copy to fall back on. A second name for it costs nothing;
        // where the file system has no hard links, its bytes are copied.
        const fs::path link = beside(".previous-new");
        ::unlink(link.c_str());
        // link(2) does not replace an existing name, hence the detour through .previous-new and
        // rename. The new state arrives as another file, so the old bytes stay intact under
        // .previous.
        if (::link(m_file.c_str(), link.c_str()) != 0 || ::rename(link.c_str(), previous.c_str()) != 0) {
            ::unlink(link.c_str());
            // check() hands back no text, so currentText is empty for a large list and the bytes
            // must come from the file.
            if (large)
                replace(previous, [&](int fd) { return copyFile(m_file, fd); });
            else
                replace(previous, currentText);
        }
        break;
    }
    case Outcome::Damaged:
        ::rename(m_file.c_str(), beside(".damaged").c_str());
        break;
    default:
        break;
    }
    if (replace(m_file, fill))
        return true;
    if (error)
        *error = m_what + " couldn't be saved (" + std::strerror(errno) + ").";
    return false;
}

bool StateFile::replace(const fs::path &target, std::string_view text) const
{
    return replace(target, [&](int fd) { return writeAll(fd, text); });
}

// Writes target through a temporary file of its own name in the same folder and rename(2).
bool StateFile::replace(const fs::path &target, const Fill &fill) const
{
    // Process id and counter keep writers in different processes and threads apart; the time keeps
    // clear of a file left by an earlier process with the same id.
    static std::atomic<std::uint64_t> counter { 0 };
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    const fs::path temp = target.parent_path() /
        ("." + target.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) +
         "-" + std::to_string(stamp));
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, m_mode);
    if (fd < 0)
        return false;
    bool ok = false;
    try {
        ok = fill(fd);
    } catch (...) {
        ::close(fd);
        ::unlink(temp.c_str());
        throw;
    }
    // The mode exactly as asked (the umask may only have narrowed it), and every byte on disk before
    // the file takes the place of the old one.
    ok = ok && ::fchmod(fd, m_mode) == 0 && ::fsync(fd) == 0;
    const int saved = errno;
    // close() stands first so that it runs even when ok is already false.
    ok = ::close(fd) == 0 && ok;
    // Readers find either the old file or the whole new one. On failure the target is untouched
    // and the temporary file is removed.
    if (ok && ::rename(temp.c_str(), target.c_str()) == 0)
        return true;
    ::unlink(temp.c_str());
    errno = saved ? saved : errno;
    return false;
}

} // namespace sorvik::engine
