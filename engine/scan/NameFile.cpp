/*
 * Threads append at the same time without a lock: reserve() gives out separate stretches from an
 * atomic end, and pwrite takes its offset explicitly, so no file position is shared. An offset
 * from add() may point at bytes still in an appender's buffer, so every appender must be flushed
 * before a Reader asks for them. Appenders and readers refer to the NameFile, which must outlive
 * them.
 */
#include "engine/scan/NameFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace sorvik::engine {

namespace {

// Stretches start on page boundaries, so two threads never write into one page of the file.
constexpr std::uint64_t kPage = 4096;

} // namespace

std::unique_ptr<NameFile> NameFile::create(const std::vector<std::string> &dirs, std::size_t buffer)
{
    for (const std::string &dir : dirs) {
        if (dir.empty())
            continue;
        // O_TMPFILE makes a file without a name, which disappears when its descriptor is closed.
        // Where it cannot be made, the next folder is tried.
        const int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd >= 0)
            return std::unique_ptr<NameFile>(new NameFile(fd, dir, std::max<std::size_t>(buffer, 1)));
    }
    return nullptr;
}

NameFile::NameFile(int fd, std::string dir, std::size_t buffer)
    : m_fd(fd)
    , m_dir(std::move(dir))
    , m_buffer(buffer)
{ }

NameFile::~NameFile()
{
    ::close(m_fd);
}

std::string NameFile::error() const
{
    const int e = m_errno.load();
    if (e == 0)
        return {};
    return "Cannot write the scan's names to a temporary file in " + m_dir + ": " + std::strerror(e);
}

std::uint64_t NameFile::reserve(std::size_t size)
{
    // Rounds up to whole pages: 5000 bytes take 8192. Relaxed order is enough, as the counter only
    // has to give out distinct ranges and publishes no data.
    return m_end.fetch_add((size + kPage - 1) / kPage * kPage, std::memory_order_relaxed);
}

bool NameFile::writeAt(const char *data, std::size_t size, std::uint64_t offset)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(m_fd, data, size, static_cast<off_t>(offset));
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            int expected = 0;
            // Stores a code only while none is set, so the first error survives later ones from
            // other threads. A write of zero bytes sets no errno and is recorded as ENOSPC.
            m_errno.compare_exchange_strong(expected, n < 0 ? errno : ENOSPC);
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

NameFile::Appender::Appender(NameFile &file)
    : m_file(&file)
{
    file.m_appenders.fetch_add(1);
}

bool NameFile::Appender::add(const char *data, std::size_t size, std::uint64_t &offset)
{
    // A record is never split over two stretches: with 60000 of 65536 bytes used, one of 6000
    // starts a new stretch and the last 5536 bytes stay unused.
    if (size > m_room - m_used) {
        const bool written = m_used == 0 || m_file->writeAt(m_buffer.get(), m_used, m_base);
        // Reset even when the write failed: those records are dropped, and the error is kept in
        // the file.
        m_used = 0;
        m_room = 0;
        if (!written)
            return false;
        if (size >= m_file->m_buffer) { // a folder of very many names: written straight from the caller
            offset = m_file->reserve(size);
            return m_file->writeAt(data, size, offset);
        }
        if (!m_buffer)
            m_buffer.reset(new char[m_file->m_buffer]);
        // The stretch is reserved before it is filled, so offsets are final while the bytes are
        // still in memory.
        m_base = m_file->reserve(m_file->m_buffer);
        m_room = m_file->m_buffer;
    }
    offset = m_base + m_used;
    // An empty record can arrive before there is a buffer, so nothing is copied for it.
    if (size > 0)
        std::memcpy(m_buffer.get() + m_used, data, size);
    m_used += size;
    return true;
}

// The appender stays usable: with no room left, the next non-empty add() reserves a new stretch.
bool NameFile::Appender::flush()
{
    const bool written = m_used == 0 || m_file->writeAt(m_buffer.get(), m_used, m_base);
    m_used = 0;
    m_room = 0;
    m_buffer.reset();
    return written;
}

NameFile::Reader::Reader(const NameFile &file, std::size_t streams, std::size_t window)
    : m_file(file)
    , m_window(std::max<std::size_t>(window, 1))
    , m_windows(std::max<std::size_t>(streams, 1))
{ }

// Tries for want bytes but needs only least: a 65536-byte window with 1000 bytes left in the file
// succeeds for a 40-byte record, with got at 1000.
bool NameFile::Reader::fill(char *into, std::uint64_t offset, std::size_t want, std::size_t least, std::size_t &got)
{
    got = 0;
    while (got < want) {
        const ssize_t n = ::pread(m_file.m_fd, into + got, want - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    if (got < least) {
        errno = EIO; // the file ends before records that were written
        return false;
    }
    return true;
}

const char *NameFile::Reader::get(std::uint64_t offset, std::uint64_t size)
{
    ++m_calls;
    // Long records go through their own buffer and leave the windows as they are.
    if (size > m_window) {
        const auto length = static_cast<std::size_t>(size);
        m_large.resize(length);
        std::size_t got = 0;
        return fill(m_large.data(), offset, length, length, got) ? m_large.data() : nullptr;
    }
    // Picks the window unused for longest. Untouched ones have used at 0, below any call number,
    // so they are filled first.
    Window *oldest = &m_windows.front();
    for (Window &w : m_windows) {
        // The whole record must lie in the window; one that runs past its end causes a refill
        // starting at that record.
        if (w.bytes && offset >= w.start && offset + size <= w.start + w.size) {
            w.used = m_calls;
            return w.bytes.get() + (offset - w.start);
        }
        if (w.used < oldest->used)
            oldest = &w;
    }
    // Each appender's records lie in ascending stretches: a window from here on serves the records
    // that follow from the same appender.
    Window &w = *oldest;
    if (!w.bytes)
        w.bytes.reset(new char[m_window]);
    w.used = m_calls;
    std::size_t got = 0;
    const bool read = fill(w.bytes.get(), offset, m_window, static_cast<std::size_t>(size), got);
    w.start = offset;
    // After a failed read the size is 0, so no later non-empty record is served from these bytes.
    w.size = read ? got : 0;
    return read ? w.bytes.get() : nullptr;
}

} // namespace sorvik::engine
