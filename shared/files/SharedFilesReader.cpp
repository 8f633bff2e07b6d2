/*
 * Keeps a snapshot of the container's records current and passes it to listeners. The stamps and
 * working snapshot sit in a Worker object that the reader's tasks use on the worker executor;
 * listeners and the published copy belong to the main one. refresh and publish post a task that
 * updates the Worker, then deliver posts a copy of the snapshot back, where received stores it and
 * tells the listeners. Tasks hold the Worker and a cell pointing to the reader through shared
 * pointers, so they may outlive the reader, whose destructor clears the cell.
 */
#include "shared/files/SharedFilesReader.h"

#include <chrono>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace sorvik {
namespace {

using File = SharedFilesReader::File;

// What tells one version of a file from another: writers replace files by renaming a new one over
// them, so a new version has a new inode even when its size and time stay the same.
struct Stamp
{
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;
    bool operator==(const Stamp &) const = default;
};

// A failed stat gives the same empty stamp as a missing file, so two failures in a row compare
// equal and cause no new read.
Stamp stampOf(const std::filesystem::path &path)
{
    struct stat info = {};
    if (::stat(path.c_str(), &info) != 0)
        return Stamp {};
    return Stamp { true,
                   static_cast<std::uint64_t>(info.st_dev),
                   static_cast<std::uint64_t>(info.st_ino),
                   static_cast<std::int64_t>(info.st_size),
                   static_cast<std::int64_t>(info.st_mtim.tv_sec),
                   static_cast<std::int64_t>(info.st_mtim.tv_nsec) };
}

std::optional<SystemTime> modifiedAt(const Stamp &stamp)
{
    if (!stamp.exists)
        return std::nullopt;
    using namespace std::chrono;
    return SystemTime(duration_cast<SystemTime::duration>(seconds(stamp.seconds) + nanoseconds(stamp.nanoseconds)));
}

std::string_view nameOf(File file)
{
    switch (file) {
    case File::summary:
        return SharedFiles::summaryName;
    case File::activity:
        return SharedFiles::activityName;
    case File::history:
        return SharedFiles::historyName;
    case File::monitor:
        return SharedFiles::monitorName;
    case File::daily:
        return SharedFiles::dailyActivityName;
    case File::hourly:
        return SharedFiles::hourlyActivityName;
    case File::apps:
        return SharedFiles::appActivityName;
    }
    return {};
}

// Sets a field of the snapshot; true when its value changed.
template<typename Record> bool assign(std::optional<Record> &field, std::optional<Record> value)
{
    if (field == value)
        return false;
    field = std::move(value);
    return true;
}

} // namespace

// What lives on the worker: the stamps of the versions read and the snapshot built from them.
struct SharedFilesReader::Worker
{
    std::optional<SharedFiles> files;
    Files wanted;
    // Missing files get an entry too, so an absent file is tried once and then again only when it
    // appears.
    std::map<File, Stamp> stamps;
    SharedSnapshot snapshot;

    Files refresh();
    bool read(File file, const Stamp &stamp);
    // The stamp of a file this program has just written, so that version is not read back.
    void written(File file) { stamps[file] = stampOf(files->directory / nameOf(file)); }
};

SharedFilesReader::Files SharedFilesReader::Worker::refresh()
{
    Files changed;
    if (!files)
        return changed;
    for (const File file : wanted) {
        const Stamp stamp = stampOf(files->directory / nameOf(file));
        const auto known = stamps.find(file);
        if (known != stamps.end() && known->second == stamp)
            continue;
        // The stamp was taken before the read on purpose. If a writer replaces the file in
        // between, the older stamp stays on record and the next refresh reads again; a stamp taken
        // afterwards could hide a version that was never read.
        stamps[file] = stamp;
        if (read(file, stamp))
            changed.insert(file);
    }
    return changed;
}

bool SharedFilesReader::Worker::read(File file, const Stamp &stamp)
{
    switch (file) {
    case File::summary: {
        // Kept out of the return expression so that both fields are updated: a short circuit on
        // the date would skip reading the summary. A summary rewritten with equal contents still
        // counts as changed when its date differs.
        const bool moved = assign(snapshot.summaryModifiedAt, modifiedAt(stamp));
        return assign(snapshot.summary, files->readSummary()) || moved;
    }
    case File::activity:
        return assign(snapshot.activity, files->readActivity());
    case File::history:
        return assign(snapshot.history, files->readHistory());
    case File::monitor:
        return assign(snapshot.monitor, files->readMonitorState());
    case File::daily:
        return assign(snapshot.daily, files->readDailyActivity());
    case File::hourly:
        return assign(snapshot.hourly, files->readHourlyActivity());
    case File::apps:
        return assign(snapshot.apps, files->readAppActivity());
    }
    return false;
}

SharedFilesReader::SharedFilesReader(std::optional<SharedFiles> files, Files wanted, Executor &main, Executor &worker)
    : m_files(std::move(files))
    , m_main(main)
    , m_worker(worker)
    , m_state(std::make_shared<Worker>())
    , m_self(std::make_shared<SharedFilesReader *>(this))
{
    // Set directly from this thread, which works because no task that uses the state has been
    // posted yet.
    m_state->files = m_files;
    m_state->wanted = std::move(wanted);
}

SharedFilesReader::~SharedFilesReader()
{
    *m_self = nullptr;
}

SharedFilesReader::Files SharedFilesReader::all()
{
    return { File::summary, File::activity, File::history, File::monitor, File::daily, File::hourly, File::apps };
}

SharedSnapshot SharedFilesReader::readNow(const SharedFiles &files, const Files &wanted)
{
    // A new Worker has no stamps, so each wanted file is read.
    Worker once;
    once.files = files;
    once.wanted = wanted;
    once.refresh();
    return once.snapshot;
}

void SharedFilesReader::refresh()
{
    // The task captures the shared state and not this, since the reader may be gone when it runs.
    // The main executor is captured by reference and must outlive queued tasks.
    m_worker.post([state = m_state, self = m_self, &main = m_main] {
        Files changed = state->refresh();
        deliver(main, self, state->snapshot, std::move(changed));
    });
}

// Call this after the file has been written, since the stamp is taken from what is on disk when
// the task runs. The next refresh then finds an equal stamp and skips the file. The work goes
// through the worker because stamps and snapshot are changed there.
template<typename Record>
void SharedFilesReader::publishWritten(File file, std::optional<Record> SharedSnapshot::*field, Record record)
{
    m_worker.post([state = m_state, self = m_self, &main = m_main, file, field, record = std::move(record)]() mutable {
        Files changed;
        if (state->files)
            state->written(file);
        // A record of an unwanted file is dropped, but a snapshot is still delivered, with an
        // empty changed set.
        if (state->wanted.contains(file) && assign(state->snapshot.*field, std::optional(std::move(record))))
            changed.insert(file);
        deliver(main, self, state->snapshot, std::move(changed));
    });
}

void SharedFilesReader::publish(DiskActivity activity)
{
    publishWritten(File::activity, &SharedSnapshot::activity, std::move(activity));
}

void SharedFilesReader::publish(DailyActivity daily)
{
    publishWritten(File::daily, &SharedSnapshot::daily, std::move(daily));
}

void SharedFilesReader::publish(HourlyActivity hourly)
{
    publishWritten(File::hourly, &SharedSnapshot::hourly, std::move(hourly));
}

void SharedFilesReader::publish(AppActivity apps)
{
    publishWritten(File::apps, &SharedSnapshot::apps, std::move(apps));
}

// The file never holds the points, so neither does what is published.
void SharedFilesReader::publish(UsageHistory history)
{
    publishWritten(File::history, &SharedSnapshot::history, history.withoutPoints());
}

SharedFilesReader::Token SharedFilesReader::subscribe(Listener listener)
{
    // Tokens count up from 1 and are not reused, so an old token cannot remove a later listener. A
    // new listener hears nothing until the next delivery.
    const Token token = m_nextToken++;
    m_listeners.emplace(token, std::move(listener));
    return token;
}

void SharedFilesReader::unsubscribe(Token token)
{
    m_listeners.erase(token);
}

void SharedFilesReader::deliver(Executor &main, const std::shared_ptr<SharedFilesReader *> &self,
                                SharedSnapshot snapshot, Files changed)
{
    main.post([self, snapshot = std::move(snapshot), changed = std::move(changed)]() mutable {
        // Checked when the task runs on the main thread, where the reader is also destroyed, so it
        // cannot go between this check and the call.
        if (*self)
            (*self)->received(std::move(snapshot), std::move(changed));
    });
}

void SharedFilesReader::received(SharedSnapshot snapshot, Files changed)
{
    // Stored before the listeners are told, so snapshot() already agrees with what they receive.
    m_snapshot = std::move(snapshot);
    m_hasRead = true;
    // A listener may leave (or another come) while it is told.
    std::vector<Token> tokens;
    for (const auto &[token, listener] : m_listeners)
        tokens.push_back(token);
    for (const Token token : tokens) {
        // Looked up again because an earlier listener may have removed this one: if 1 unsubscribes
        // 2, only 3 is still called. A listener added meanwhile is not in tokens and waits for the
        // next delivery.
        const auto it = m_listeners.find(token);
        if (it != m_listeners.end())
            it->second(m_snapshot, changed);
    }
}

} // namespace sorvik
