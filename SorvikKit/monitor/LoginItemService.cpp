/*
 * Keeps the background monitor starting with the session through a desktop entry in the autostart
 * folder, and starts or stops the running process to match. The entry on disk is the only
 * registration record: status() reads it back, and registerItem() carries its off switches over
 * before replacing it. A running monitor is found through the lock in the shared container, and
 * its pid is checked against /proc before a signal is sent. Without a container no running monitor
 * can be found, so nothing is stopped and a start goes ahead unchecked. Operations return an empty
 * optional on success and the failure's text otherwise.
 */
#include "SorvikKit/monitor/LoginItemService.h"

#include "shared/core/WholeFile.h"
#include "shared/files/MonitorLock.h"
#include "shared/process/EngineLocation.h"

#include <QProcess>
#include <QString>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace sorvik {
namespace {

using Keys = std::map<std::string, std::string, std::less<>>;

// The keys of the [Desktop Entry] group; none when the file is not a desktop entry.
std::optional<Keys> readEntry(const std::filesystem::path &path)
{
    const auto file = WholeFile::read(path);
    if (!file)
        return std::nullopt;
    std::istringstream lines(file->bytes);
    // Stays unset until the main group's header is seen, so a file without that group gives
    // nullopt, while a group without keys gives an empty map.
    std::optional<Keys> keys;
    bool inMainGroup = false;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.starts_with('[')) {
            inMainGroup = line == "[Desktop Entry]";
            if (inMainGroup && !keys)
                keys.emplace();
            continue;
        }
        const auto equals = line.find('=');
        // Inside the main group the map is already set, which is what makes the dereference below
        // valid.
        if (!inMainGroup || line.starts_with('#') || equals == std::string::npos)
            continue;
        // Spaces around the equals sign are dropped: "Hidden = true" gives the key "Hidden" and
        // the value "true". Spaces at the end of a value stay, and a repeated key keeps its last
        // value.
        auto key = line.substr(0, equals);
        while (!key.empty() && key.back() == ' ')
            key.pop_back();
        const auto value = line.find_first_not_of(' ', equals + 1);
        (*keys)[key] = value == std::string::npos ? std::string() : line.substr(value);
    }
    return keys;
}

bool isTrue(const Keys &keys, std::string_view key)
{
    const auto found = keys.find(key);
    return found != keys.end() && found->second == "true";
}

// Not the opposite of isTrue: a missing key, or a value other than the two exact lowercase words,
// is neither true nor false.
bool isFalse(const Keys &keys, std::string_view key)
{
    const auto found = keys.find(key);
    return found != keys.end() && found->second == "false";
}

// A desktop entry's string value: backslashes doubled (no other character of a path needs escaping).
std::string escaped(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        if (c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

// The program as the one argument of Exec: quoted when it holds a reserved character, with the
// characters that are special inside quotes escaped, and field codes' percent signs doubled.
std::string execArgument(std::string_view path)
{
    static constexpr std::string_view reserved = " \t\"'\\><~|&;$*?#()`";
    std::string argument;
    for (const char c : path) {
        // This backslash belongs to the quoting inside Exec; escaped() doubles it afterwards for
        // the string value around it. So /opt/a$b becomes "/opt/a\$b" in quotes, and is written to
        // the file as "/opt/a\\$b".
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            argument += '\\';
        if (c == '%')
            argument += '%';
        argument += c;
    }
    // The four characters escaped above are also in the reserved set, so an escaped character
    // always ends up inside quotes. A percent sign is not: /opt/50% becomes /opt/50%% without
    // quotes.
    if (path.find_first_of(reserved) != std::string_view::npos)
        argument = '"' + argument + '"';
    return escaped(argument);
}

// A string value as it reads: the escapes \s, \n, \t, \r and \\ resolved.
std::string unescaped(std::string_view value)
{
    static const std::map<char, char> escapes {
        { 's', ' ' }, { 'n', '\n' }, { 't', '\t' }, { 'r', '\r' }, { '\\', '\\' }
    };
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash at the very end, or before a character without an escape, finds no entry and
        // is kept as it stands.
        const auto escape = i + 1 < value.size() && value[i] == '\\' ? escapes.find(value[i + 1]) : escapes.end();
        if (escape == escapes.end()) {
            out += value[i];
            continue;
        }
        out += escape->second;
        // Skips the escape's second character, so in a doubled backslash followed by n the n stays
        // a letter instead of becoming a line feed.
        ++i;
    }
    return out;
}

bool hasControlCharacters(std::string_view text)
{
    for (const char c : text) {
        // The cast matters where char is signed: the bytes of a UTF-8 letter would be negative
        // there and would count as control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return true;
    }
    return false;
}

std::string errnoText(const std::filesystem::path &path, int error)
{
    return path.string() + ": " + std::strerror(error);
}

// Writes a temporary file and renames it over the target, so a reader sees either the old entry or
// the whole new one. Returns nullopt on success.
std::optional<std::string> writeFileAtomically(const std::filesystem::path &path, const std::string &text)
{
    // In the target's own folder, since rename cannot move a file across file systems. mkostemp
    // replaces the six X characters in this buffer, so the string then holds the real name.
    std::string temporary = (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return errnoText(path.parent_path(), errno);
    // mkostemp creates the file readable by its owner only, hence the mode change. The sync comes
    // before the rename so that the final name does not reach the disk ahead of its contents.
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
        ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
    // Saved now because close() may change errno.
    const int error = errno;
    if (::close(fd) != 0 || !written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        // With the contents written, the error comes from close or rename and is still in errno;
        // it is read before unlink can overwrite it.
        const int failure = written ? errno : error;
        ::unlink(temporary.c_str());
        return errnoText(path, failure);
    }
    return std::nullopt;
}

// Seconds since 1970 in the shortest digits that read back as the same double, never in exponent
// form, with ".0" when whole.
std::string secondsText(const struct timespec &time)
{
    // A double near the present time resolves about a quarter of a microsecond, so finer digits of
    // the timestamp are lost. 1700000000 s and 500000000 ns give "1700000000.5"; without the
    // nanoseconds the text is "1700000000.0".
    const double seconds = static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed);
    std::string text(buffer, result.ptr);
    if (text.find('.') == std::string::npos)
        text += ".0";
    return text;
}

} // namespace

LoginItemService::LoginItemService(std::string monitor, std::optional<std::filesystem::path> autostartFolder,
                                   std::optional<SharedFiles> container)
    : m_monitor(std::move(monitor))
    , m_autostartFolder(std::move(autostartFolder))
    , m_container(std::move(container))
{ }

// A relative XDG_CONFIG_HOME is ignored in favour of HOME; when HOME is missing or relative too,
// there is no folder and the service reports itself unsupported.
std::optional<std::filesystem::path> LoginItemService::autostartFolderIn(const Environment &environment)
{
    if (auto config = environmentValue(environment, "XDG_CONFIG_HOME"); config && config->front() == '/')
        return std::filesystem::path(*config) / "autostart";
    const auto home = environmentValue(environment, "HOME");
    if (!home || home->front() != '/')
        return std::nullopt;
    return std::filesystem::path(*home) / ".config" / "autostart";
}

std::string LoginItemService::monitorBeside(const std::string &appProgram)
{
    return libexecProgramBeside(appProgram, kMonitorName);
}

std::optional<std::filesystem::path> LoginItemService::entryPath() const
{
    if (!m_autostartFolder)
        return std::nullopt;
    return *m_autostartFolder / kEntryName;
}

std::optional<std::string> LoginItemService::entryText(const std::string &monitor, bool hidden, bool autostartDisabled)
{
    // A line break in the path would end the Exec line and let the rest be read as further keys,
    // so such a path gives no entry at all.
    if (monitor.empty() || monitor.front() != '/' || hasControlCharacters(monitor))
        return std::nullopt;
    std::string text = "[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=Disk Sorvik Monitor\n"
                       "Comment=Watches disk space and disk activity in the background\n";
    text += "Exec=" + execArgument(monitor) + "\n";
    // TryExec holds the bare path with one layer of escaping, without Exec's quotes or doubled
    // percent signs. That lets status() recover the path with unescaped() alone.
    text += "TryExec=" + escaped(monitor) + "\n";
    text += "Icon=com.qetra.DiskSorvik\n"
            "Terminal=false\n"
            "NoDisplay=true\n";
    text += std::string("X-GNOME-Autostart-enabled=") + (autostartDisabled ? "false" : "true") + "\n";
    if (hidden)
        text += "Hidden=true\n";
    return text;
}

// The order of the checks decides the answer: an entry that is switched off reports
// requiresApproval even when its program is gone, and only an entry that is on has its program
// tested.
MonitorStatus LoginItemService::status() const
{
    const auto path = entryPath();
    if (!path)
        return MonitorStatus::unsupported;
    struct stat info = {};
    // lstat does not follow links, so a dangling symbolic link counts as an existing entry. Errors
    // other than a missing file fall through to the read below.
    if (::lstat(path->c_str(), &info) != 0 && errno == ENOENT)
        return MonitorStatus::notRegistered;
    const auto keys = readEntry(*path);
    if (!keys)
        return MonitorStatus::notFound;
    if (isTrue(*keys, "Hidden") || isFalse(*keys, "X-GNOME-Autostart-enabled"))
        return MonitorStatus::requiresApproval;
    const auto program = keys->find("TryExec");
    if (program == keys->end() || ::access(unescaped(program->second).c_str(), X_OK) != 0)
        return MonitorStatus::notFound;
    return MonitorStatus::enabled;
}

std::optional<std::string> LoginItemService::registerItem()
{
    const auto path = entryPath();
    if (!path)
        return std::string("The session's autostart folder is unknown: no home folder");
    // The user's own switch in the session's startup settings stays as they set it.
    const auto existing = readEntry(*path);
    // An entry that is absent or cannot be parsed leaves both switches unset, so the new one is
    // written as enabled.
    const bool hidden = existing && isTrue(*existing, "Hidden");
    const bool disabled = existing && isFalse(*existing, "X-GNOME-Autostart-enabled");
    const auto text = entryText(m_monitor, hidden, disabled);
    if (!text)
        return "The monitor's location cannot be written into an autostart entry: " + m_monitor;
    std::error_code error;
    std::filesystem::create_directories(*m_autostartFolder, error);
    if (error)
        return m_autostartFolder->string() + ": " + error.message();
    if (auto failure = writeFileAtomically(*path, *text))
        return failure;
    // The entry is refreshed even when the user has switched it off, but the monitor is not
    // started against that choice.
    if (hidden || disabled)
        return std::nullopt;
    return startMonitor();
}

std::optional<std::string> LoginItemService::startMonitor() const
{
    // Detached: the monitor outlives the app. A monitor that already runs keeps running; no second one
    // is started beside it (it would leave at once, or take over the lock while the first one stops).
    if (m_container) {
        const auto pid = MonitorLock::holder(*m_container);
        if (pid && isOurMonitor(*pid))
            return std::nullopt;
    }
    // The root as working folder keeps the long-lived process from holding the app's current
    // folder, and the file system it is on, in use.
    if (!QProcess::startDetached(QString::fromStdString(m_monitor), {}, QStringLiteral("/")))
        return "The monitor could not be started: " + m_monitor;
    return std::nullopt;
}

std::optional<std::string> LoginItemService::unregisterItem()
{
    const auto path = entryPath();
    if (!path)
        return std::string("The session's autostart folder is unknown: no home folder");
    std::optional<std::string> failure;
    // An entry that is already gone counts as removed. Another failure is kept until the end, so
    // the running monitor is stopped either way.
    if (::unlink(path->c_str()) != 0 && errno != ENOENT)
        failure = errnoText(*path, errno);
    stopRunningMonitor();
    return failure;
}

// Brings the entry and the process up to date after the program file was replaced. An outdated
// monitor is stopped first, because startMonitor() would otherwise find it under the same path and
// leave it running. One that already runs the current file is left alone.
std::optional<std::string> LoginItemService::renewItem()
{
    const auto pid = m_container ? MonitorLock::holder(*m_container) : std::nullopt;
    if (pid && !runsCurrentProgram(*pid))
        stopRunningMonitor();
    return registerItem();
}

// Asks the monitor to end and blocks the calling thread until the lock is free, for kStopWait at
// the longest. It sends no stronger signal after that, so callers cannot assume the monitor has
// gone.
void LoginItemService::stopRunningMonitor() const
{
    if (!m_container)
        return;
    const auto pid = MonitorLock::holder(*m_container);
    // The lock's pid is matched to our program before the signal, so a process running something
    // else is not terminated.
    if (!pid || !isOurMonitor(*pid) || ::kill(*pid, SIGTERM) != 0)
        return;
    // A monitor started right after this must not find the old one still holding the lock.
    const auto deadline = std::chrono::steady_clock::now() + kStopWait;
    while (MonitorLock::isHeld(*m_container) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// Compares by path, so a monitor still running a replaced file counts as ours;
// runsCurrentProgram() is the stricter test by file identity.
bool LoginItemService::isOurMonitor(pid_t pid) const
{
    std::error_code error;
    std::string running = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error).string();
    if (error)
        return false;
    // The program may have been replaced on disk by an update since it started.
    constexpr std::string_view deleted = " (deleted)";
    // Linux adds this suffix to the link's target once the file is unlinked: "/usr/libexec/m
    // (deleted)" is compared as "/usr/libexec/m".
    if (running.ends_with(deleted))
        running.resize(running.size() - deleted.size());
    // The /proc link has its symbolic links resolved, so ours are resolved as well; the weak form
    // also accepts a path whose last parts do not exist.
    const auto ours = std::filesystem::weakly_canonical(m_monitor, error);
    return !error && std::filesystem::path(running).lexically_normal() == ours.lexically_normal();
}

bool LoginItemService::runsCurrentProgram(pid_t pid) const
{
    struct stat running = {};
    struct stat onDisk = {};
    const std::string exe = "/proc/" + std::to_string(pid) + "/exe";
    // Following the /proc link reaches the file the process was started from, even after its name
    // was removed. A file renamed into place has another inode and so differs; one rewritten in
    // place keeps its inode and counts as current.
    return ::stat(exe.c_str(), &running) == 0 && ::stat(m_monitor.c_str(), &onDisk) == 0 &&
        running.st_dev == onDisk.st_dev && running.st_ino == onDisk.st_ino;
}

// The path and modification time together, so the stamp changes when the program moves or its file
// gets a new time. An empty path or a file that cannot be examined gives no stamp.
std::optional<std::string> LoginItemService::bundleStamp() const
{
    struct stat info = {};
    if (m_monitor.empty() || ::stat(m_monitor.c_str(), &info) != 0)
        return std::nullopt;
    return m_monitor + "|" + secondsText(info.st_mtim);
}

} // namespace sorvik
