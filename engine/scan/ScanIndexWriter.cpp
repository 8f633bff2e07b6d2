#include "engine/scan/ScanIndexWriter.h"

#include "engine/scan/IndexChecksum.h"

#include <xxhash.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace sorvik::engine {

namespace {

bool pwriteAll(int fd, const void *data, std::size_t size, std::uint64_t offset)
{
    const char *p = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, p, size, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        offset += static_cast<std::uint64_t>(n);
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

bool ScanIndexWriter::write(const std::filesystem::path &file, std::span<const std::span<const IndexNode>> nodeChunks,
                            std::span<const std::string_view> nameChunks, const Json &report, std::string *error)
{
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
        if (error)
            *error = "Cannot create " + file.parent_path().string() + ": " + ec.message();
        return false;
    }
    const std::string tmp = file.string() + ".tmp-" + std::to_string(::getpid());
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        if (error)
            *error = "Cannot create " + tmp + ": " + std::strerror(errno);
        return false;
    }
    // One sequential writer: ext4 serialises buffered writes to one file on its inode lock, so
    // more threads would only spin on it.
    bool ok = true;
    std::uint64_t at = sizeof(ScanIndex::Header);
    for (const auto &c : nodeChunks) {
        ok = ok && pwriteAll(fd, c.data(), c.size_bytes(), at);
        at += c.size_bytes();
    }
    if (!ok) {
        const int saved = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        if (error)
            *error = "Cannot write " + tmp + ": " + std::strerror(saved);
        return false;
    }
    return finish(fd, tmp, file, nodeChunks, nameChunks, report, error);
}

bool ScanIndexWriter::finish(int fd, const std::string &tmp, const std::filesystem::path &file,
                             std::span<const std::span<const IndexNode>> nodeChunks,
                             std::span<const std::string_view> nameChunks, const Json &report, std::string *error)
{
    const auto fail = [&](const std::string &what) {
        if (error)
            *error = what + ": " + std::strerror(errno);
        return false;
    };
    ScanIndex::Header h{};
    std::memcpy(h.magic, "SRVKIDX", 8);
    h.version = ScanIndex::kVersion;
    h.headerSize = sizeof(ScanIndex::Header);
    IndexChecksum body;
    for (const auto &c : nodeChunks) {
        h.nodeCount += c.size();
        body.update(c.data(), c.size_bytes());
    }
    for (const auto &c : nameChunks) {
        h.namesSize += c.size();
        body.update(c.data(), c.size());
    }
    const std::string reportText = report.dump(-1, ' ', false, Json::error_handler_t::replace);
    body.update(reportText.data(), reportText.size());
    h.bodyChecksum = body.digest();
    h.nodesOffset = sizeof h;
    h.namesOffset = h.nodesOffset + h.nodeCount * sizeof(IndexNode);
    h.reportOffset = h.namesOffset + h.namesSize;
    h.reportSize = reportText.size();
    h.totalSize = h.reportOffset + h.reportSize;
    h.headerChecksum = 0;
    h.headerChecksum = XXH3_64bits(&h, sizeof h);

    bool ok = true;
    std::uint64_t at = h.namesOffset;
    const auto put = [&](const void *data, std::size_t size) {
        ok = ok && pwriteAll(fd, data, size, at);
        at += size;
    };
    for (const auto &c : nameChunks)
        put(c.data(), c.size());
    put(reportText.data(), reportText.size());
    ok = ok && ::ftruncate(fd, static_cast<off_t>(h.totalSize)) == 0;
    // The header last: until it is there, nothing would take the file for an index.
    ok = ok && pwriteAll(fd, &h, sizeof h, 0);
    if (!ok) {
        const int saved = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        errno = saved;
        return fail("Cannot write " + tmp);
    }
    if (::close(fd) != 0) {
        ::unlink(tmp.c_str());
        return fail("Cannot write " + tmp);
    }
    // Swap the new file in and then drop the old one: replacing a file by rename makes ext4 write the
    // new file's data out at once (its guard against empty files after a crash), which would hold up the
    // answer for the whole index; an exchange does not. Either way a reader sees the old or the new file.
    if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, file.c_str(), RENAME_EXCHANGE) == 0) {
        ::unlink(tmp.c_str());
        return true;
    }
    if (::rename(tmp.c_str(), file.c_str()) != 0) {
        const int saved = errno;
        ::unlink(tmp.c_str());
        errno = saved;
        return fail("Cannot save " + file.string());
    }
    return true;
}

} // namespace sorvik::engine
