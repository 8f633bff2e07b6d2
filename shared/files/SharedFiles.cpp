/*
 * Reads and writes JSON records in one directory, with the schema in each file deciding what may
 * happen to it. A read loads, parses and checks the schema; a damaged file is renamed aside, one
 * of another schema stays put. A write makes the directory, encodes the record and renames a
 * finished temporary file over the target; the guarded write first looks at the schema already
 * there. No lock is taken, so moving aside relies on device and inode numbers to notice a file
 * replaced meanwhile.
 */
#include "shared/files/SharedFiles.h"

#include "shared/core/JsonText.h"
#include "shared/core/Log.h"
#include "shared/core/WholeFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvik {
namespace {

const Log &log()
{
    static const Log instance("com.qetra.DiskSorvik", "SharedFiles");
    return instance;
}

std::string errnoText(const char *what, int error)
{
    return std::string(what) + ": " + std::strerror(error);
}

// The schema of a JSON object, or none when the text is not JSON or has no integer "schema".
std::optional<std::int64_t> probeSchema(const json::Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    try {
        return json::optional<std::int64_t>(value, "schema");
    } catch (const json::DecodeError &) {
        // A schema that does not decode counts the same as a missing one.
        return std::nullopt;
    }
}

// The folder is private to the user: created 0700 when missing.
std::optional<std::string> ensureDirectory(const std::filesystem::path &directory)
{
    std::error_code ec;
    if (std::filesystem::is_directory(directory, ec))
        return std::nullopt;
    // Missing parents get default permissions; only the last folder is made private, by the mkdir
    // below.
    if (directory.has_parent_path())
        std::filesystem::create_directories(directory.parent_path(), ec);
    if (ec)
        return "creating " + directory.parent_path().string() + ": " + ec.message();
    // Another process may create the folder after the first check, so EEXIST is no error here; the
    // check that follows makes sure that what exists is a folder.
    if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST)
        return errnoText(("creating " + directory.string()).c_str(), errno);
    if (!std::filesystem::is_directory(directory, ec))
        return directory.string() + " is not a folder";
    return std::nullopt;
}

bool writeAll(int fd, const std::string &bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        // One write may take only part of the bytes: if 4 of 10 are taken, the next call starts at
        // offset 4 and asks for 6.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A return of 0 counts as failure too, since retrying it could loop forever.
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Writes into a fresh 0600 file beside the target and renames it over the target.
std::optional<std::string> replaceAtomically(const std::filesystem::path &target, const std::string &bytes)
{
    // The temporary file sits in the target's own folder because rename does not work across
    // filesystems. mkostemp fills in the X's in place, so pattern then holds the real name for the
    // rename or unlink.
    std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return errnoText(("creating a file in " + target.parent_path().string()).c_str(), errno);
    // The data is synced before the rename, so a system crash does not leave the target name on
    // contents that never reached the disk.
    const bool written = writeAll(fd, bytes) && ::fchmod(fd, 0600) == 0 && ::fsync(fd) == 0;
    // Saved at once, because close and unlink below may change errno before the message is built.
    const int writeError = errno;
    if (::close(fd) != 0 || !written) {
        ::unlink(pattern.c_str());
        return errnoText(("writing " + target.string()).c_str(), written ? errno : writeError);
    }
    if (::rename(pattern.c_str(), target.c_str()) != 0) {
        const int renameError = errno;
        ::unlink(pattern.c_str());
        return errnoText(("replacing " + target.string()).c_str(), renameError);
    }
    return std::nullopt;
}

} // namespace

std::string SharedFiles::describe(const WriteError &error)
{
    if (const auto *newer = std::get_if<NewerFileError>(&error))
        return newer->name + " was written by a newer version (schema " + std::to_string(newer->schema) + ")";
    return std::get<FileError>(error).message;
}

std::optional<SharedFiles> SharedFiles::current(const std::optional<std::string> &groupInfoValue,
                                                const AppGroup::Environment &env)
{
    auto directory = AppGroup::containerPath(groupInfoValue, env);
    if (!directory)
        return std::nullopt;
    return SharedFiles { *directory };
}

// The result carries the parsed value and the identity of the file it came from, so readRecord can
// still move that same file aside when decoding fails later.
std::optional<SharedFiles::Loaded> SharedFiles::loadCurrentSchema(std::string_view name) const
{
    auto file = WholeFile::read(directory / name, { .keepOpen = true });
    if (!file)
        return std::nullopt;
    Loaded loaded;
    loaded.device = static_cast<std::uint64_t>(file->info.st_dev);
    loaded.inode = static_cast<std::uint64_t>(file->info.st_ino);
    loaded.held = std::move(file->held);
    loaded.value = parseJsonText(file->bytes);
    if (loaded.value.is_discarded()) {
        moveAside(name, loaded, "not valid JSON");
        return std::nullopt;
    }
    const auto schema = probeSchema(loaded.value);
    if (!schema) {
        moveAside(name, loaded, "no schema");
        return std::nullopt;
    }
    if (*schema != currentSchema)
        return std::nullopt;
    return loaded;
}

void SharedFiles::moveAside(std::string_view name, const Loaded &loaded, std::string_view reason) const
{
    const auto path = directory / name;
    // lstat looks at the name itself without following a link, which matches rename: that too
    // moves a link and not its target.
    const auto isTheFileRead = [&](const std::filesystem::path &file) {
        struct stat now = {};
        return ::lstat(file.c_str(), &now) == 0 && static_cast<std::uint64_t>(now.st_dev) == loaded.device &&
            static_cast<std::uint64_t>(now.st_ino) == loaded.inode;
    };
    // A writer may have replaced the file with a good one since it was read; that one stays.
    if (!isTheFileRead(path))
        return;
    // A writer can still replace it between that look and a rename, so the file is renamed to a name of
    // our own first and looked at again there: the damaged file goes on aside, a good one goes back
    // unless a newer one has arrived meanwhile.
    static std::atomic<unsigned> moves { 0 };
    // The pid and the counter keep this name apart from those of other processes and threads.
    auto held = directory /
        ("." + std::string(name) + ".checking-" + std::to_string(::getpid()) + "-" + std::to_string(moves++));
    // RENAME_NOREPLACE fails instead of overwriting an existing file. On failure the damaged file
    // simply stays where it is.
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, held.c_str(), RENAME_NOREPLACE) != 0)
        return;
    if (!isTheFileRead(held)) {
        if (::renameat2(AT_FDCWD, held.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0)
            ::unlink(held.c_str());
        return;
    }
    auto aside = path;
    aside += ".damaged";
    // A plain rename replaces an earlier damaged copy, so one per name is kept.
    if (::rename(held.c_str(), aside.c_str()) != 0) {
        log().error("Could not move the damaged " + std::string(name) + " aside: " + std::strerror(errno));
        ::unlink(held.c_str());
        return;
    }
    log().error("Moved the damaged " + std::string(name) + " aside (" + std::string(reason) + "); starting fresh");
}

std::optional<std::string> SharedFiles::createDirectory() const
{
    return ensureDirectory(directory);
}

SharedFiles::WriteResult SharedFiles::writePlain(std::string_view name, const nlohmann::ordered_json &record) const
{
    if (auto error = ensureDirectory(directory))
        return FileError { *error };
    std::string bytes;
    try {
        // dump throws on strings that are not valid UTF-8. Encoding comes before any file is
        // touched, so the previous file survives this.
        bytes = record.dump();
    } catch (const nlohmann::json::exception &e) {
        return FileError { "encoding " + std::string(name) + ": " + e.what() };
    }
    if (auto error = replaceAtomically(directory / name, bytes))
        return FileError { *error };
    return std::nullopt;
}

// Only a readable schema above currentSchema blocks the write. With currentSchema at 1, a file
// saying 2 is refused, while one saying 1, a damaged one or a missing one is replaced.
SharedFiles::WriteResult SharedFiles::writeGuarded(std::string_view name, const nlohmann::ordered_json &record) const
{
    if (auto file = WholeFile::read(directory / name)) {
        const auto existing = parseJsonText(file->bytes);
        if (!existing.is_discarded()) {
            if (const auto schema = probeSchema(existing); schema && *schema > currentSchema)
                return NewerFileError { std::string(name), *schema };
        }
    }
    return writePlain(name, record);
}

std::optional<std::chrono::system_clock::time_point> SharedFiles::summaryModifiedAt() const
{
    struct stat info = {};
    if (::stat((directory / summaryName).c_str(), &info) != 0)
        return std::nullopt;
    using namespace std::chrono;
    return system_clock::time_point(
        duration_cast<system_clock::duration>(seconds(info.st_mtim.tv_sec) + nanoseconds(info.st_mtim.tv_nsec)));
}

} // namespace sorvik
