#include "engine/scan/ScanWalker.h"

#include "engine/core/EntryStat.h"
#include "engine/core/FileUtil.h"
#include "engine/scan/ScanIndexWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <condition_variable>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace sorvik::engine {

namespace {

constexpr unsigned kNodeChunkShift = 16; // 65,536 nodes per chunk
constexpr std::size_t kNodeChunk = std::size_t(1) << kNodeChunkShift;
constexpr std::size_t kMaxNodeChunks = (std::size_t(ScanIndex::kNoNode) >> kNodeChunkShift) + 1;
constexpr std::size_t kNameChunk = std::size_t(1) << 20; // names never straddle a chunk
constexpr std::size_t kMaxNameChunks = std::size_t(1) << 16;
constexpr std::size_t kNodeChunkBytes = kNodeChunk * sizeof(IndexNode);
constexpr unsigned kArenaShift = 48; // while walking, nameOffset = arena << 48 | position in that arena

struct linux_dirent64
{
    ino64_t d_ino;
    off64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[1]; // really as long as the record says
};

std::int64_t nanos(const struct timespec &t)
{
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

std::uint64_t addSat(std::uint64_t a, std::uint64_t b)
{
    const std::uint64_t s = a + b;
    return s < a ? UINT64_MAX : s;
}

// Append-only storage for names written by one thread; chunks never move, so other threads may read
// names they learnt about through the task stack.
struct NameArena
{
    std::vector<std::unique_ptr<char[]>> chunks = std::vector<std::unique_ptr<char[]>>(kMaxNameChunks);
    std::uint64_t position = 0; // bytes used, including the unused tails of full chunks

    bool add(std::string_view name, std::uint64_t &at)
    {
        std::size_t chunk = position / kNameChunk;
        std::size_t offset = position % kNameChunk;
        if (offset + name.size() > kNameChunk) {
            ++chunk;
            offset = 0;
            position = chunk * kNameChunk;
        }
        if (chunk >= kMaxNameChunks)
            return false;
        if (!chunks[chunk])
            chunks[chunk].reset(new char[kNameChunk]);
        std::memcpy(chunks[chunk].get() + offset, name.data(), name.size());
        at = position;
        position += name.size();
        return true;
    }
    std::string_view get(std::uint64_t at, std::size_t length) const
    {
        return {chunks[at / kNameChunk].get() + at % kNameChunk, length};
    }
};

struct Task
{
    NodeId node;
    int fd; // an open descriptor of the folder, or -1 to open it by path
    std::uint64_t mountId = 0; // the mount the folder lies on (0: unknown)
};

struct Counters
{
    alignas(64) std::atomic<std::uint64_t> directories{0};
    std::atomic<std::uint64_t> files{0};
    std::atomic<std::uint64_t> bytes{0};
};

struct PendingEntry
{
    std::uint32_t nameAt; // into the per-folder name buffer
    std::uint16_t nameLength;
    unsigned char type;
};

} // namespace

struct ScanWalker::Impl
{
    Options options;

    std::vector<IndexNode *> nodeChunks = std::vector<IndexNode *>(kMaxNodeChunks, nullptr);
    // The temporary index file the nodes live in (see Options::indexFile), mapped at spoolMap; the
    // nodes start right after the header. spoolFd < 0: the nodes are in ordinary memory.
    int spoolFd = -1;
    std::string spoolPath;
    char *spoolMap = nullptr;
    std::size_t spoolMapSize = 0;
    bool spoolFailed = false;
    // The spool file's identity: a scan of a folder that holds the data folder meets it, and must not
    // count it (it is gone once saved, and allocated well ahead of its size).
    dev_t spoolDevice = 0;
    ino_t spoolInode = 0;

    void openSpool(const std::filesystem::path &file)
    {
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        removeStaleTemporaries(file);
        spoolPath = file.string() + ".tmp-" + std::to_string(::getpid());
        spoolFd = ::open(spoolPath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (spoolFd < 0)
            return;
        // Address space for the largest possible index; only the chunks in use take memory or disk.
        spoolMapSize = sizeof(ScanIndex::Header) + kMaxNodeChunks * kNodeChunkBytes;
        void *map = ::mmap(nullptr, spoolMapSize, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_NORESERVE, spoolFd, 0);
        // Blocks are reserved up front so a full disk shows as an error here rather than as a fault
        // when a node is written; a file system that cannot reserve falls back to ordinary memory.
        if (map == MAP_FAILED || ::fallocate(spoolFd, 0, 0, sizeof(ScanIndex::Header) + kNodeChunkBytes) != 0) {
            if (map != MAP_FAILED)
                ::munmap(map, spoolMapSize);
            closeSpool();
            return;
        }
        spoolMap = static_cast<char *>(map);
        struct stat st
        {
        };
        if (::fstat(spoolFd, &st) == 0) {
            spoolDevice = st.st_dev;
            spoolInode = st.st_ino;
        }
    }

    void closeSpool()
    {
        if (spoolMap)
            ::munmap(spoolMap, spoolMapSize);
        spoolMap = nullptr;
        if (spoolFd >= 0) {
            ::close(spoolFd);
            ::unlink(spoolPath.c_str());
        }
        spoolFd = -1;
    }

    // A chunk of default nodes for ids from job * kNodeChunk; nullptr when the index file cannot grow.
    IndexNode *newChunk(std::size_t job)
    {
        if (!spoolMap)
            return new IndexNode[kNodeChunk];
        const std::size_t offset = sizeof(ScanIndex::Header) + job * kNodeChunkBytes;
        if (job > 0 && ::fallocate(spoolFd, 0, static_cast<off_t>(offset), static_cast<off_t>(kNodeChunkBytes)) != 0)
            return nullptr;
        auto *nodes = reinterpret_cast<IndexNode *>(spoolMap + offset);
        std::uninitialized_default_construct_n(nodes, kNodeChunk);
        return nodes;
    }
    std::mutex nodeMutex;
    std::uint64_t nodeCount = 0;
    bool tooMany = false;

    std::vector<NameArena> arenas;
    std::vector<Counters> counters;

    std::mutex taskMutex;
    std::condition_variable taskReady;
    std::vector<Task> tasks;
    unsigned busy = 0;
    bool finished = false;
    std::atomic<bool> halt{false};

    std::atomic<int> openFds{0};
    int fdBudget = 256;

    static constexpr unsigned kLinkShards = 64;
    struct DeviceInode
    {
        std::uint64_t device;
        std::uint64_t inode;
        bool operator==(const DeviceInode &) const = default;
    };
    struct DeviceInodeHash
    {
        std::size_t operator()(const DeviceInode &k) const
        {
            return static_cast<std::size_t>((k.device * 0x9E3779B97F4A7C15ULL) ^ (k.inode * 0xC2B2AE3D27D4EB4FULL));
        }
    };
    struct LinkShard
    {
        std::mutex mutex;
        std::unordered_set<DeviceInode, DeviceInodeHash> seen;
    };
    std::vector<LinkShard> linkShards = std::vector<LinkShard>(kLinkShards);
    std::atomic<std::uint64_t> readErrors{0};

    IndexNode &node(std::uint64_t id) { return nodeChunks[id >> kNodeChunkShift][id & (kNodeChunk - 1)]; }

    // Reserves count consecutive node ids; false when the id space is used up. One worker at a time
    // allocates (and zeroes) a chunk, outside the lock; it also fetches the next chunk ahead, so the
    // others rarely wait for memory.
    std::condition_variable chunkReady;
    std::size_t allocating = kMaxNodeChunks;

    bool reserve(std::uint32_t count, NodeId &first)
    {
        std::unique_lock lock(nodeMutex);
        bool reserved = false;
        for (;;) {
            std::size_t job = kMaxNodeChunks;
            if (!reserved) {
                if (nodeCount + count >= ScanIndex::kNoNode) {
                    tooMany = true;
                    return false;
                }
                const std::uint64_t end = nodeCount + count;
                std::size_t missing = kMaxNodeChunks;
                for (std::uint64_t c = nodeCount >> kNodeChunkShift; count && c <= ((end - 1) >> kNodeChunkShift); ++c) {
                    if (!nodeChunks[c]) {
                        missing = static_cast<std::size_t>(c);
                        break;
                    }
                }
                if (missing == kMaxNodeChunks) {
                    first = static_cast<NodeId>(nodeCount);
                    nodeCount = end;
                    reserved = true;
                    std::size_t ahead = static_cast<std::size_t>(end >> kNodeChunkShift);
                    if (ahead < kMaxNodeChunks && nodeChunks[ahead])
                        ++ahead;
                    if (ahead >= kMaxNodeChunks || nodeChunks[ahead] || allocating != kMaxNodeChunks)
                        return true;
                    job = ahead;
                } else if (allocating != kMaxNodeChunks) {
                    chunkReady.wait(lock);
                    continue;
                } else {
                    job = missing;
                }
            }
            allocating = job;
            lock.unlock();
            IndexNode *fresh = newChunk(job);
            lock.lock();
            nodeChunks[job] = fresh;
            allocating = kMaxNodeChunks;
            chunkReady.notify_all();
            if (reserved)
                return true; // a chunk fetched ahead that failed is tried again when it is needed
            if (!fresh) {
                spoolFailed = true;
                return false;
            }
        }
    }

    std::string_view nameOf(const IndexNode &n) const
    {
        return arenas[n.nameOffset >> kArenaShift].get(n.nameOffset & ((std::uint64_t(1) << kArenaShift) - 1),
                                                       n.nameLength);
    }

    std::string pathOf(NodeId id)
    {
        std::vector<NodeId> chain;
        for (NodeId n = id; n != ScanIndex::kNoNode; n = node(n).parent)
            chain.push_back(n);
        std::string out(nameOf(node(chain.back())));
        for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it) {
            if (out.back() != '/')
                out += '/';
            out += nameOf(node(*it));
        }
        return out;
    }

    // True the first time an inode with several names is met.
    bool firstSighting(dev_t dev, ino_t ino)
    {
        const DeviceInode key{static_cast<std::uint64_t>(dev), static_cast<std::uint64_t>(ino)};
        LinkShard &shard = linkShards[(DeviceInodeHash()(key) >> 7) % kLinkShards];
        std::lock_guard lock(shard.mutex);
        return shard.seen.insert(key).second;
    }

    // Whether to walk into a folder where another mount starts.
    bool allowed(const EntryStat &folder) const
    {
        if (folder.mountId != 0 && !options.mounts.empty())
            return options.mounts.count(folder.mountId) > 0;
        return !folder.mountRoot && options.devices.count(folder.st.st_dev) > 0;
    }

    void closeFd(int fd)
    {
        ::close(fd);
        openFds.fetch_sub(1, std::memory_order_relaxed);
    }

    int openFolder(int parentFd, const char *name)
    {
        const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0)
            openFds.fetch_add(1, std::memory_order_relaxed);
        return fd;
    }

    void readFolder(unsigned worker, Task task, std::vector<char> &buffer, std::string &names,
                    std::vector<PendingEntry> &pending, std::vector<Task> &subfolders);
    void workerLoop(unsigned worker);
};

void ScanWalker::Impl::readFolder(unsigned worker, Task task, std::vector<char> &buffer, std::string &names,
                                  std::vector<PendingEntry> &pending, std::vector<Task> &subfolders)
{
    Counters &count = counters[worker];
#ifdef SORVIK_TEST_HOOKS
    for (unsigned waited = 0; waited < options.folderDelayMs && !halt.load(); waited += 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
#endif
    int fd = task.fd;
    if (fd < 0) {
        const std::string path = pathOf(task.node);
        fd = openFolder(AT_FDCWD, path.c_str());
        if (fd < 0) {
            node(task.node).state = EntryState::Unreadable;
            readErrors.fetch_add(1, std::memory_order_relaxed);
            return;
        }
    }

    names.clear();
    pending.clear();
    bool partial = false;
    for (;;) {
        const long n = ::syscall(SYS_getdents64, fd, buffer.data(), buffer.size());
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            partial = true;
            break;
        }
        for (long at = 0; at < n;) {
            const auto *d = reinterpret_cast<const linux_dirent64 *>(buffer.data() + at);
            at += d->d_reclen;
            const char *nm = reinterpret_cast<const char *>(d) + offsetof(linux_dirent64, d_name);
            if (nm[0] == '.' && (nm[1] == 0 || (nm[1] == '.' && nm[2] == 0)))
                continue;
            if (d->d_ino == spoolInode && spoolInode != 0 && static_cast<dev_t>(node(task.node).device) == spoolDevice)
                continue;
            const std::size_t len = std::strlen(nm);
            pending.push_back({static_cast<std::uint32_t>(names.size()), static_cast<std::uint16_t>(len), d->d_type});
            names.append(nm, len + 1);
        }
        if (halt.load(std::memory_order_relaxed))
            break;
    }

    IndexNode &self = node(task.node);
    NodeId first = 0;
    if (!pending.empty() && !reserve(static_cast<std::uint32_t>(pending.size()), first)) {
        halt.store(true);
        closeFd(fd);
        return;
    }
    self.firstChild = first;
    self.childCount = static_cast<std::uint32_t>(pending.size());

    std::uint64_t files = 0, bytes = 0;
    NameArena &arena = arenas[worker];
    for (std::size_t i = 0; i < pending.size(); ++i) {
        if ((i & 1023) == 1023 && halt.load(std::memory_order_relaxed))
            break;
        const PendingEntry &e = pending[i];
        const char *nm = names.data() + e.nameAt;
        IndexNode &child = node(first + i);
        child.parent = task.node;
        child.nameLength = e.nameLength;
        std::uint64_t at = 0;
        if (!arena.add({nm, e.nameLength}, at)) {
            halt.store(true);
            break;
        }
        child.nameOffset = (std::uint64_t(worker) << kArenaShift) | at;

        EntryStat entry;
        if (!EntryStat::at(fd, nm, entry)) {
            // Gone since the folder was read, or not reachable: record what the folder said about it.
            child.kind = e.type == DT_DIR ? EntryKind::Folder : e.type == DT_LNK ? EntryKind::Symlink
                         : e.type == DT_REG                  ? EntryKind::File
                                                             : EntryKind::Other;
            child.state = EntryState::Unreadable;
            child.files = child.kind == EntryKind::Folder ? 0 : 1;
            if (errno != ENOENT)
                partial = true;
            continue;
        }
        const struct stat &st = entry.st;
        child.logicalBytes = static_cast<std::uint64_t>(st.st_size);
        child.mtimeNs = nanos(st.st_mtim);
        child.atimeNs = nanos(st.st_atim);
        child.inode = st.st_ino;
        child.device = st.st_dev;
        const std::uint64_t allocated = static_cast<std::uint64_t>(st.st_blocks) * 512;

        if (S_ISDIR(st.st_mode)) {
            child.kind = EntryKind::Folder;
            child.logicalBytes = 0;
            const bool mountStarts = entry.startsMount(static_cast<dev_t>(self.device), task.mountId);
            if (mountStarts && !allowed(entry)) {
                child.state = EntryState::Excluded;
                child.flags |= IndexNode::kMountPoint;
                continue;
            }
            if (mountStarts)
                child.flags |= IndexNode::kMountPoint;
            child.allocatedBytes = allocated;
            bytes += allocated;
#ifdef SORVIK_TEST_HOOKS
            if (!options.unreadableName.empty() && options.unreadableName == nm) {
                child.state = EntryState::Unreadable;
                readErrors.fetch_add(1, std::memory_order_relaxed);
                continue;
            }
#endif
            int childFd = -1;
            if (openFds.load(std::memory_order_relaxed) < fdBudget) {
                childFd = openFolder(fd, nm);
                if (childFd < 0) {
                    if (errno == EMFILE || errno == ENFILE) {
                        childFd = -1; // open by path later
                    } else {
                        child.state = EntryState::Unreadable;
                        readErrors.fetch_add(1, std::memory_order_relaxed);
                        continue;
                    }
                }
            }
            subfolders.push_back({ first + static_cast<NodeId>(i), childFd, entry.mountId });
            continue;
        }

        child.kind = S_ISREG(st.st_mode) ? EntryKind::File : S_ISLNK(st.st_mode) ? EntryKind::Symlink : EntryKind::Other;
        child.files = 1;
        ++files;
        if (st.st_nlink > 1 && !firstSighting(st.st_dev, st.st_ino)) {
            child.flags |= IndexNode::kRepeatedLink;
            continue;
        }
        child.allocatedBytes = allocated;
        bytes += allocated;
    }
    closeFd(fd);
    if (partial) {
        self.state = EntryState::Partial;
        readErrors.fetch_add(1, std::memory_order_relaxed);
    }
    count.directories.fetch_add(1, std::memory_order_relaxed);
    count.files.fetch_add(files, std::memory_order_relaxed);
    count.bytes.fetch_add(bytes, std::memory_order_relaxed);
}

void ScanWalker::Impl::workerLoop(unsigned worker)
{
    std::vector<char> buffer(64 * 1024);
    std::string names;
    std::vector<PendingEntry> pending;
    std::vector<Task> subfolders;
    std::optional<Task> next;
    for (;;) {
        if (!next) {
            std::unique_lock lock(taskMutex);
            taskReady.wait(lock, [&] { return !tasks.empty() || finished || (busy == 0 && tasks.empty()); });
            if (finished || tasks.empty()) {
                finished = true;
                taskReady.notify_all();
                return;
            }
            next = tasks.back();
            tasks.pop_back();
            ++busy;
        }
        const Task task = *next;
        next.reset();
        if (halt.load(std::memory_order_relaxed)) {
            if (task.fd >= 0)
                closeFd(task.fd);
        } else {
            subfolders.clear();
            readFolder(worker, task, buffer, names, pending, subfolders);
        }
        // Keep one sub-folder for this worker (depth first keeps few folders open), share the rest.
        if (!subfolders.empty() && !halt.load(std::memory_order_relaxed)) {
            next = subfolders.back();
            subfolders.pop_back();
        }
        std::lock_guard lock(taskMutex);
        for (const Task &t : subfolders) {
            if (halt.load(std::memory_order_relaxed)) {
                if (t.fd >= 0)
                    closeFd(t.fd);
            } else {
                tasks.push_back(t);
            }
        }
        if (!subfolders.empty())
            taskReady.notify_all();
        if (!next) {
            --busy;
            if (busy == 0 && tasks.empty())
                taskReady.notify_all();
        }
    }
}

ScanWalker::ScanWalker(Options options)
    : m(std::make_unique<Impl>())
{
    m->options = std::move(options);
    if (m->options.threads == 0)
        m->options.threads = std::max(1u, std::thread::hardware_concurrency());
}

ScanWalker::~ScanWalker()
{
    if (m->spoolMap)
        m->closeSpool();
    else
        for (IndexNode *chunk : m->nodeChunks)
            delete[] chunk;
}

bool ScanWalker::walk(const std::function<void()> &onTick, unsigned tickMs)
{
    Impl &s = *m;
    const unsigned threads = s.options.threads;
    s.arenas = std::vector<NameArena>(threads + 1); // the last arena holds the root's name
    s.counters = std::vector<Counters>(threads);

    // Folders kept open while queued: a share of the descriptor limit, raised to its hard maximum.
    struct rlimit rl{};
    if (::getrlimit(RLIMIT_NOFILE, &rl) == 0) {
        if (rl.rlim_cur < rl.rlim_max) {
            rl.rlim_cur = rl.rlim_max;
            ::setrlimit(RLIMIT_NOFILE, &rl);
            ::getrlimit(RLIMIT_NOFILE, &rl);
        }
        s.fdBudget = static_cast<int>(std::min<rlim_t>(rl.rlim_cur / 2, 16384));
    }

    const int rootFd = ::open(s.options.root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rootFd < 0) {
        m_error = "Cannot read \"" + s.options.root + "\": " + std::strerror(errno);
        return false;
    }
    if (!s.options.indexFile.empty())
        s.openSpool(s.options.indexFile);
    s.openFds = 1;
    EntryStat rootStat;
    EntryStat::of(rootFd, rootStat);
    const struct stat &st = rootStat.st;
    NodeId rootId = 0;
    if (!s.reserve(1, rootId)) {
        ::close(rootFd);
        m_error = "Cannot save " + s.options.indexFile.string() + ": no room for the index.";
        return false;
    }
    IndexNode &root = s.node(rootId);
    std::uint64_t at = 0;
    s.arenas[threads].add(s.options.root, at);
    root.nameOffset = (std::uint64_t(threads) << kArenaShift) | at;
    root.nameLength = static_cast<std::uint16_t>(s.options.root.size());
    root.parent = ScanIndex::kNoNode;
    root.kind = EntryKind::Folder;
    root.device = st.st_dev;
    root.inode = st.st_ino;
    root.mtimeNs = nanos(st.st_mtim);
    root.atimeNs = nanos(st.st_atim);
    root.allocatedBytes = static_cast<std::uint64_t>(st.st_blocks) * 512;
    s.tasks.push_back({ rootId, rootFd, rootStat.mountId });

    std::vector<std::thread> pool;
    for (unsigned i = 0; i < threads; ++i)
        pool.emplace_back([&s, i] { s.workerLoop(i); });

    // Watch for the end and for a stop request in short steps; report every tickMs.
    auto lastTick = std::chrono::steady_clock::now();
    for (;;) {
        {
            std::unique_lock lock(s.taskMutex);
            if (s.taskReady.wait_for(lock, std::chrono::milliseconds(10), [&] { return s.finished; }))
                break;
        }
        if (s.options.stop && s.options.stop->load(std::memory_order_relaxed))
            s.halt.store(true);
        if (s.halt.load()) {
            std::lock_guard lock(s.taskMutex);
            for (const Task &t : s.tasks) {
                if (t.fd >= 0)
                    s.closeFd(t.fd);
            }
            s.tasks.clear();
            s.taskReady.notify_all();
        }
        const auto now = std::chrono::steady_clock::now();
        if (onTick && now - lastTick >= std::chrono::milliseconds(tickMs)) {
            lastTick = now;
            onTick();
        }
    }
    for (auto &t : pool)
        t.join();
    if (s.tooMany)
        m_error = "The folder holds more entries than one scan can record.";
    else if (s.spoolFailed)
        m_error = "Cannot save " + s.options.indexFile.string() + ": no room for the index.";
    return !s.halt.load();
}

ScanWalker::Totals ScanWalker::totals() const
{
    Totals t;
    // The root is recorded by walk() on the calling thread, the only thread that asks for totals.
    if (m->nodeChunks[0])
        t.allocatedBytes = m->node(0).allocatedBytes;
    for (const auto &c : m->counters) {
        t.directoriesRead += c.directories.load(std::memory_order_relaxed);
        t.filesSeen += c.files.load(std::memory_order_relaxed);
        t.allocatedBytes += c.bytes.load(std::memory_order_relaxed);
    }
    return t;
}

bool ScanWalker::notSaved() const
{
    return m->spoolFailed;
}

bool ScanWalker::stopped() const
{
    return m->halt.load();
}

std::uint64_t ScanWalker::readErrors() const
{
    return m->readErrors.load();
}

void ScanWalker::summarize()
{
    Impl &s = *m;
    for (std::uint64_t id = s.nodeCount; id-- > 1;) {
        const IndexNode &n = s.node(id);
        IndexNode &p = s.node(n.parent);
        p.allocatedBytes = addSat(p.allocatedBytes, n.allocatedBytes);
        p.logicalBytes = addSat(p.logicalBytes, n.logicalBytes);
        p.files += n.files;
        if ((n.state == EntryState::Unreadable || n.state == EntryState::Partial) && p.state == EntryState::Read)
            p.state = EntryState::Partial;
    }
}

const IndexNode &ScanWalker::root() const
{
    return m->node(0);
}

bool ScanWalker::save(const std::filesystem::path &file, const Json &report, std::string *error)
{
    Impl &s = *m;
    // Lay the arenas end to end and turn each name reference into an offset in that pool.
    std::vector<std::uint64_t> base(s.arenas.size(), 0);
    std::vector<std::string_view> pool;
    std::uint64_t total = 0;
    for (std::size_t a = 0; a < s.arenas.size(); ++a) {
        base[a] = total;
        const NameArena &arena = s.arenas[a];
        for (std::uint64_t at = 0; at < arena.position; at += kNameChunk) {
            const std::size_t len = static_cast<std::size_t>(std::min<std::uint64_t>(kNameChunk, arena.position - at));
            pool.emplace_back(arena.chunks[at / kNameChunk].get(), len);
        }
        total += arena.position;
    }
    std::vector<std::span<const IndexNode>> chunks;
    for (std::uint64_t first = 0; first < s.nodeCount; first += kNodeChunk) {
        IndexNode *chunk = s.nodeChunks[first >> kNodeChunkShift];
        const std::size_t len = static_cast<std::size_t>(std::min<std::uint64_t>(kNodeChunk, s.nodeCount - first));
        for (std::size_t i = 0; i < len; ++i) {
            IndexNode &n = chunk[i];
            const std::uint64_t arena = n.nameOffset >> kArenaShift;
            n.nameOffset = base[arena] + (n.nameOffset & ((std::uint64_t(1) << kArenaShift) - 1));
        }
        chunks.emplace_back(chunk, len);
    }
    if (s.spoolMap && file == s.options.indexFile) {
        // The nodes already stand where the file wants them.
        const int fd = s.spoolFd;
        s.spoolFd = -1; // finish() closes it and removes the file on failure
        return ScanIndexWriter::finish(fd, s.spoolPath, file, chunks, pool, report, error);
    }
    return ScanIndexWriter::write(file, chunks, pool, report, error);
}

} // namespace sorvik::engine
