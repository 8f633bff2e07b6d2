/*
 * Walks a folder tree with a pool of threads and fills one in-memory table of entries that can be
 * saved as an index. Folders travel as tasks on a shared stack: a worker lists a folder, reserves
 * consecutive ids for its children, writes their names, stats each one and turns the sub-folders
 * into new tasks. The table, the task stack, the device list and the hard-link sets are shared
 * under separate locks, while folder records and counters belong to one worker. The calling thread
 * polls for a stop request and reports progress until the stack is empty and no worker is busy.
 * walk() comes first, then summarize() once to add the sums up the tree, then save().
 */
#include "engine/scan/ScanWalker.h"

#include "engine/core/EntryStat.h"
#include "engine/core/FileTimes.h"
#include "engine/scan/Btrfs.h"
#include "engine/scan/NameFile.h"
#include "engine/scan/NameRecords.h"
#include "engine/scan/ScanIndexWriter.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace sorvik::engine {

namespace {

// Enough chunks to cover ids up to kNoNode. As an index it lies one past the last chunk, so
// reserve() also uses it to mean "no chunk".
constexpr std::size_t kMaxChunks = (std::size_t(ScanIndex::kNoNode) >> ScanTable::kChunkShift) + 1;
constexpr std::size_t kArenaChunk = std::size_t(1) << 20;
constexpr std::size_t kShareEvery = 64; // sub-folders found before a worker hands them on

using Folder = ScanTable::Folder;

// Lays out the record that the getdents64 system call writes, so the order and types of the fields
// must stay as they are.
struct linux_dirent64
{
    ino64_t d_ino;
    off64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[1]; // really as long as the record says
};

// An unsigned sum that overflows wraps to less than either operand: 5 + UINT64_MAX gives 4, which
// is below 5, so the result is held at UINT64_MAX.
std::uint64_t addSat(std::uint64_t a, std::uint64_t b)
{
    const std::uint64_t s = a + b;
    return s < a ? UINT64_MAX : s;
}

// Append-only bytes of one thread; what is added never moves, so other threads may read it once they
// learn about it through the task stack.
struct ByteArena
{
    // Growing this vector moves the pointers but not the blocks they own, so addresses handed out
    // earlier stay valid.
    std::vector<std::unique_ptr<char[]>> chunks;
    char *free = nullptr;
    std::size_t left = 0;

    const char *add(const char *data, std::size_t size)
    {
        // A request that does not fit starts a new chunk and gives up the rest of the old one. One
        // larger than kArenaChunk gets a chunk of exactly its size.
        if (size > left) {
            const std::size_t chunk = std::max(kArenaChunk, size);
            chunks.emplace_back(new char[chunk]);
            free = chunks.back().get();
            left = chunk;
        }
        char *at = free;
        if (size == 0) // an empty folder has no name records
            return at;
        std::memcpy(at, data, size);
        free += size;
        left -= size;
        return at;
    }
};

// One folder waiting to be read. The descriptor travels with the task: whoever takes the task from
// the stack, or throws it away, has to close it.
struct Task
{
    Folder *folder;
    int fd; // an open descriptor of the folder, or -1 to open it by path
    std::uint64_t mountId = 0; // the mount the folder lies on (0: unknown)
    std::uint64_t device = 0; // the folder's st_dev
    std::uint16_t fs = 0; // which btrfs the folder lies on (kNotBtrfs, kUnknownFs, or a number of Impl::fsids)
};

constexpr std::uint16_t kNotBtrfs = 0;
constexpr std::uint16_t kUnknownFs = 0xFFFF;

// One per worker, aligned to 64 bytes so that workers do not slow each other by writing to the
// same cache line. Atomic because totals() may read them during the walk.
struct Counters
{
    alignas(64) std::atomic<std::uint64_t> directories { 0 };
    std::atomic<std::uint64_t> files { 0 };
    std::atomic<std::uint64_t> bytes { 0 };
};

// Holds an offset instead of a pointer because the name buffer may move while the listing is still
// adding to it.
struct PendingEntry
{
    std::uint32_t nameAt; // into the per-folder name buffer
    std::uint16_t nameLength;
    unsigned char type;
};

// What one worker owns: the folders it found, their own names, and where their children's names go.
struct WorkerStore
{
    // Has to be a container that keeps its elements in place when it grows at the end: tasks and
    // the parent links of other folders hold pointers to these records.
    std::deque<Folder> folders;
    ByteArena ownNames;
    ByteArena names; // when there is no name file
    std::optional<NameFile::Appender> appender; // when there is
    // The last device looked up and its index, so that a run of entries on one device takes
    // deviceMutex once. The start value stands for nothing looked up yet.
    std::uint64_t lastDevice = ~std::uint64_t(0);
    std::uint16_t lastDeviceIndex = 0;
};

} // namespace

struct ScanWalker::Impl
{
    Options options;

    ScanTable table;
    // Null when names are kept in the workers' arenas. The table gets a plain pointer to it, so
    // this owner has to live as long as the table is used.
    std::unique_ptr<NameFile> nameFile;
    // Guards the id count, the filling of chunk slots, allocating and tooMany.
    std::mutex nodeMutex;
    bool tooMany = false;

    std::vector<WorkerStore> stores;
    std::vector<Counters> counters;
    Folder rootFolder;
    std::uint64_t rootOwnBytes = 0; // the root's own blocks, before the files straight inside are added

    // Guards table.devices; wideMutex below guards the values that do not fit their narrow
    // columns.
    std::mutex deviceMutex;
    std::mutex wideMutex;

    // Guards tasks, busy and finished. They are changed together under it, because the end of the
    // walk is recognised from an empty stack and no busy worker at the same moment.
    std::mutex taskMutex;
    std::condition_variable taskReady;
    std::vector<Task> tasks;
    // Workers that hold a task, including the sub-folder a worker keeps for itself without putting
    // it on the stack.
    unsigned busy = 0;
    bool finished = false;
    // Set by a stop request and by failures that make the table useless, and not cleared again.
    // Workers then drain the remaining tasks, closing descriptors without reading.
    std::atomic<bool> halt { false };

    std::atomic<int> openFds { 0 };
    // A target for openFds, not an exact cap: workers check it without a lock. This value stays in
    // use when the descriptor limit cannot be read.
    int fdBudget = 256;

    // Hard-linked inodes are spread over this many sets, each with its own lock, so that workers
    // seldom wait for one another.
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
    std::atomic<std::uint64_t> readErrors { 0 };

    // The btrfs file systems met, the subvolumes walked (by device: each subvolume has its own, the
    // same at every mount of it), the mounts entered, and whether a read-only subvolume was left out.
    std::mutex fsMutex;
    // A file system's number is its position here plus one, which leaves 0 for kNotBtrfs. Entries
    // are not removed, so numbers held by tasks stay right.
    std::vector<Btrfs::Fsid> fsids;
    std::set<dev_t> subvolumes;
    std::set<std::uint64_t> mountsWalked;
    std::atomic<bool> snapshots { false };

    ~Impl()
    {
        // The chunks come from calloc, so they go back through free, which accepts the null slots
        // too.
        for (ScanTable::Chunk *chunk : table.chunks)
            std::free(chunk);
    }

    // Reserves count consecutive ids; false when the id space is used up. One worker at a time
    // allocates (and zeroes) a chunk, outside the lock; it also fetches the next chunk ahead, so the
    // others rarely wait for memory.
    std::condition_variable chunkReady;
    // The index of the chunk being allocated, or kMaxChunks when nobody is allocating.
    std::size_t allocating = kMaxChunks;

    // Suppose the ids end in chunk 3 and the request reaches into the middle of chunk 5, which is
    // missing. The first pass allocates 5, and the second takes the ids. If chunk 6 is missing too
    // and nobody else is allocating, this call also fetches 6 before it returns.
    bool reserve(std::uint32_t count, NodeId &first)
    {
        std::unique_lock lock(nodeMutex);
        bool reserved = false;
        for (;;) {
            std::size_t job = kMaxChunks;
            if (!reserved) {
                // The total has to stay below kNoNode so that no entry is given the id that means
                // "none". The failed request leaves the count unchanged.
                if (table.nodeCount + count >= ScanIndex::kNoNode) {
                    tooMany = true;
                    return false;
                }
                const std::uint64_t end = table.nodeCount + count;
                std::size_t missing = kMaxChunks;
                // Looks for the first missing chunk between the next free id and the last id
                // wanted. A count of zero needs none.
                for (std::uint64_t c = table.nodeCount >> ScanTable::kChunkShift;
                     count && c <= ((end - 1) >> ScanTable::kChunkShift); ++c) {
                    if (!table.chunks[c]) {
                        missing = static_cast<std::size_t>(c);
                        break;
                    }
                }
                if (missing == kMaxChunks) {
                    first = static_cast<NodeId>(table.nodeCount);
                    table.nodeCount = end;
                    reserved = true;
                    // The chunk that the next free id falls into, or the one after it if that
                    // exists. Fetching it is optional, so the call returns at once when another
                    // worker is already allocating.
                    std::size_t ahead = static_cast<std::size_t>(end >> ScanTable::kChunkShift);
                    if (ahead < kMaxChunks && table.chunks[ahead])
                        ++ahead;
                    if (ahead >= kMaxChunks || table.chunks[ahead] || allocating != kMaxChunks)
                        return true;
                    job = ahead;
                } else if (allocating != kMaxChunks) {
                    // The chunk being allocated may be the one needed here. Everything is worked
                    // out again after waking, since other workers may have taken ids meanwhile.
                    chunkReady.wait(lock);
                    continue;
                } else {
                    job = missing;
                }
            }
            // Marked before the lock is released; otherwise two workers could allocate the same
            // chunk and one block would be lost.
            allocating = job;
            lock.unlock();
            // Zeroed by calloc, which skips clearing the fresh pages the kernel hands out zeroed anyway.
            auto *fresh = static_cast<ScanTable::Chunk *>(std::calloc(1, sizeof(ScanTable::Chunk)));
            if (!fresh)
                throw std::bad_alloc();
            lock.lock();
            table.chunks[job] = fresh;
            allocating = kMaxChunks;
            chunkReady.notify_all();
            // With the ids already taken, this was just the chunk ahead. Otherwise go round again,
            // because the id count may have moved while the lock was free.
            if (reserved)
                return true;
        }
    }

    // Climbs to the root, whose own name is the whole start path, then joins the names downwards:
    // "/data", "a", "b" gives "/data/a/b". It reads ownName, which walk() clears at the end, so it
    // works only during the walk.
    std::string pathOf(const Folder *folder)
    {
        std::vector<const Folder *> chain;
        for (const Folder *f = folder; f; f = f->parent)
            chain.push_back(f);
        std::string out(chain.back()->ownName, chain.back()->ownNameLength);
        for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it) {
            // A start path that ends in a slash, such as "/", must not get a second one.
            if (out.back() != '/')
                out += '/';
            out.append((*it)->ownName, (*it)->ownNameLength);
        }
        return out;
    }

    // True the first time an inode with several names is met.
    bool firstSighting(dev_t dev, ino_t ino)
    {
        const DeviceInode key { static_cast<std::uint64_t>(dev), static_cast<std::uint64_t>(ino) };
        LinkShard &shard = linkShards[(DeviceInodeHash()(key) >> 7) % kLinkShards];
        std::lock_guard lock(shard.mutex);
        // Looking up and adding are one step under the lock, so of several workers meeting the
        // same inode exactly one gets true.
        return shard.seen.insert(key).second;
    }

    // The index of a device in the table; false when there are more devices than the index can name.
    bool deviceIndex(WorkerStore &store, std::uint64_t device, std::uint16_t &index)
    {
        if (device != store.lastDevice) {
            std::lock_guard lock(deviceMutex);
            auto &devices = table.devices;
            const auto at =
                static_cast<std::size_t>(std::find(devices.begin(), devices.end(), device) - devices.begin());
            if (at == devices.size()) {
                // Indexes run from 0 to 65535. With 65535 devices known the next one still gets
                // index 65535; after that a new device is refused.
                if (devices.size() > 0xFFFF)
                    return false;
                devices.push_back(device);
            }
            store.lastDeviceIndex = static_cast<std::uint16_t>(at);
            store.lastDevice = device;
        }
        index = store.lastDeviceIndex;
        return true;
    }

    // Takes the values that a narrow column turned down. The lock is needed because workers
    // filling different chunks share this store.
    void keepWide(ScanTable::Chunk &c, ScanTable::WideColumn column, std::size_t at, std::uint64_t value)
    {
        std::lock_guard lock(wideMutex);
        table.setWide(c, column, at, value);
    }

    // An entry's times and inode, each in its narrow column or kept aside.
    void setTimesAndInode(ScanTable::Chunk &c, std::size_t at, const struct stat &st)
    {
        const std::int64_t modified = unixMillis(st.st_mtim), opened = unixMillis(st.st_atim);
        if (!c.setModifiedMs(at, modified))
            keepWide(c, ScanTable::kWideModified, at, static_cast<std::uint64_t>(modified));
        if (!c.setOpenedMs(at, opened))
            keepWide(c, ScanTable::kWideOpened, at, static_cast<std::uint64_t>(opened));
        if (!c.setInode(at, st.st_ino))
            keepWide(c, ScanTable::kWideInodes, at, st.st_ino);
    }

    // Whether to walk into a folder where another mount starts.
    bool allowed(const EntryStat &folder) const
    {
        if (folder.mountId != 0 && !options.mounts.empty())
            return options.mounts.count(folder.mountId) > 0;
        return !folder.mountRoot && options.devices.count(folder.st.st_dev) > 0;
    }

    // Which btrfs an open folder lies on: kNotBtrfs, or its number in fsids.
    std::uint16_t fsOf(int fd)
    {
        const auto id = Btrfs::fsid(fd);
        if (!id)
            return kNotBtrfs;
        std::lock_guard lock(fsMutex);
        const auto at = std::find(fsids.begin(), fsids.end(), *id);
        if (at != fsids.end())
            return static_cast<std::uint16_t>(at - fsids.begin() + 1);
        // The highest number given out is 0xFFFE, because 0xFFFF means unknown. Any further file
        // system is treated as not btrfs, so the options decide about it.
        if (fsids.size() + 1 >= kUnknownFs)
            return kNotBtrfs;
        fsids.push_back(*id);
        return static_cast<std::uint16_t>(fsids.size());
    }

    // True the first time a subvolume is entered (it may be mounted at several places).
    bool firstVisit(dev_t subvolume)
    {
        std::lock_guard lock(fsMutex);
        return subvolumes.insert(subvolume).second;
    }

    void noteMount(std::uint64_t mountId)
    {
        // Zero means the mount id is unknown, so there is nothing to record.
        if (mountId == 0)
            return;
        std::lock_guard lock(fsMutex);
        mountsWalked.insert(mountId);
    }

    bool crossSubvolume(const Task &parent, const EntryStat &entry, int dirFd, const char *name, int &childFd,
                        std::uint16_t &childFs);
    bool cross(const Task &parent, const EntryStat &entry, int dirFd, const char *name, int &childFd,
               std::uint16_t &childFs);

    // Counterpart of openFolder(): using both keeps openFds in step with the descriptors really
    // held. Relaxed order is enough because the count only steers the budget.
    void closeFd(int fd)
    {
        ::close(fd);
        openFds.fetch_sub(1, std::memory_order_relaxed);
    }

    int openFolder(int parentFd, const char *name)
    {
        // O_NOFOLLOW and O_DIRECTORY make the open fail if the folder was replaced by a link or a
        // file after it was looked at. On failure errno is left for the caller.
        const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0)
            openFds.fetch_add(1, std::memory_order_relaxed);
        return fd;
    }

    // Working space of one worker, reused from folder to folder so that the memory is not
    // allocated anew each time.
    struct Buffers
    {
        std::vector<char> dirents = std::vector<char>(64 * 1024);
        std::string names;
        std::vector<PendingEntry> pending;
        std::string records;
        std::vector<Task> subfolders;
    };

    // Puts found sub-folders on the shared stack, or closes them once the walk stops; taskMutex held.
    void pushTasks(std::vector<Task> &found)
    {
        // Halt is checked under the lock, so tasks found after walk() has emptied the stack are
        // closed here instead of being left on it.
        for (const Task &t : found) {
            if (halt.load(std::memory_order_relaxed)) {
                if (t.fd >= 0)
                    closeFd(t.fd);
            } else {
                tasks.push_back(t);
            }
        }
        if (!found.empty())
            taskReady.notify_all();
        found.clear();
    }

    bool listFolder(int fd, Buffers &b);
    void readFolder(unsigned worker, Task task, Buffers &b);
    void workerLoop(unsigned worker);
};

// Whether to walk into a folder where another mount or another btrfs subvolume starts; childFd may be
// left open for the walk, childFs is the file system the folder lies on.
bool ScanWalker::Impl::cross(const Task &parent, const EntryStat &entry, int dirFd, const char *name, int &childFd,
                             std::uint16_t &childFs)
{
    // Another file system may start here. readFolder() finds out which one once the folder is
    // open.
    childFs = kUnknownFs;
    // The subvolume rule needs the parent's btrfs to compare with; without one, the options
    // decide.
    if (parent.fs != kNotBtrfs && parent.fs != kUnknownFs && Btrfs::isSubvolumeRoot(entry.st))
        return crossSubvolume(parent, entry, dirFd, name, childFd, childFs);
    return allowed(entry);
}

// A subvolume of the folder's own btrfs is part of its file system, nested or mounted beneath it: it is
// walked, once however often it is mounted, unless it is read-only. A read-only subvolume is a snapshot:
// its files are copies the file system keeps, not files to clean.
bool ScanWalker::Impl::crossSubvolume(const Task &parent, const EntryStat &entry, int dirFd, const char *name,
                                      int &childFd, std::uint16_t &childFs)
{
    // Telling which btrfs a folder is on and whether it is read-only takes an open descriptor.
    childFd = openFolder(dirFd, name);
    // The file system stays unknown. If the options allow the folder, readFolder() tries to open
    // it again and records the failure there.
    if (childFd < 0)
        return allowed(entry);
    childFs = fsOf(childFd);
    bool enter = false;
    // A subvolume root of a different file system gets no special treatment.
    if (childFs != parent.fs) {
        enter = allowed(entry);
    } else if (Btrfs::isReadOnly(childFd)) {
        snapshots.store(true, std::memory_order_relaxed);
    } else {
        // Whichever worker arrives first walks the subvolume; at its other mounts the folder is
        // recorded as excluded.
        enter = firstVisit(entry.st.st_dev);
    }
    // A folder that is entered keeps its descriptor, which saves opening it a second time.
    if (!enter) {
        closeFd(childFd);
        childFd = -1;
    }
    return enter;
}

// Reads the folder's entries into b.pending, sorted by name; false when the listing broke off.
bool ScanWalker::Impl::listFolder(int fd, Buffers &b)
{
    b.names.clear();
    b.pending.clear();
    bool whole = true;
    for (;;) {
        const long n = ::syscall(SYS_getdents64, fd, b.dirents.data(), b.dirents.size());
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // The entries read before the error stay in b.pending and are recorded; the folder is
            // then marked partial.
            whole = false;
            break;
        }
        for (long at = 0; at < n;) {
            const auto *d = reinterpret_cast<const linux_dirent64 *>(b.dirents.data() + at);
            at += d->d_reclen;
            // The name is reached by its offset because it runs past the single character declared
            // for it.
            const char *nm = reinterpret_cast<const char *>(d) + offsetof(linux_dirent64, d_name);
            if (nm[0] == '.' && (nm[1] == 0 || (nm[1] == '.' && nm[2] == 0)))
                continue;
            const std::size_t len = std::strlen(nm);
            b.pending.push_back(
                { static_cast<std::uint32_t>(b.names.size()), static_cast<std::uint16_t>(len), d->d_type });
            // The terminating zero is copied too, since the names are later passed to calls that
            // expect C strings; nameLength does not count it.
            b.names.append(nm, len + 1);
        }
        if (halt.load(std::memory_order_relaxed))
            break;
    }
    // Neighbours in name order share most of their names, which the index then stores once.
    const char *names = b.names.data();
    // Sorting has to come before ids are reserved: a child's id is the first id plus its place in
    // this order. The offsets into the name buffer stay correct, as only the entries move.
    std::sort(b.pending.begin(), b.pending.end(), [names](const PendingEntry &x, const PendingEntry &y) {
        return std::string_view(names + x.nameAt, x.nameLength) < std::string_view(names + y.nameAt, y.nameLength);
    });
    return whole;
}

// Works in a fixed order: open, list, reserve ids, write names, then stat the entries. Names come
// first because their records need just the listing. Each way out after the folder is open closes
// its descriptor.
void ScanWalker::Impl::readFolder(unsigned worker, Task task, Buffers &b)
{
    Counters &count = counters[worker];
    WorkerStore &store = stores[worker];
    Folder &self = *task.folder;
#ifdef SORVIK_TEST_HOOKS
    for (unsigned waited = 0; waited < options.folderDelayMs && !halt.load(); waited += 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
#endif
    int fd = task.fd;
    if (fd < 0) {
        const std::string path = pathOf(&self);
        fd = openFolder(AT_FDCWD, path.c_str());
        if (fd < 0) {
            // The parent's reader had marked this folder as read when it queued it, so the state
            // is corrected here.
            table.info(self.id) = EntryInfo::withState(table.info(self.id), EntryState::Unreadable);
            readErrors.fetch_add(1, std::memory_order_relaxed);
            return;
        }
    }

    if (task.fs == kUnknownFs)
        task.fs = fsOf(fd);
    bool partial = !listFolder(fd, b);
    NodeId first = 0;
    // An empty folder reserves nothing and keeps firstChild 0 with childCount 0, so the count has
    // to be checked before the first id is used.
    if (!b.pending.empty() && !reserve(static_cast<std::uint32_t>(b.pending.size()), first)) {
        halt.store(true);
        closeFd(fd);
        return;
    }
    // The children are found from these two numbers alone: first id 100 and count 3 mean ids 100,
    // 101 and 102.
    self.firstChild = first;
    self.childCount = static_cast<std::uint32_t>(b.pending.size());
    b.records.clear();
    std::string_view previous;
    for (std::size_t i = 0; i < b.pending.size(); ++i) {
        const std::string_view name(b.names.data() + b.pending[i].nameAt, b.pending[i].nameLength);
        // A record may build on the name before it. The folder's first name has none, and
        // restartsAt() picks further ids where a record starts afresh.
        NameRecords::append(b.records, previous, name,
                            i == 0 || NameRecords::restartsAt(first + static_cast<NodeId>(i)));
        previous = name;
    }
    self.namesSize = b.records.size();
    // The record bytes go to this worker's arena, with a pointer kept in the folder, or to the
    // name file, with their position kept in namesAt.
    if (!store.appender) {
        self.names = store.names.add(b.records.data(), b.records.size());
    } else if (!store.appender->add(b.records.data(), b.records.size(), self.namesAt)) {
        halt.store(true); // the walk fails with the file's error
        closeFd(fd);
        return;
    }

    // Summed locally and added to the shared counters once at the end, which spares an atomic
    // operation for each entry.
    std::uint64_t files = 0, bytes = 0;
    for (std::size_t i = 0; i < b.pending.size(); ++i) {
        // Looks for a halt at entries 1023, 2047 and so on, so that a huge folder does not hold up
        // a stop.
        if ((i & 1023) == 1023 && halt.load(std::memory_order_relaxed))
            break;
        const PendingEntry &e = b.pending[i];
        const char *nm = b.names.data() + e.nameAt;
        const NodeId id = first + static_cast<NodeId>(i);
        // Looked up for each entry because the ids of one folder may run across a chunk border.
        // The high bits of the id choose the chunk, the low bits the place in it.
        ScanTable::Chunk &c = *table.chunks[id >> ScanTable::kChunkShift];
        const std::size_t at = id & (ScanTable::kChunk - 1);

        EntryStat entry;
        if (!EntryStat::at(fd, nm, entry)) {
            // Gone since the folder was read, or not reachable: record what the folder said about it.
            const EntryKind kind = e.type == DT_DIR ? EntryKind::Folder
                : e.type == DT_LNK                  ? EntryKind::Symlink
                : e.type == DT_REG                  ? EntryKind::File
                                                    : EntryKind::Other;
            c.info[at] = EntryInfo::make(kind, EntryState::Unreadable);
            if (kind == EntryKind::Folder) {
                // A folder that cannot be examined still gets a record, so that summarize() can
                // pass its state to the parent, but no task is queued for it.
                Folder &child = store.folders.emplace_back();
                child.id = id;
                child.parent = &self;
                child.ownName = store.ownNames.add(nm, e.nameLength);
                child.ownNameLength = e.nameLength;
            } else {
                ++self.files;
                self.unreadableChild = true;
            }
            // An entry that has vanished is not counted as a read error. The folder still ends up
            // partial, because summarize() sees the unreadable child.
            if (errno != ENOENT)
                partial = true;
            continue;
        }
        const struct stat &st = entry.st;
        std::uint16_t device = 0;
        // The device list is full, so the entry cannot be described and the whole walk ends.
        if (!deviceIndex(store, st.st_dev, device)) {
            halt.store(true);
            break;
        }
        setTimesAndInode(c, at, st);
        if (!c.setDevice(at, device))
            keepWide(c, ScanTable::kWideDevices, at, device);
        // st_blocks counts units of 512 bytes whatever the file system's block size is: 8 blocks
        // are 4096 bytes.
        const std::uint64_t allocated = static_cast<std::uint64_t>(st.st_blocks) * 512;

        if (S_ISDIR(st.st_mode)) {
            Folder &child = store.folders.emplace_back();
            child.id = id;
            child.parent = &self;
            child.ownName = store.ownNames.add(nm, e.nameLength);
            child.ownNameLength = e.nameLength;
            const bool mountStarts = entry.startsMount(static_cast<dev_t>(task.device), task.mountId);
            int childFd = -1;
            // Without a mount in between, the child lies on the same file system as this folder,
            // which saves asking again.
            std::uint16_t childFs = task.fs;
            if (mountStarts && !cross(task, entry, fd, nm, childFd, childFs)) {
                // The times, inode and device are already set, but the folder's blocks are left
                // out of the sums and nothing beneath it is read.
                c.info[at] = EntryInfo::make(EntryKind::Folder, EntryState::Excluded, EntryInfo::kMountPoint);
                continue;
            }
            if (mountStarts)
                noteMount(entry.mountId);
            // Must be written before the task is shared, because the worker that reads the child
            // may change this state afterwards.
            c.info[at] = EntryInfo::make(EntryKind::Folder, EntryState::Read, mountStarts ? EntryInfo::kMountPoint : 0);
            // A folder's own blocks are kept in its own record; summarize() passes them up. The
            // progress count takes them right away.
            child.allocatedBytes = allocated;
            bytes += allocated;
#ifdef SORVIK_TEST_HOOKS
            if (!options.unreadableName.empty() && options.unreadableName == nm) {
                if (childFd >= 0)
                    closeFd(childFd);
                c.info[at] = EntryInfo::withState(c.info[at], EntryState::Unreadable);
                readErrors.fetch_add(1, std::memory_order_relaxed);
                continue;
            }
#endif
            // Over the budget the task goes out with -1, and its reader opens the folder by its
            // full path later.
            if (childFd < 0 && openFds.load(std::memory_order_relaxed) < fdBudget) {
                childFd = openFolder(fd, nm);
                if (childFd < 0) {
                    // Running out of descriptors says nothing about the folder itself, so it is
                    // queued to be opened later instead of being marked unreadable.
                    if (errno == EMFILE || errno == ENFILE) {
                        childFd = -1; // open by path later
                    } else {
                        c.info[at] = EntryInfo::withState(c.info[at], EntryState::Unreadable);
                        readErrors.fetch_add(1, std::memory_order_relaxed);
                        continue;
                    }
                }
            }
            // From here on the child record may belong to another worker, so it has to be complete
            // by now.
            b.subfolders.push_back({ &child, childFd, entry.mountId, static_cast<std::uint64_t>(st.st_dev), childFs });
            // A folder of many sub-folders takes long to read: let the other workers start on what it
            // holds instead of waiting for its last entry.
            if (b.subfolders.size() == kShareEvery) {
                std::lock_guard lock(taskMutex);
                pushTasks(b.subfolders);
            }
            continue;
        }

        const EntryKind kind = S_ISREG(st.st_mode) ? EntryKind::File
            : S_ISLNK(st.st_mode)                  ? EntryKind::Symlink
                                                   : EntryKind::Other;
        if (!c.setLogicalBytes(at, static_cast<std::uint64_t>(st.st_size)))
            keepWide(c, ScanTable::kWideLogical, at, static_cast<std::uint64_t>(st.st_size));
        ++self.files;
        self.logicalBytes = addSat(self.logicalBytes, static_cast<std::uint64_t>(st.st_size));
        ++files;
        // A file with three names, 1000 bytes and 8 blocks adds 3000 logical bytes but 4096
        // allocated bytes once. Which name carries the blocks depends on which worker gets there
        // first.
        if (st.st_nlink > 1 && !firstSighting(st.st_dev, st.st_ino)) {
            c.info[at] = EntryInfo::make(kind, EntryState::Read, EntryInfo::kRepeatedLink);
            continue;
        }
        c.info[at] = EntryInfo::make(kind, EntryState::Read);
        if (!c.setBlocks(at, static_cast<std::uint64_t>(st.st_blocks)))
            keepWide(c, ScanTable::kWideBlocks, at, static_cast<std::uint64_t>(st.st_blocks));
        self.allocatedBytes = addSat(self.allocatedBytes, allocated);
        bytes += allocated;
    }
    closeFd(fd);
    if (partial) {
        // Set after the loop, when the state of this folder has no other writer: its parent's
        // reader finished with it before queuing it.
        table.info(self.id) = EntryInfo::withState(table.info(self.id), EntryState::Partial);
        readErrors.fetch_add(1, std::memory_order_relaxed);
    }
    count.directories.fetch_add(1, std::memory_order_relaxed);
    count.files.fetch_add(files, std::memory_order_relaxed);
    count.bytes.fetch_add(bytes, std::memory_order_relaxed);
}

void ScanWalker::Impl::workerLoop(unsigned worker)
{
    Buffers buffers;
    std::optional<Task> next;
    for (;;) {
        if (!next) {
            std::unique_lock lock(taskMutex);
            // A worker wakes for a task, for the end, or when nothing is queued and nobody is
            // busy, because a busy worker could still add tasks.
            taskReady.wait(lock, [&] { return !tasks.empty() || finished || (busy == 0 && tasks.empty()); });
            if (finished || tasks.empty()) {
                // The first worker to see that no work is left announces it to the other workers
                // and to walk().
                finished = true;
                taskReady.notify_all();
                lock.unlock();
                // Names still buffered have to reach the file. A failure here is noticed because
                // walk() reads halt after joining the threads.
                if (stores[worker].appender && !stores[worker].appender->flush())
                    halt.store(true);
                return;
            }
            // The newest task is taken first, which keeps the walk going deep before wide.
            next = tasks.back();
            tasks.pop_back();
            // Counted under the same lock that removed the task; otherwise others could see an
            // empty stack with nobody busy and end the walk early.
            ++busy;
        }
        const Task task = *next;
        next.reset();
        auto &subfolders = buffers.subfolders;
        subfolders.clear();
        if (halt.load(std::memory_order_relaxed)) {
            if (task.fd >= 0)
                closeFd(task.fd);
        } else {
            readFolder(worker, task, buffers);
        }
        // Keep one sub-folder for this worker (depth first keeps few folders open), share the rest.
        if (!subfolders.empty() && !halt.load(std::memory_order_relaxed)) {
            // The worker goes on with this one without passing through the stack, so it stays
            // counted in busy.
            next = subfolders.back();
            subfolders.pop_back();
        }
        std::lock_guard lock(taskMutex);
        // New tasks are pushed before busy goes down, under one lock, so that the walk is not
        // taken for finished between the two steps.
        pushTasks(subfolders);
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
    // The system may report 0 processors when it does not know the number, so at least one thread
    // is used.
    if (m->options.threads == 0)
        m->options.threads = std::max(1u, std::thread::hardware_concurrency());
    // Full size from the start: workers read slots without nodeMutex, which works because the
    // vector does not move and a slot is filled before its ids are given out.
    m->table.chunks.assign(kMaxChunks, nullptr);
}

ScanWalker::~ScanWalker() = default;

bool ScanWalker::walk(const std::function<void()> &onTick, unsigned tickMs)
{
    Impl &s = *m;
    const unsigned threads = s.options.threads;
    s.stores = std::vector<WorkerStore>(threads);
    s.counters = std::vector<Counters>(threads);
    std::size_t nameBuffer = NameFile::kBuffer;
#ifdef SORVIK_TEST_HOOKS
    if (s.options.nameBuffer)
        nameBuffer = s.options.nameBuffer;
#endif
    // When no name file results, the stores get no appender and the names stay in memory.
    s.nameFile = NameFile::create(s.options.nameDirs, nameBuffer);
    if (s.nameFile) {
        for (WorkerStore &store : s.stores)
            store.appender.emplace(*s.nameFile);
    }

    // Folders kept open while queued: a share of the descriptor limit, raised to its hard maximum.
    struct rlimit rl
    {
    };
    if (::getrlimit(RLIMIT_NOFILE, &rl) == 0) {
        // The limit is read again after the attempt to raise it, so the budget rests on what was
        // really granted.
        if (rl.rlim_cur < rl.rlim_max) {
            rl.rlim_cur = rl.rlim_max;
            ::setrlimit(RLIMIT_NOFILE, &rl);
            ::getrlimit(RLIMIT_NOFILE, &rl);
        }
        // Half the limit is left for other uses: a limit of 1024 gives 512, and one of 1048576 is
        // capped at 16384.
        s.fdBudget = static_cast<int>(std::min<rlim_t>(rl.rlim_cur / 2, 16384));
    }

    const int rootFd = ::open(s.options.root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rootFd < 0) {
        m_error = "Cannot read \"" + s.options.root + "\": " + std::strerror(errno);
        return false;
    }
    // The root was opened without openFolder(), so it is counted by hand; readFolder() closes it
    // through closeFd().
    s.openFds = 1;
    EntryStat rootStat;
    EntryStat::of(rootFd, rootStat);
    const struct stat &st = rootStat.st;
    NodeId rootId = 0;
    // The first id of a fresh table is 0, so the root sits at place 0 of chunk 0, which this call
    // allocates.
    s.reserve(1, rootId);
    s.table.root = s.options.root;
    // The root's device becomes index 0, the value stored for the root below.
    s.table.devices.push_back(st.st_dev);
    Folder &root = s.rootFolder;
    root.id = rootId;
    // Points into table.root, so that string must not change while the walk may still build paths
    // from it.
    root.ownName = s.table.root.data();
    root.ownNameLength = static_cast<std::uint32_t>(s.table.root.size());
    root.allocatedBytes = static_cast<std::uint64_t>(st.st_blocks) * 512;
    s.rootOwnBytes = root.allocatedBytes;
    ScanTable::Chunk &c = *s.table.chunks[0];
    c.info[0] = EntryInfo::make(EntryKind::Folder, EntryState::Read);
    s.setTimesAndInode(c, 0, st);
    c.setDevice(0, 0);
    const std::uint16_t rootFs = s.fsOf(rootFd);
    // Without this, another mount of the root's own subvolume further down would be walked as if
    // it were new.
    if (rootFs != kNotBtrfs)
        s.firstVisit(st.st_dev);
    s.noteMount(rootStat.mountId);
    // Needs no lock, because the threads start afterwards. The task now owns rootFd.
    s.tasks.push_back({ &root, rootFd, rootStat.mountId, static_cast<std::uint64_t>(st.st_dev), rootFs });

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
        // Empties the stack so that waiting workers can finish. This repeats in each round until
        // the last worker is done.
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
            // Runs on the calling thread with taskMutex released, so a slow callback does not hold
            // up the workers.
            onTick();
        }
    }
    for (auto &t : pool)
        t.join();
    // Folders' own names only serve to open them by path while walking.
    for (WorkerStore &store : s.stores) {
        // The appenders and own names go, but the arenas with the children's names stay: the
        // folder records still point into them.
        store.appender.reset();
        store.ownNames = {};
        for (Folder &f : store.folders)
            f.ownName = nullptr;
    }
    s.rootFolder.ownName = nullptr;
    // A plain pointer, null when names are in memory; the file itself remains owned here.
    s.table.nameFile = s.nameFile.get();
    if (s.nameFile && !s.nameFile->error().empty())
        m_error = s.nameFile->error();
    else if (s.tooMany)
        m_error = "The folder holds more entries than one scan can record.";
    // False for any halt. After a stop request with no other failure, no message is set here.
    return !s.halt.load();
}

ScanWalker::Totals ScanWalker::totals() const
{
    Totals t;
    // The counters hold what was found inside folders, so the root's own blocks have to be added.
    // During a walk the sums may mix slightly different moments.
    t.allocatedBytes = m->rootOwnBytes;
    for (const auto &c : m->counters) {
        t.directoriesRead += c.directories.load(std::memory_order_relaxed);
        t.filesSeen += c.files.load(std::memory_order_relaxed);
        t.allocatedBytes += c.bytes.load(std::memory_order_relaxed);
    }
    return t;
}

std::set<std::uint64_t> ScanWalker::mountsWalked() const
{
    // The lock lets this be called while workers are still adding mounts; the caller gets a copy.
    std::lock_guard lock(m->fsMutex);
    return m->mountsWalked;
}

bool ScanWalker::snapshotsSeen() const
{
    return m->snapshots.load();
}

bool ScanWalker::stopped() const
{
    // True after any halt, so also when the ids ran out or the name file failed, not just after a
    // stop request.
    return m->halt.load();
}

std::uint64_t ScanWalker::readErrors() const
{
    return m->readErrors.load();
}

// Call it once, after walk(): the sums are added into the parents' own records, so a second run
// would count them again.
void ScanWalker::summarize()
{
    Impl &s = *m;
    std::vector<Folder *> folders { &s.rootFolder };
    for (auto &store : s.stores) {
        for (Folder &f : store.folders)
            folders.push_back(&f);
    }
    // Children have larger ids than their folder: add each folder to its parent from the last up.
    std::sort(folders.begin(), folders.end(), [](const Folder *a, const Folder *b) { return a->id > b->id; });
    s.table.folders.assign(folders.begin(), folders.end());
    for (Folder *f : folders) {
        std::uint8_t &info = s.table.info(f->id);
        // Just folders still marked as read are lowered to partial, so a stronger state such as
        // unreadable is kept.
        if (f->unreadableChild && EntryInfo::state(info) == EntryState::Read)
            info = EntryInfo::withState(info, EntryState::Partial);
        Folder *p = f->parent;
        if (!p)
            continue;
        // With folder 5 inside folder 2 inside the root and 4096 bytes each, 5 is added to 2,
        // making 8192, before 2 is added to the root, making 12288.
        p->allocatedBytes = addSat(p->allocatedBytes, f->allocatedBytes);
        p->logicalBytes = addSat(p->logicalBytes, f->logicalBytes);
        p->files += f->files;
        const EntryState state = EntryInfo::state(info);
        std::uint8_t &parentInfo = s.table.info(p->id);
        // One unreadable folder deep down makes each folder above it partial, step by step up to
        // the root. An excluded folder does not.
        if ((state == EntryState::Unreadable || state == EntryState::Partial) &&
            EntryInfo::state(parentInfo) == EntryState::Read)
            parentInfo = EntryInfo::withState(parentInfo, EntryState::Partial);
    }
}

const ScanTable::Folder &ScanWalker::root() const
{
    return m->rootFolder;
}

bool ScanWalker::save(const std::filesystem::path &file, const Json &report, std::string *error)
{
    // The folder list and the summed sizes in the table are filled in by summarize(), so that has
    // to run before this.
    return ScanIndexWriter::write(file, m->table, report, error);
}

} // namespace sorvik::engine
