#pragma once
// The one reader of the shared container in a program: reads the files that program shows on a worker
// thread, a file again only when it was replaced, changed or removed since, and hands each new snapshot
// to its listeners on the main thread. Records the program wrote itself are handed in and published
// without being read back. Everything but the reading lives on the main thread.

#include "shared/core/Executor.h"
#include "shared/files/SharedFiles.h"
#include "shared/files/SharedSnapshot.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace sorvik {

class SharedFilesReader
{
public:
    enum class File { summary, activity, history, monitor, daily, hourly, apps };
    using Files = std::set<File>;
    // changed: the files whose records differ from the snapshot before; empty when nothing did.
    using Listener = std::function<void(const SharedSnapshot &snapshot, const Files &changed)>;
    using Token = std::uint64_t;

    // files: the container, none without one (every snapshot is then empty); wanted: the files this
    // program shows, the others are never read.
    SharedFilesReader(std::optional<SharedFiles> files, Files wanted, Executor &main, Executor &worker);
    ~SharedFilesReader();
    SharedFilesReader(const SharedFilesReader &) = delete;
    SharedFilesReader &operator=(const SharedFilesReader &) = delete;

    // Looks at the wanted files on the worker and publishes a snapshot, with whatever changed read anew.
    void refresh();
    // A record this program has just written: published as it is, and its file is not read back.
    void publish(DiskActivity activity);
    void publish(DailyActivity daily);
    void publish(HourlyActivity hourly);
    void publish(AppActivity apps);
    void publish(UsageHistory history);

    Token subscribe(Listener listener);
    void unsubscribe(Token token);

    // The newest snapshot published; empty until the first one.
    const SharedSnapshot &snapshot() const { return m_snapshot; }
    // Whether a snapshot has been published yet.
    bool hasRead() const { return m_hasRead; }
    const std::optional<SharedFiles> &files() const { return m_files; }

    static Files all();
    // The wanted files read at once on the calling thread, for tools and tests that draw a fixture
    // container without a worker.
    static SharedSnapshot readNow(const SharedFiles &files, const Files &wanted = all());

private:
    struct Worker;

    template<typename Record>
    void publishWritten(File file, std::optional<Record> SharedSnapshot::*field, Record record);
    // Hands a snapshot from the worker to the main thread, where the reader (if still there) publishes it.
    static void deliver(Executor &main, const std::shared_ptr<SharedFilesReader *> &self, SharedSnapshot snapshot,
                        Files changed);
    void received(SharedSnapshot snapshot, Files changed);

    std::optional<SharedFiles> m_files;
    Executor &m_main;
    Executor &m_worker;
    std::shared_ptr<Worker> m_state;
    // Answers from the worker reach the reader through this; it is cleared when the reader goes.
    std::shared_ptr<SharedFilesReader *> m_self;
    SharedSnapshot m_snapshot;
    bool m_hasRead = false;
    std::map<Token, Listener> m_listeners;
    Token m_nextToken = 1;
};

} // namespace sorvik
