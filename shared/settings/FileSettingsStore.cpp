/*
 * Keeps one domain's preferences as a JSON object on disk with a typed copy in memory. Reads are
 * answered from the copy; set() goes back to the file under two locks, m_mutex for the threads
 * using this object and then the lock file for other stores on the same domain, and refreshes the
 * copy from what it found or wrote. Loading runs from readDocument through valuesOf and fromJson,
 * saving through toJson and writeAtomically. The lock file must be held from the re-read to the
 * replace.
 */
#include "shared/settings/FileSettingsStore.h"

#include "shared/core/JsonText.h"
#include "shared/core/Log.h"
#include "shared/core/WholeFile.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvik {
namespace {

using Json = nlohmann::json;

const Log &settingsLog()
{
    // Created on first use, which the language makes safe when several threads arrive together.
    static const Log instance("com.qetra.DiskSorvik", "settings");
    return instance;
}

constexpr char kDataTag[] = "data";
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Packs three bytes into 24 bits and emits them as four 6-bit letters, with '=' for each missing
// byte. The single byte 0x4D gives the chunk 0x4D0000, whose top two groups are 19 and 16, so the
// text is "TQ==".
std::string encodeBase64(const std::vector<std::uint8_t> &bytes)
{
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::uint32_t chunk = (bytes[i] << 16) | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) |
            (i + 2 < bytes.size() ? bytes[i + 2] : 0);
        out += kBase64[(chunk >> 18) & 63];
        out += kBase64[(chunk >> 12) & 63];
        out += i + 1 < bytes.size() ? kBase64[(chunk >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kBase64[chunk & 63] : '=';
    }
    return out;
}

// Collects 6 bits per letter and emits a byte as soon as 8 are waiting. For "TQ==", 19 and 16 make
// 12 bits with the value 1232; shifting out the 4 spare bits leaves 77, which is 0x4D. Leftover
// bits are dropped.
std::optional<std::vector<std::uint8_t>> decodeBase64(std::string_view text)
{
    std::vector<std::uint8_t> out;
    std::uint32_t chunk = 0;
    int bits = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Padding may only end the text: anything other than '=' after the first '=' rejects the
        // whole value.
        if (text[i] == '=') {
            if (text.find_first_not_of('=', i) != std::string_view::npos)
                return std::nullopt;
            break;
        }
        const char *at = std::strchr(kBase64, text[i]);
        // strchr also finds the alphabet's terminating zero, so a NUL in the text has to be turned
        // away separately.
        if (!at || text[i] == '\0')
            return std::nullopt;
        // Old bits fall off the top of the unsigned chunk harmlessly, since fewer than 14 bits are
        // ever waiting.
        chunk = (chunk << 6) | static_cast<std::uint32_t>(at - kBase64);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>((chunk >> bits) & 0xFF));
        }
    }
    return out;
}

// Nothing is returned for null, arrays and objects other than a lone "data" text that decodes, so
// the caller can skip an entry without failing the whole file.
std::optional<PropertyValue> fromJson(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::string:
        return PropertyValue(value.get<std::string>());
    case Json::value_t::boolean:
        return PropertyValue(value.get<bool>());
    case Json::value_t::number_integer:
        return PropertyValue(value.get<std::int64_t>());
    case Json::value_t::number_unsigned:
        // The parser reports non-negative integers as unsigned, so an ordinary 5 arrives here and
        // becomes a signed 64-bit value. Above INT64_MAX it would not fit, and it is kept as a
        // double, possibly rounded.
        if (value.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX))
            return PropertyValue(static_cast<std::int64_t>(value.get<std::uint64_t>()));
        return PropertyValue(value.get<double>());
    case Json::value_t::number_float:
        return PropertyValue(value.get<double>());
    case Json::value_t::object:
        if (value.size() == 1 && value.contains(kDataTag) && value[kDataTag].is_string()) {
            if (auto bytes = decodeBase64(value[kDataTag].get<std::string>()))
                return PropertyValue(PropertyData { std::move(*bytes) });
        }
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

Json toJson(const PropertyValue &value)
{
    return std::visit(
        [](const auto &v) -> Json {
            using T = std::decay_t<decltype(v)>;
            // JSON has no type for raw bytes, so they are wrapped in the object that fromJson
            // recognises; the other types convert directly.
            if constexpr (std::is_same_v<T, PropertyData>)
                return Json { { kDataTag, encodeBase64(v.bytes) } };
            else
                return Json(v);
        },
        value);
}

// Holds an exclusive flock on the domain's lock file for its lifetime, when it could be taken.
class DomainLock
{
public:
    // The lock sits on a file of its own because the preferences file is replaced by rename: a
    // lock on that would stay with the old file while a newcomer locked the new one.
    explicit DomainLock(const std::filesystem::path &lockFile)
        : m_fd(::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600))
    {
        int result = -1;
        // Waits until the lock is free, starting over when a signal interrupts the wait. If the
        // open failed, the loop is skipped and result stays -1, so held() is false.
        while (m_fd >= 0 && (result = ::flock(m_fd, LOCK_EX)) != 0 && errno == EINTR) { }
        m_held = result == 0;
        if (!m_held)
            settingsLog().error("Cannot lock the preferences " + Log::redact({ lockFile }) + ": " +
                                std::strerror(errno));
    }
    bool held() const { return m_held; }
    ~DomainLock()
    {
        // Closing the descriptor releases the flock, as no duplicate of it is made here.
        if (m_fd >= 0)
            ::close(m_fd);
    }
    DomainLock(const DomainLock &) = delete;
    DomainLock &operator=(const DomainLock &) = delete;

private:
    int m_fd;
    bool m_held = false;
};

// The states decide what a writer may do: Missing and Damaged lead to an empty domain, while
// Unreadable forbids replacing the file.
enum class FileState { Missing, Read, Damaged, Unreadable };

// Preferences are a few short values; a file this large is no file of ours.
constexpr std::uint64_t kMaxFileBytes = std::uint64_t(16) << 20;

// Read as the engine reads its state files: a regular file, never a link, a pipe or a device, within a
// size, its nesting bounded (a value nested deeply enough would overflow the stack when copied or written).
FileState readDocument(const std::filesystem::path &file, Json &document)
{
    // Set first so that every early return leaves an empty object, which callers can pass to
    // valuesOf or add keys to.
    document = Json::object();
    WholeFile::Failure failure = WholeFile::Failure::missing;
    const auto read = WholeFile::read(file, { .maxBytes = kMaxFileBytes }, &failure);
    if (!read) {
        switch (failure) {
        case WholeFile::Failure::missing:
            return FileState::Missing;
        case WholeFile::Failure::notRegular:
        case WholeFile::Failure::tooLarge:
            return FileState::Damaged;
        case WholeFile::Failure::unreadable:
            break;
        }
        return FileState::Unreadable;
    }
    Json parsed = parseJsonText(read->bytes);
    if (parsed.is_discarded() || !parsed.is_object())
        return FileState::Damaged;
    document = std::move(parsed);
    return FileState::Read;
}

// Reads the file; a damaged one is moved aside so the next write starts from an empty domain.
// Call with the domain lock held.
FileState loadLocked(const std::filesystem::path &file, Json &document)
{
    const FileState state = readDocument(file, document);
    switch (state) {
    case FileState::Damaged: {
        std::filesystem::path aside = file;
        aside += ".damaged";
        std::error_code error;
        std::filesystem::rename(file, aside, error);
        settingsLog().error("The preferences file " + Log::redact({ file.string() }) +
                            " is damaged (not JSON, not a regular file, or too large); moved aside to " +
                            Log::redact({ aside.string() }) + " and starting empty");
        break;
    }
    case FileState::Unreadable:
        settingsLog().error("Cannot read the preferences file " + Log::redact({ file.string() }));
        break;
    case FileState::Missing:
    case FileState::Read:
        break;
    }
    return state;
}

// Writes a temporary file beside the target and renames it over it, so a reader opens either the
// old contents or the new, never a half-written file. On failure the target is untouched and the
// temporary file is removed.
bool writeAtomically(const std::filesystem::path &file, const std::string &contents)
{
    // The same directory means the same file system, which rename needs; mkostemp fills in the
    // name that is later renamed or unlinked.
    std::string pattern = file.string() + ".XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = ::fchmod(fd, 0600) == 0;
    for (std::size_t written = 0; ok && written < contents.size();) {
        const ssize_t n = ::write(fd, contents.data() + written, contents.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        // A write may take only part of the data, so the loop continues from there; a result of
        // zero counts as failure and cannot loop forever.
        ok = n > 0;
        written += ok ? static_cast<std::size_t>(n) : 0;
    }
    // The data is flushed before the rename, so that a crash does not leave the real name pointing
    // at contents that never reached the disk.
    ok = ok && ::fsync(fd) == 0;
    // close comes first in the expression so that it also runs after an earlier failure.
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(pattern.c_str(), file.c_str()) == 0;
    if (!ok)
        ::unlink(pattern.c_str());
    return ok;
}

// Entries that fromJson cannot type are missing from the copy but remain in the document, so set()
// writes them back unchanged.
PropertyDictionary valuesOf(const Json &document)
{
    PropertyDictionary values;
    for (const auto &[key, raw] : document.items()) {
        if (auto value = fromJson(raw))
            values.emplace(key, std::move(*value));
    }
    return values;
}

} // namespace

FileSettingsStore::FileSettingsStore(std::filesystem::path directory, std::string domain)
    : m_directory(std::move(directory))
    , m_file(m_directory / (domain + ".json"))
    , m_lockFile(m_directory / (domain + ".lock"))
{
    synchronize();
}

std::optional<std::filesystem::path> FileSettingsStore::defaultDirectory(const Environment &environment)
{
    std::filesystem::path base;
    // A relative XDG_CONFIG_HOME is passed over in favour of HOME: with HOME=/home/u the result is
    // /home/u/.config/com.qetra.DiskSorvik.
    if (const auto config = environmentValue(environment, "XDG_CONFIG_HOME"); config && config->front() == '/')
        base = *config;
    else if (const auto home = environmentValue(environment, "HOME"); home && home->front() == '/')
        base = std::filesystem::path(*home) / ".config";
    else
        return std::nullopt;
    return base / "com.qetra.DiskSorvik";
}

std::optional<PropertyValue> FileSettingsStore::value(std::string_view key) const
{
    std::lock_guard lock(m_mutex);
    auto found = m_values.find(key);
    return found == m_values.end() ? std::nullopt : std::optional<PropertyValue>(found->second);
}

bool FileSettingsStore::set(std::string_view key, std::optional<PropertyValue> value)
{
    std::lock_guard lock(m_mutex);
    std::error_code error;
    std::filesystem::create_directories(m_directory, error);
    ::chmod(m_directory.c_str(), 0700);

    DomainLock domainLock(m_lockFile);
    // Unlocked, another process's change made between our read and our replace would be lost.
    if (!domainLock.held())
        return false;
    Json stored;
    // A file we cannot read may still hold every other preference: never replace it blind.
    if (loadLocked(m_file, stored) == FileState::Unreadable)
        return false;
    // The unchanged document is kept so that a failed write can still refresh the copy with what
    // the file really holds.
    Json document = stored;
    if (value)
        document[std::string(key)] = toJson(*value);
    else
        document.erase(std::string(key));
    std::string contents;
    try {
        contents = document.dump(2);
    } catch (const Json::exception &e) {
        // Text that is not UTF-8 has no JSON form; the file keeps what it had.
        settingsLog().error(std::string("Cannot store a preference: ") + e.what());
        m_values = valuesOf(stored);
        return false;
    }
    if (!writeAtomically(m_file, contents)) {
        settingsLog().error("Cannot write the preferences file " + Log::redact({ m_file.string() }) + ": " +
                            std::strerror(errno));
        m_values = valuesOf(stored);
        return false;
    }
    m_values = valuesOf(document);
    return true;
}

// The first read takes no file lock, because writers replace the file whole. A missing or
// unreadable file leaves the copy empty.
void FileSettingsStore::synchronize()
{
    std::lock_guard lock(m_mutex);
    Json document;
    if (readDocument(m_file, document) == FileState::Damaged && std::filesystem::exists(m_directory)) {
        // Re-check under the lock: another process may have just replaced the file. Without the lock
        // the file stays where it is; it reads as empty meanwhile.
        if (DomainLock domainLock(m_lockFile); domainLock.held())
            loadLocked(m_file, document);
    }
    m_values = valuesOf(document);
}

} // namespace sorvik
