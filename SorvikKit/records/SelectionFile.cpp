/*
 * Writes a list of paths as a JSON array to a new file that only its owner can read and write. The
 * overload taking an environment finds the user's private folder, the one taking a folder adds a
 * random file name, and writeFile does the work. A failed write removes its partial file before
 * throwing; after success the file stays until it is removed.
 */
#include "SorvikKit/records/SelectionFile.h"

#include "shared/ipc/UserTempDir.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvik {

namespace {

// A random (version 4) UUID in its canonical upper-case form.
std::string newUuid()
{
    std::array<unsigned char, 16> bytes {};
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        // getrandom may be interrupted or return fewer bytes than asked, so the loop continues
        // from what is already filled.
        const ssize_t n = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw std::runtime_error(std::string("no random bytes: ") + std::strerror(errno));
        }
        filled += static_cast<std::size_t>(n);
    }
    // The fixed bits of a version 4 UUID: in byte 6, 0xAB becomes 0x4B; in byte 8, 0xFF becomes
    // 0xBF.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);
    // 32 hex digits, 4 hyphens and the closing null.
    char text[37];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", bytes[0],
                  bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
                  bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

// One write may take only part of the data, so it repeats until all is out. On false, errno still
// holds the reason for the caller.
bool writeAll(int fd, const std::string &data)
{
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

std::string SelectionFile::contents(const std::vector<std::string> &paths)
{
    // nlohmann writes "/" plainly and non-ASCII as UTF-8; text that is not UTF-8 fails here.
    return nlohmann::json(paths).dump();
}

std::filesystem::path SelectionFile::write(const std::vector<std::string> &paths, const std::filesystem::path &folder)
{
    const std::filesystem::path file = folder / (std::string(kPrefix) + newUuid() + ".json");
    writeFile(paths, file);
    return file;
}

void SelectionFile::writeFile(const std::vector<std::string> &paths, const std::filesystem::path &file)
{
    // The text is built before the file is opened, so a path that is not UTF-8 leaves no file
    // behind.
    std::string data;
    try {
        data = contents(paths);
    } catch (const nlohmann::json::exception &e) {
        throw WriteError(file, std::string("the list of paths cannot be written: ") + e.what());
    }

    // O_EXCL makes an existing name, even a link, an error, so nothing already there is
    // overwritten.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw WriteError(file, "cannot create " + file.string() + ": " + std::strerror(errno));
    // The umask could have taken bits away; the file must be exactly owner read and write.
    const bool ok = ::fchmod(fd, 0600) == 0 && writeAll(fd, data);
    // Saved now because close may change errno.
    const int error = errno;
    // close stands first so that it runs even after a failed write; otherwise the descriptor would
    // leak. Its own failure also counts, since some write errors only show up there.
    if (::close(fd) != 0 || !ok) {
        ::unlink(file.c_str());
        throw WriteError(file, "cannot write " + file.string() + ": " + std::strerror(ok ? errno : error));
    }
}

std::filesystem::path SelectionFile::write(const std::vector<std::string> &paths, const Environment &environment)
{
    const auto folder = UserTempDir::find(environment, ::geteuid());
    if (!folder)
        throw WriteError({}, "there is no private temporary folder for this user");
    return write(paths, *folder);
}

void SelectionFile::remove(const std::filesystem::path &file) noexcept
{
    ::unlink(file.c_str());
}

} // namespace sorvik
