#pragma once
// Deletes one path without ever following a symbolic link: every folder on the way is opened with
// O_NOFOLLOW relative to its parent's descriptor, folders are emptied through their own descriptors
// with unlinkat, and nothing on another mount than the item itself is touched: a folder where another
// mount starts (another file system, or a folder mounted again by a bind mount) is neither emptied nor
// removed, and an item that is itself such a folder is refused.

#include "engine/clean/CleanupOutcome.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace sorvik::engine {

class SafeDeleter
{
public:
    // Asked between entries; true stops the deletion (the item is then partly deleted).
    std::function<bool()> cancelled;
    // Told the bytes freed by each name removed.
    std::function<void(std::uint64_t bytes)> onRemoved;
    // Called just before a folder is opened on the way down (its parent's path and its name); tests use
    // it to swap things in at the worst moment.
    std::function<void(const std::string &parent, const std::string &name)> beforeOpen;
    // The path's bytes come from the engine's own listing, not from a text someone sent, so a name
    // that is not UTF-8 still names exactly that item and may go.
    bool exactBytes = false;

    // What a listing made before (the saved scan) knows of an entry inside the item.
    enum class Known { same, changed, unknown };

    // What the deletion is held to. `item` looks at the item (its lstat) before anything is removed; an
    // outcome returned stops the deletion. With `entry` set, only entries the listing knows as they are
    // go, each asked just before it is removed: the rest stays, and so do the folders that hold it.
    struct Check
    {
        std::function<std::optional<CleanupOutcome>(const struct stat &)> item;
        // The entry `name` (lstat `st`) of the folder the listing calls `folder`; for a folder it also
        // gives the folder's own token for its entries. The item itself is `root`.
        std::function<Known(std::uint64_t folder, std::string_view name, const struct stat &st, std::uint64_t &token)>
            entry;
        std::uint64_t root = 0;
    };

    // Deletes the path, or only what the folder holds when contentsOnly is set.
    CleanupOutcome remove(const std::string &path, bool contentsOnly, const Check &check);
    CleanupOutcome remove(const std::string &path, bool contentsOnly);

private:
    struct Tally
    {
        std::uint64_t removed = 0;
        std::uint64_t bytes = 0;
        int firstErrno = 0;
        bool leftSomething = false;
        bool stopped = false;
        bool appeared = false; // an entry the listing never held stayed
        bool changed = false; // an entry that changed since the listing stayed
    };

    struct Level;
    // Empties the folder without recursion: one level per folder on the way down, of which only the
    // deepest few keep a descriptor open, so no depth of folders runs out of stack or descriptors.
    void removeContents(int dirFd, const std::string &dirPath, dev_t device, std::uint64_t mount, std::uint64_t token,
                        const Check &check, Tally &tally);
    void removeEntry(std::vector<Level> &levels, const std::string &dirPath, dev_t device, std::uint64_t mount,
                     const Check &check, Tally &tally);
    static bool listLevel(Level &level, Tally &tally);
    bool leaveLevel(std::vector<Level> &levels, Tally &tally);
    static CleanupOutcome outcomeOf(const Tally &tally);
    bool unlinkEntry(int dirFd, const char *name, int flags, Tally &tally);
    void removed(std::uint64_t bytes, Tally &tally);
};

} // namespace sorvik::engine
