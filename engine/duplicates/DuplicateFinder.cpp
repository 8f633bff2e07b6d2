#include "engine/duplicates/DuplicateFinder.h"

#include "engine/core/FileUtil.h"

#include <openssl/evp.h>
#include <xxhash.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <map>
#include <memory>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace sorvik::engine {

namespace {

constexpr std::size_t kEdge = 4096;
constexpr std::size_t kChunk = 1 << 20;

// Opens a scanned file for reading: only while it is still a regular file, never waiting on a pipe,
// at any depth, without following links or updating the access time.
int openQuietly(const std::string &path, struct stat *st = nullptr)
{
    return openRegularFile(path, st);
}

bool readFully(int fd, char *buf, std::size_t len, off_t at)
{
    std::size_t done = 0;
    while (done < len) {
        const ssize_t n = ::pread(fd, buf + done, len - done, at + static_cast<off_t>(done));
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// True when any extent of the file is shared with other data (a reflink copy or a snapshot).
bool sharesExtents(int fd)
{
    constexpr unsigned kExtents = 32;
    std::vector<char> buf(sizeof(fiemap) + kExtents * sizeof(fiemap_extent), 0);
    auto *map = reinterpret_cast<fiemap *>(buf.data());
    map->fm_start = 0;
    map->fm_length = FIEMAP_MAX_OFFSET;
    map->fm_extent_count = kExtents;
    if (::ioctl(fd, FS_IOC_FIEMAP, map) != 0)
        return false;
    for (unsigned i = 0; i < map->fm_mapped_extents; ++i) {
        if (map->fm_extents[i].fe_flags & FIEMAP_EXTENT_SHARED)
            return true;
    }
    return false;
}

std::string hex(const unsigned char *data, unsigned len)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < len; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

// Runs work(i) for i in [0, count) on a few threads; `tick` runs on the calling thread every few milliseconds.
template<typename Work, typename Tick> void parallel(std::size_t count, unsigned threads, Work work, Tick tick)
{
    std::atomic<std::size_t> next { 0 };
    std::atomic<unsigned> running { 0 };
    std::vector<std::thread> pool;
    const unsigned n = static_cast<unsigned>(std::min<std::size_t>(threads, std::max<std::size_t>(count, 1)));
    running = n;
    for (unsigned t = 0; t < n; ++t) {
        pool.emplace_back([&] {
            for (std::size_t i = next++; i < count; i = next++)
                work(i);
            --running;
        });
    }
    while (running.load() > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        tick();
    }
    for (auto &t : pool)
        t.join();
}

} // namespace

DuplicateFinder::DuplicateFinder(const CommandContext &ctx, const ScanIndex &index)
    : m_ctx(ctx)
    , m_index(index)
{
    m_threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

void DuplicateFinder::report(bool force)
{
    if (!m_ctx.wantsProgress())
        return;
    const std::uint64_t now = m_ctx.elapsedMs();
    if (!force && now - m_lastReport < 100)
        return;
    m_lastReport = now;
    m_ctx.progress("hashing",
                   { { "files_done", m_filesDone },
                     { "files_total", m_filesTotal },
                     { "bytes_read", m_bytesRead },
                     { "bytes_total", m_bytesTotal } });
}

void DuplicateFinder::quickHashes(std::vector<Candidate> &candidates)
{
    std::atomic<std::uint64_t> done { 0 };
    std::atomic<std::uint64_t> bytes { 0 };
    parallel(
        candidates.size(), m_threads,
        [&](std::size_t i) {
            Candidate &c = candidates[i];
            if (m_ctx.cancelled())
                return;
            struct stat st
            {
            };
            const int fd = openQuietly(m_index.path(c.id), &st);
            if (fd < 0)
                return;
            char buf[2 * kEdge];
            const std::size_t head = static_cast<std::size_t>(std::min<std::uint64_t>(c.size, kEdge));
            const std::size_t tail = c.size > 2 * kEdge ? kEdge : static_cast<std::size_t>(c.size) - head;
            // A file that changed size since the scan is left out rather than compared by stale figures.
            if (static_cast<std::uint64_t>(st.st_size) == c.size && readFully(fd, buf, head, 0) &&
                readFully(fd, buf + head, tail, static_cast<off_t>(c.size - tail))) {
                c.quick = XXH3_64bits(buf, head + tail);
                c.ok = true;
                bytes += head + tail;
            }
            ::close(fd);
            ++done;
        },
        [&] {
            m_filesDone = done;
            m_bytesRead = bytes;
            report(false);
        });
    m_filesDone = done;
    m_bytesRead = bytes;
}

void DuplicateFinder::fullHashes(std::vector<Candidate> &candidates)
{
    std::atomic<std::uint64_t> done { m_filesDone };
    std::atomic<std::uint64_t> bytes { m_bytesRead };
    parallel(
        candidates.size(), m_threads,
        [&](std::size_t i) {
            Candidate &c = candidates[i];
            c.ok = false;
            const int fd = openQuietly(m_index.path(c.id));
            if (fd < 0)
                return;
            std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
            std::vector<char> buf(kChunk);
            std::uint64_t total = 0;
            bool good = md && EVP_DigestInit_ex(md.get(), EVP_sha256(), nullptr) == 1;
            // Cancel is honoured between chunks.
            while (good && !m_ctx.cancelled()) {
                const ssize_t n = ::read(fd, buf.data(), buf.size());
                if (n < 0) {
                    good = false;
                    break;
                }
                if (n == 0)
                    break;
                total += static_cast<std::uint64_t>(n);
                bytes += static_cast<std::uint64_t>(n);
                good = EVP_DigestUpdate(md.get(), buf.data(), static_cast<std::size_t>(n)) == 1;
            }
            unsigned char digest[EVP_MAX_MD_SIZE];
            unsigned len = 0;
            if (good && !m_ctx.cancelled() && total == c.size && EVP_DigestFinal_ex(md.get(), digest, &len) == 1) {
                c.sha256 = hex(digest, len);
                c.ok = true;
            }
            ::close(fd);
            ++done;
        },
        [&] {
            m_filesDone = done;
            m_bytesRead = bytes;
            report(false);
        });
    m_filesDone = done;
    m_bytesRead = bytes;
}

std::vector<DuplicateGroup> DuplicateFinder::find(std::uint64_t minSize)
{
    // Same size first: only sizes held by two or more files (each inode once, nothing empty).
    std::vector<Candidate> all;
    for (NodeId id = 0; id < m_index.size(); ++id) {
        if (m_index.kind(id) != EntryKind::File || m_index.isRepeatedLink(id))
            continue;
        const std::uint64_t size = m_index.logicalBytes(id);
        if (size == 0 || size < minSize)
            continue;
        all.push_back({ id, size, 0, {}, false });
    }
    std::sort(all.begin(), all.end(),
              [](const Candidate &a, const Candidate &b) { return a.size != b.size ? a.size < b.size : a.id < b.id; });
    std::vector<Candidate> sized;
    for (std::size_t i = 0; i < all.size();) {
        std::size_t j = i;
        while (j < all.size() && all[j].size == all[i].size)
            ++j;
        if (j - i > 1)
            sized.insert(sized.end(), all.begin() + static_cast<long>(i), all.begin() + static_cast<long>(j));
        i = j;
    }
    m_filesTotal = sized.size();
    for (const auto &c : sized)
        m_bytesTotal += std::min<std::uint64_t>(c.size, 2 * kEdge);
    report(true);

    quickHashes(sized);
    if ((m_cancelled = m_ctx.cancelled()))
        return {};

    // Then the same first and last bytes; those still alike are hashed whole.
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::vector<std::size_t>> byQuick;
    for (std::size_t i = 0; i < sized.size(); ++i) {
        if (sized[i].ok)
            byQuick[{ sized[i].size, sized[i].quick }].push_back(i);
    }
    std::vector<Candidate> alike;
    for (const auto &[key, members] : byQuick) {
        if (members.size() < 2)
            continue;
        for (std::size_t i : members)
            alike.push_back(sized[i]);
    }
    // Largest first, so one big file does not finish alone at the end.
    std::stable_sort(alike.begin(), alike.end(),
                     [](const Candidate &a, const Candidate &b) { return a.size > b.size; });
    m_filesTotal += alike.size();
    for (const auto &c : alike)
        m_bytesTotal += c.size;
    report(true);
    fullHashes(alike);
    if ((m_cancelled = m_ctx.cancelled()))
        return {};
    report(true);

    std::map<std::pair<std::uint64_t, std::string>, std::vector<const Candidate *>> bySha;
    for (const auto &c : alike) {
        if (c.ok)
            bySha[{ c.size, c.sha256 }].push_back(&c);
    }
    std::vector<DuplicateGroup> groups;
    for (const auto &[key, copies] : bySha) {
        if (copies.size() < 2)
            continue;
        DuplicateGroup g;
        g.sha256 = key.second;
        g.sizeBytes = key.first;
        std::uint64_t freeable = 0, least = UINT64_MAX;
        for (const Candidate *c : copies) {
            DuplicateMember m;
            m.path = m_index.path(c->id);
            m.allocatedBytes = m_index.allocatedBytes(c->id);
            m.modifiedUnix = m_index.modifiedMs(c->id) / 1000;
            struct stat st
            {
            };
            const int fd = openQuietly(m.path);
            if (fd >= 0) {
                m.otherNames = ::fstat(fd, &st) == 0 && st.st_nlink > 1;
                m.clone = sharesExtents(fd);
                ::close(fd);
            }
            // Deleting a clone or one name of several frees nothing while the other stays.
            const std::uint64_t frees = (m.clone || m.otherNames) ? 0 : m.allocatedBytes;
            freeable += frees;
            least = std::min(least, frees);
            g.members.push_back(std::move(m));
        }
        std::sort(g.members.begin(), g.members.end(),
                  [](const DuplicateMember &a, const DuplicateMember &b) { return a.path < b.path; });
        // The copy kept is the one whose deletion would free the least.
        g.reclaimableBytes = freeable - least;
        groups.push_back(std::move(g));
    }
    std::sort(groups.begin(), groups.end(), [](const DuplicateGroup &a, const DuplicateGroup &b) {
        return a.reclaimableBytes != b.reclaimableBytes ? a.reclaimableBytes > b.reclaimableBytes : a.sha256 < b.sha256;
    });
    return groups;
}

} // namespace sorvik::engine
