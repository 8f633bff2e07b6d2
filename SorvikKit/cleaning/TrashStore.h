#pragma once
// The app's one owner of what the Trash holds: the engine's listing (or why it could not be read), the
// two flags of the Trash views (the review popover and the sheet that picks items), and the watching of
// every Trash folder of the user, which reloads the listing when something is trashed or deleted from
// elsewhere. While the cleanup store empties the Trash no reload starts; its end starts exactly one.
// Main thread only.

#include "SorvikKit/cleaning/TrashWatcher.h"
#include "SorvikKit/records/TrashListing.h"
#include "shared/core/Executor.h"

#include <QMetaObject>
#include <QObject>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sorvik {

class CleanupStore;
class EngineClient;

class TrashStore : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void()>;
    static constexpr std::chrono::milliseconds kLatency { 500 };
    static constexpr std::chrono::milliseconds kLoadTimeout { 10'000 };
    static constexpr const char *kUnreadable = "The Trash couldn’t be read.";

    TrashStore(EngineClient &client, Executor &mainThread, QObject *parent = nullptr);
    ~TrashStore() override;

    const std::optional<TrashListing> &listing() const { return m_listing; }
    const std::optional<std::string> &failure() const { return m_failure; }
    bool isReviewing() const { return m_reviewing; }
    bool isChoosing() const { return m_choosing; }
    void setReviewing(bool reviewing);
    void setChoosing(bool choosing);
    // A Trash emptying of the cleanup store runs.
    bool isEmptying() const { return m_emptying; }

    // One listing request; a newer load drops this one's answer. done runs when the answer was applied
    // or dropped.
    void load(Done done = {});
    // A load, unless the Trash is being emptied (its end loads in any case).
    void reload();
    // Marks the Trash as emptying while the cleanup store empties it; a load follows the end.
    void follow(CleanupStore &cleanup);
    // Finds the Trash folders again (volumes come and go) and restarts the watcher when they changed.
    void watchTrashes();
    const std::vector<std::filesystem::path> &watched() const { return m_watched; }
    bool isWatching() const { return m_watcher && m_watcher->isRunning(); }

    // The user's Trash folders that exist: the home Trash (dataHome/Trash), then on each volume
    // <top>/.Trash/<uid> (only under a real sticky .Trash folder) and <top>/.Trash-<uid>,
    // each a real folder owned by the user.
    static std::vector<std::filesystem::path> trashFolders(const std::filesystem::path &dataHome, unsigned uid,
                                                           const std::vector<std::filesystem::path> &volumes);
    // $XDG_DATA_HOME when it is absolute, else $HOME/.local/share ($HOME, else the system's home of the user).
    static std::filesystem::path dataHome();
    // Mount points of local, writable, non-pseudo file systems, in mount-table order.
    static std::vector<std::filesystem::path> writableLocalVolumes();

signals:
    // listing or failure.
    void listingChanged();
    void reviewingChanged();
    void choosingChanged();

private:
    void answered(std::uint64_t generation, std::optional<TrashListing> listing, std::string failure);
    void cleanupChanged(CleanupStore &cleanup);
    // Restarts the watcher for the folders found on these volumes, when they changed.
    void arm(const std::vector<std::filesystem::path> &volumes);
    // The folders handed to the watcher for these Trash folders.
    static std::vector<std::filesystem::path> watchedPaths(const std::vector<std::filesystem::path> &folders);
    void folderChanged();

    EngineClient &m_client;
    Executor &m_main;
    std::optional<TrashListing> m_listing;
    std::optional<std::string> m_failure;
    bool m_reviewing = false;
    bool m_choosing = false;
    std::uint64_t m_loadGeneration = 0;
    bool m_emptying = false;
    QMetaObject::Connection m_following;
    std::unique_ptr<TrashWatcher> m_watcher;
    // The Trash folders the watcher runs for, and the volumes they were found on.
    std::vector<std::filesystem::path> m_watched;
    std::vector<std::filesystem::path> m_volumes;
    std::vector<std::filesystem::path> m_paths;
};

} // namespace sorvik
