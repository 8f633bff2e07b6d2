#pragma once
// The checkup behind `optimize --check`: free space on the startup disk, memory, the thumbnail cache
// and the Trash, each sorted into worth fixing, good to know or fine. A check that offers a fix has the
// same id as its fix, which `optimize <ids>` runs.

#include "engine/clean/TrashFolders.h"
#include "engine/core/Answer.h"
#include "engine/core/ByteText.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sorvik::engine {

class SystemCheckup
{
public:
    struct Inputs
    {
        std::filesystem::path home;
        // Every Trash folder of the user: the check counts what they hold as the Trash listing does.
        std::vector<TrashFolder> trashes;
        std::filesystem::path cacheHome; // $XDG_CACHE_HOME (for thumbnails)
        std::filesystem::path procRoot = "/proc";
        std::filesystem::path startupDisk = "/";
        // What the user excluded from cleaning; a fix that deletes by rule leaves it alone, and with the
        // list lost nobody can tell, so nothing is deleted by rule.
        std::vector<std::string> excluded = {};
        bool exclusionsLost = false;
    };

    explicit SystemCheckup(Inputs inputs);

    // The `results` of `optimize --check`.
    Json check(std::uint64_t nowMs) const;
    // Runs the fix with this id; none when no such fix exists. Deleted items are appended to items.
    std::optional<Json> fix(const std::string &id, Json &items, std::uint64_t &freedBytes) const;

    std::filesystem::path thumbnailsFolder() const;

    static constexpr std::uint64_t kThumbnailsWorthFixing = 200'000'000;
    static constexpr std::uint64_t kTrashWorthKnowing = 1'000'000'000;

private:
    Json freeSpaceCheck() const;
    Json memoryCheck() const;
    Json thumbnailsCheck() const;
    Json trashCheck() const;
    bool thumbnailsExcluded() const;

    Inputs m_in;
};

} // namespace sorvik::engine
