/*
 * Narrows the files of a scan to sets of identical content in stages that read more and more:
 * sizes from the index, a quick hash of both ends, then SHA-256 of the whole. After each stage the
 * candidates are sorted so that equal ones are neighbours, and only runs of two or more go on.
 * Files that cannot be read, or whose size no longer matches the scan, drop out while hashing.
 * Worker threads write only to their own candidate and to atomic counters, while the calling
 * thread alone updates the progress fields.
 */
#include "engine/duplicates/DuplicateFinder.h"

#include "engine/core/FileUtil.h"

#include <openssl/evp.h>
#include <xxhash.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <memory>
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

// pread takes its offset as an argument, so both ends can be read without seeking. Short reads are
// continued; an error or an end of file before len bytes fails, and a len of 0 succeeds without
// reading, as for the tail of a file of up to 4096 bytes.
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
            // The atomic increment hands each index to exactly one worker, so work(i) may write to
            // its own element without a lock.
            for (std::size_t i = next++; i < count; i = next++)
                work(i);
            --running;
        });
    }
    // tick runs on the calling thread alone, which lets it touch plain members. The last results
    // may arrive after its last call, so callers copy the counters once more when parallel has
    // returned.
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

void DuplicateFinder::quickHashes(std::vector<Sized> &candidates)
{
    std::atomic<std::uint64_t> done { 0 };
    std::atomic<std::uint64_t> bytes { 0 };
    parallel(
        candidates.size(), m_threads,
        [&](std::size_t i) {
            Sized &c = candidates[i];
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
            // Up to 8192 bytes the two parts cover the whole file without overlap: 5000 bytes give
            // a head of 4096 and a tail of 904. A file of 10000 bytes gives 4096 and 4096, the
            // tail starting at offset 5904.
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

void DuplicateFinder::fullHashes(std::vector<Alike> &candidates)
{
    // Counting goes on from the quick stage, because the totals hold both stages.
    std::atomic<std::uint64_t> done { m_filesDone };
    std::atomic<std::uint64_t> bytes { m_bytesRead };
    parallel(
        candidates.size(), m_threads,
        [&](std::size_t i) {
            Alike &c = candidates[i];
            c.ok = false;
            struct stat st
            {
            };
            const int fd = openQuietly(m_index.path(c.id), &st);
            if (fd < 0)
                return;
            // Taken before the first byte is read: any later change to the file moves it.
            c.changed = st.st_ctim;
            std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
            // One buffer per thread, sized to the file: most files that get this far are small.
            thread_local std::vector<char> buf;
            // The extra byte leaves room for a file that has grown to show it, and lets one read
            // take in a whole file smaller than the 1 MiB limit. A file of 100 bytes gets a
            // 4096-byte buffer, one of 10000 gets 10001.
            buf.resize(static_cast<std::size_t>(std::clamp<std::uint64_t>(c.size + 1, kEdge, kChunk)));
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
            unsigned len = 0;
            // Cancel leaves the loop with good still true, so it is tested again here: a partial
            // digest must not pass as the file's hash. The byte count must equal the scanned size,
            // which rules out a file that grew or shrank.
            if (good && !m_ctx.cancelled() && total == c.size &&
                EVP_DigestFinal_ex(md.get(), c.sha256.data(), &len) == 1 && len == c.sha256.size())
                c.ok = true;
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

// The files of sizes held by two or more (each inode once, nothing empty), by size.
std::vector<DuplicateFinder::Sized> DuplicateFinder::sameSizes(std::uint64_t minSize) const
{
    std::vector<Sized> all;
    for (NodeId id = 0; id < m_index.size(); ++id) {
        if (m_index.kind(id) != EntryKind::File || m_index.isRepeatedLink(id))
            continue;
        const std::uint64_t size = m_index.logicalBytes(id);
        if (size == 0 || size < minSize)
            continue;
        all.push_back({ size, 0, id, false });
    }
    std::sort(all.begin(), all.end(),
              [](const Sized &a, const Sized &b) { return a.size != b.size ? a.size < b.size : a.id < b.id; });
    // Sizes held once are dropped in place.
    std::size_t kept = 0;
    // kept never passes i, so copying forward overwrites no entry still to be read: sizes 5, 7, 7,
    // 9 leave 7, 7.
    for (std::size_t i = 0; i < all.size();) {
        std::size_t j = i;
        while (j < all.size() && all[j].size == all[i].size)
            ++j;
        for (std::size_t k = i; j - i > 1 && k < j; ++k)
            all[kept++] = all[k];
        i = j;
    }
    all.resize(kept);
    all.shrink_to_fit();
    return all;
}

// One set from copies with equal size and SHA-256, its copies by path.
DuplicateGroup DuplicateFinder::group(const Alike *first, const Alike *last) const
{
    DuplicateGroup g;
    g.sha256 = hex(first->sha256.data(), static_cast<unsigned>(first->sha256.size()));
    g.sizeBytes = first->size;
    std::uint64_t freeable = 0, least = UINT64_MAX;
    std::vector<std::pair<std::string, DuplicateMember>> byPath;
    for (const Alike *c = first; c != last; ++c) {
        DuplicateMember m;
        m.id = c->id;
        m.changed = c->changed;
        std::string path = m_index.path(c->id);
        struct stat st
        {
        };
        const int fd = openQuietly(path);
        if (fd >= 0) {
            m.otherNames = ::fstat(fd, &st) == 0 && st.st_nlink > 1;
            m.clone = sharesExtents(fd);
            ::close(fd);
        }
        // Deleting a clone or one name of several frees nothing while the other stays.
        const std::uint64_t frees = (m.clone || m.otherNames) ? 0 : m_index.allocatedBytes(c->id);
        // Copies freeing 4096, 4096 and 8192 bytes give 16384 in all and 12288 reclaimable. A
        // clone among them would bring least to 0, so the clone would count as the copy kept and
        // the others in full.
        freeable += frees;
        least = std::min(least, frees);
        byPath.emplace_back(std::move(path), m);
    }
    std::sort(byPath.begin(), byPath.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    g.members.reserve(byPath.size());
    for (const auto &entry : byPath)
        g.members.push_back(entry.second);
    // The copy kept is the one whose deletion would free the least.
    g.reclaimableBytes = freeable - least;
    return g;
}

std::vector<DuplicateGroup> DuplicateFinder::find(std::uint64_t minSize)
{
    // Same size first.
    std::vector<Sized> sized = sameSizes(minSize);
    m_filesTotal = sized.size();
    for (const auto &c : sized)
        m_bytesTotal += std::min<std::uint64_t>(c.size, 2 * kEdge);
    report(true);

    quickHashes(sized);
    // After a cancel some candidates were not hashed, so going on would give sets with copies left
    // out.
    if ((m_cancelled = m_ctx.cancelled()))
        return {};

    // Then the same first and last bytes; those still alike are hashed whole.
    std::sort(sized.begin(), sized.end(), [](const Sized &a, const Sized &b) {
        return a.size != b.size ? a.size < b.size : a.quick != b.quick ? a.quick < b.quick : a.id < b.id;
    });
    std::vector<Alike> alike;
    for (std::size_t i = 0; i < sized.size();) {
        std::size_t j = i;
        while (j < sized.size() && sized[j].size == sized[i].size && sized[j].quick == sized[i].quick &&
               sized[j].ok == sized[i].ok)
            ++j;
        // Unread candidates keep a quick hash of 0 and would look alike within a size, so a run
        // counts only when ok is set.
        for (std::size_t k = i; sized[i].ok && j - i > 1 && k < j; ++k)
            alike.push_back({ sized[k].size, {}, sized[k].id, false, {} });
        i = j;
    }
    // Swapping with an empty vector frees the memory before the long stage; clear would keep the
    // capacity.
    std::vector<Sized>().swap(sized);
    // Largest first, so one big file does not finish alone at the end.
    std::stable_sort(alike.begin(), alike.end(), [](const Alike &a, const Alike &b) { return a.size > b.size; });
    m_filesTotal += alike.size();
    for (const auto &c : alike)
        m_bytesTotal += c.size;
    report(true);
    fullHashes(alike);
    if ((m_cancelled = m_ctx.cancelled()))
        return {};
    report(true);

    // Entries with a complete hash go first, so that the loop below can stop at the first one
    // without; among them, equal size and hash become neighbours.
    std::sort(alike.begin(), alike.end(), [](const Alike &a, const Alike &b) {
        if (a.ok != b.ok)
            return a.ok;
        return a.size != b.size ? a.size < b.size : a.sha256 != b.sha256 ? a.sha256 < b.sha256 : a.id < b.id;
    });
    std::vector<DuplicateGroup> groups;
    for (std::size_t i = 0; i < alike.size() && alike[i].ok;) {
        std::size_t j = i;
        while (j < alike.size() && alike[j].ok && alike[j].size == alike[i].size && alike[j].sha256 == alike[i].sha256)
            ++j;
        // A hash held by one file makes no set. The end pointer is formed from data() because j
        // may equal the vector's size, where indexing is not allowed.
        if (j - i > 1)
            groups.push_back(group(&alike[i], alike.data() + j));
        i = j;
    }
    // The hash settles ties, so sets that free the same amount do not depend on the sort for their
    // order.
    std::sort(groups.begin(), groups.end(), [](const DuplicateGroup &a, const DuplicateGroup &b) {
        return a.reclaimableBytes != b.reclaimableBytes ? a.reclaimableBytes > b.reclaimableBytes : a.sha256 < b.sha256;
    });
    return groups;
}

} // namespace sorvik::engine
