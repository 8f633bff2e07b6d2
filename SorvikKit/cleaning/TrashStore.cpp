/*
 * Holds the current Trash listing and keeps it fresh. A load asks the engine for the listing and
 * publishes either the listing or a failure text. Two things trigger further loads: the end of a
 * Trash deletion in the followed cleanup store, and changes reported by a watcher on the Trash
 * folders. While such a deletion runs, m_emptying holds back the watcher's reloads, and one load
 * follows when it ends. Each folder change also works out the watched paths again, because Trash
 * folders can come and go.
 */
#include "SorvikKit/cleaning/TrashStore.h"

#include "SorvikKit/channel/EngineQuery.h"
#include "SorvikKit/cleaning/CleanupStore.h"
#include "shared/volumes/MountedVolumes.h"

#include <QPointer>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace sorvik {
namespace {

// A real folder (never a link) owned by the user.
bool isOwnFolder(const std::filesystem::path &path, unsigned uid)
{
    struct stat st
    {
    };
    // lstat looks at a link itself and not at its target, so a symbolic link to a folder fails
    // S_ISDIR.
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == uid;
}

bool isStickyFolder(const std::filesystem::path &path)
{
    struct stat st
    {
    };
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX);
}

std::filesystem::path homeFolder()
{
    if (const char *home = std::getenv("HOME"))
        return home;
    if (const passwd *user = ::getpwuid(::getuid()))
        return user->pw_dir;
    return {};
}

// What the watcher looks at for one Trash folder: inotify reports only the folder's own entries, and
// trashing adds to files/ and info/.
void addWatched(std::vector<std::filesystem::path> &out, const std::filesystem::path &trash)
{
    out.push_back(trash);
    for (const char *inner : { "files", "info" }) {
        std::error_code error;
        if (std::filesystem::is_directory(trash / inner, error))
            out.push_back(trash / inner);
    }
}

// The nearest folder that exists at or above path, so its creation is noticed.
std::filesystem::path nearestExisting(std::filesystem::path path)
{
    std::error_code error;
    // If /home/u/.local/share exists without a Trash in it, the walk from its Trash path stops one
    // step up, at share. The root and the empty path end it whether or not they exist, since
    // parent_path leads no further from there.
    while (!path.empty() && path != path.root_path() && !std::filesystem::is_directory(path, error))
        path = path.parent_path();
    return path;
}

} // namespace

TrashStore::TrashStore(EngineClient &client, Executor &mainThread, QObject *parent)
    : QObject(parent)
    , m_client(client)
    , m_main(mainThread)
{ }

TrashStore::~TrashStore() = default;

void TrashStore::setReviewing(bool reviewing)
{
    // exchange stores the new value and hands back the old one, so setting the same value again
    // emits nothing.
    if (std::exchange(m_reviewing, reviewing) != reviewing)
        emit reviewingChanged();
}

void TrashStore::setChoosing(bool choosing)
{
    if (std::exchange(m_choosing, choosing) != choosing)
        emit choosingChanged();
}

// ---- loading -------------------------------------------------------------------------------------

void TrashStore::load(Done done)
{
    // Each load takes a new number and answered drops any other: when load 2 starts before load 1
    // has answered, the answer to load 1 is ignored even if it arrives last.
    const std::uint64_t generation = ++m_loadGeneration;
    QPointer<TrashStore> self(this);
    // Without --yes the command only lists.
    EngineQuery::fetch<TrashListing>(m_client, m_main, { "empty-trash" }, kLoadTimeout, kUnreadable,
                                     [self, generation, done = std::move(done)](QueryResult<TrashListing> answer) {
                                         if (self) {
                                             if (auto *failure = std::get_if<QueryFailure>(&answer))
                                                 self->answered(generation, std::nullopt, failure->message);
                                             else
                                                 self->answered(generation, std::get<TrashListing>(answer), {});
                                         }
                                         // Outside the check on self, so the caller is told even
                                         // when a later load has overtaken this one or the store
                                         // is gone.
                                         if (done)
                                             done();
                                     });
}

void TrashStore::answered(std::uint64_t generation, std::optional<TrashListing> listing, std::string failure)
{
    if (generation != m_loadGeneration)
        return;
    if (listing) {
        m_listing = std::move(listing);
        m_failure.reset();
    } else {
        // A failure also clears the listing, so an old listing is not shown beside the new
        // failure.
        m_failure = failure.empty() ? std::string(kUnreadable) : std::move(failure);
        m_listing.reset();
    }
    emit listingChanged();
}

void TrashStore::reload()
{
    // A deletion changes the watched folders itself; the reloads this would cause are skipped, and
    // cleanupChanged loads once at the end.
    if (!m_emptying)
        load();
}

// ---- following the cleanup store -----------------------------------------------------------------

void TrashStore::follow(CleanupStore &cleanup)
{
    // Drops the connection to the store followed before, so following again does not handle a
    // state change twice.
    disconnect(m_following);
    QPointer<CleanupStore> watched(&cleanup);
    m_following = connect(&cleanup, &CleanupStore::stateChanged, this, [this, watched] {
        if (watched)
            cleanupChanged(*watched);
    });
    // A deletion that is already running has sent its start signal, so the present state is read
    // at once.
    cleanupChanged(cleanup);
}

void TrashStore::cleanupChanged(CleanupStore &cleanup)
{
    if (cleanup.isRunning() && cleanup.kind() == CleanupStore::Kind::trash) {
        m_emptying = true;
        return;
    }
    // The flag is cleared as it is read, so only the first state change after a Trash deletion
    // loads; later ones, and those of other kinds of deletion, do nothing here.
    if (std::exchange(m_emptying, false))
        load();
}

// ---- watching ------------------------------------------------------------------------------------

std::filesystem::path TrashStore::dataHome()
{
    // A relative or empty value is passed over and the folder under the home folder is used.
    if (const char *data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
        return data;
    return homeFolder() / ".local/share";
}

std::vector<std::filesystem::path> TrashStore::trashFolders(const std::filesystem::path &dataHome, unsigned uid,
                                                            const std::vector<std::filesystem::path> &volumes)
{
    std::vector<std::filesystem::path> found;
    std::error_code error;
    // The home Trash goes in first; watchedPaths looks for it at the front of the list.
    if (std::filesystem::is_directory(dataHome / "Trash", error))
        found.push_back(dataHome / "Trash");
    const std::string user = std::to_string(uid);
    for (const auto &top : volumes) {
        // For user 1000 and a volume at /mnt/usb the candidates are /mnt/usb/.Trash/1000, which
        // counts only if .Trash is a real folder with the sticky bit, and /mnt/usb/.Trash-1000.
        // Both may be found.
        if (isStickyFolder(top / ".Trash") && isOwnFolder(top / ".Trash" / user, uid))
            found.push_back(top / ".Trash" / user);
        if (isOwnFolder(top / (".Trash-" + user), uid))
            found.push_back(top / (".Trash-" + user));
    }
    return found;
}

std::vector<std::filesystem::path> TrashStore::writableLocalVolumes()
{
    std::vector<std::filesystem::path> roots;
    // A volume for which either property is unknown is left out.
    for (const auto &volume : MountedVolumes::read(VolumeSystem()))
        if (volume.isLocal.value_or(false) && volume.isBrowsable.value_or(false))
            roots.emplace_back(volume.url);
    return roots;
}

void TrashStore::watchTrashes()
{
    arm(writableLocalVolumes());
}

std::vector<std::filesystem::path> TrashStore::watchedPaths(const std::vector<std::filesystem::path> &folders)
{
    std::vector<std::filesystem::path> paths;
    for (const auto &folder : folders)
        addWatched(paths, folder);
    // Until the home Trash exists, the folder it will appear in is watched, so its first use is seen.
    const auto home = dataHome() / "Trash";
    if (folders.empty() || folders.front() != home)
        paths.push_back(nearestExisting(home));
    return paths;
}

void TrashStore::arm(const std::vector<std::filesystem::path> &volumes)
{
    m_volumes = volumes;
    auto folders = trashFolders(dataHome(), ::getuid(), volumes);
    auto paths = watchedPaths(folders);
    // Every folder change comes through here, so the same paths keep the running watcher. The
    // comparison covers files/ and info/ too: when one of them appears, the watcher is started
    // again to include it. A watcher that is no longer running is replaced even for the same
    // paths.
    if (paths == m_paths && isWatching())
        return;
    if (m_watcher)
        m_watcher->stop();
    m_watcher.reset();
    m_watched = std::move(folders);
    m_paths = std::move(paths);
    QPointer<TrashStore> self(this);
    // self is tested again in the posted call, because the store may be destroyed between the
    // watcher's report and the moment that call runs.
    m_watcher = TrashWatcher::start(m_paths, kLatency, [self] {
        // Not from inside the watcher's own signal: arm may replace the watcher.
        if (self)
            self->m_main.post([self] {
                if (self)
                    self->folderChanged();
            });
    });
}

void TrashStore::folderChanged()
{
    // A Trash folder (or its files/ and info/) may have appeared or gone; the volumes are as last seen.
    arm(m_volumes);
    reload();
}

} // namespace sorvik

#include "moc_TrashStore.cpp"
