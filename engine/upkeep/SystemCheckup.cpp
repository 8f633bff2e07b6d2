/*
 * Measures the startup disk, memory, the thumbnail cache and the Trash afresh on each check and
 * sorts them into groups by fixed thresholds, with a sentence for people and raw numbers beside
 * it. check() gathers the four results and changes nothing. fix() deletes, and only for the id
 * thumbnails: it measures the folder and asks thumbnailsExcluded() again instead of relying on an
 * earlier check. Both paths share that test, so a folder the check counts as excluded is left
 * alone by the fix.
 */
#include "engine/upkeep/SystemCheckup.h"

#include "engine/clean/Exclusions.h"
#include "engine/clean/SafeDeleter.h"
#include "engine/clean/TrashItems.h"
#include "engine/core/FileUtil.h"
#include "engine/core/PathText.h"
#include "engine/scan/DiskUsage.h"
#include "engine/scan/Volumes.h"

#include <algorithm>
#include <sstream>

namespace sorvik::engine {
namespace fs = std::filesystem;

namespace {

// The check and the fix both measure through here, so the size offered and the before and after
// sizes count bytes the same way.
std::uint64_t folderBytes(const fs::path &path)
{
    return DiskUsage().measure(path.string()).allocatedBytes;
}

} // namespace

SystemCheckup::SystemCheckup(Inputs inputs)
    : m_in(std::move(inputs))
{ }

fs::path SystemCheckup::thumbnailsFolder() const
{
    return m_in.cacheHome / "thumbnails";
}

Json SystemCheckup::freeSpaceCheck() const
{
    const auto capacity = Volumes::capacity(m_in.startupDisk.string());
    // An unreadable disk becomes not_checked, without amount or measure, so it can't pass for a
    // full one.
    if (!capacity)
        return { { "id", "free-space" },
                 { "group", "not_checked" },
                 { "title", "Free space" },
                 { "evidence", "The startup disk's free space couldn't be read." } };
    const std::uint64_t total = capacity->totalBytes;
    const std::uint64_t free = capacity->freeBytes;
    // A total of 0 gives the fraction 0 instead of a division by zero.
    const double fraction = total ? static_cast<double>(free) / static_cast<double>(total) : 0;
    // Both limits are exclusive: 40 GB free of 500 GB is 0.08 and worth_fixing, 75 GB is 0.15 and
    // good_to_know, 100 GB is 0.20 and already fine.
    const char *group = fraction < 0.10 ? "worth_fixing" : fraction < 0.20 ? "good_to_know" : "fine";
    return { { "id", "free-space" },       { "group", group },
             { "title", "Free space" },    { "evidence", byteText(free) + " free of " + byteText(total) + "." },
             { "amount", byteText(free) }, { "measure", { { "free_bytes", free }, { "total_bytes", total } } } };
}

Json SystemCheckup::memoryCheck() const
{
    const auto meminfo = readWholeFile(m_in.procRoot / "meminfo");
    std::uint64_t totalKb = 0, availableKb = 0;
    if (meminfo) {
        std::istringstream lines(*meminfo);
        std::string key;
        std::uint64_t value = 0;
        std::string unit;
        // A line looks like "MemTotal: 16384000 kB": key and number are taken here and getline
        // takes the rest, which is empty on lines without a unit. Otherwise the unit would be read
        // as the next key and the loop would stop.
        while (lines >> key >> value) {
            std::getline(lines, unit);
            if (key == "MemTotal:")
                totalKb = value;
            else if (key == "MemAvailable:")
                availableKb = value;
        }
    }
    // Covers a file that couldn't be read as well as one without a total, and keeps a zero divisor
    // out of the fraction below.
    if (totalKb == 0)
        return { { "id", "memory" },
                 { "group", "not_checked" },
                 { "title", "Memory" },
                 { "evidence", "Memory use couldn't be read." } };
    // Both figures are in units of 1024 bytes, so the ratio needs no conversion, while the amounts
    // reported below do.
    const double fraction = static_cast<double>(availableKb) / static_cast<double>(totalKb);
    const bool tight = fraction < 0.10;
    return { { "id", "memory" },
             { "group", tight ? "good_to_know" : "fine" },
             { "title", "Memory" },
             { "evidence",
               tight ? "Memory is nearly full: apps may slow down while the system swaps."
                     : byteText(availableKb * 1024) + " of memory is free to use." },
             { "amount", byteText(availableKb * 1024) },
             { "measure", { { "available_bytes", availableKb * 1024 }, { "total_bytes", totalKb * 1024 } } } };
}

bool SystemCheckup::thumbnailsExcluded() const
{
    if (m_in.exclusionsLost)
        return true;
    const std::string folder = PathText::normalizedAbsolute(thumbnailsFolder().string());
    // An exclusion inside the folder counts too: emptying the folder would take it along.
    return Exclusions::covers(m_in.excluded, folder) ||
        std::any_of(m_in.excluded.begin(), m_in.excluded.end(),
                    [&](const std::string &e) { return Exclusions::covers({ folder }, e); });
}

Json SystemCheckup::thumbnailsCheck() const
{
    const std::uint64_t bytes = folderBytes(thumbnailsFolder());
    Json item = { { "id", "thumbnails" },
                  { "title", "Thumbnail cache" },
                  { "amount", byteText(bytes) },
                  { "measure", { { "bytes", bytes } } } };
    // The exclusion is tested before the size, so an excluded cache of 300 MB is fine and carries
    // no fix. An empty cache skips the test and isn't marked as excluded.
    if (bytes > 0 && thumbnailsExcluded()) {
        item["group"] = "fine";
        item["excluded"] = true;
        item["evidence"] = "Picture previews take " + byteText(bytes) + "; you excluded them from cleaning.";
    } else if (bytes >= kThumbnailsWorthFixing) {
        item["group"] = "worth_fixing";
        item["evidence"] = "Picture previews take " + byteText(bytes) + "; they are made again when needed.";
        item["fix"] = "thumbnails";
        item["ticked"] = true;
    } else {
        item["group"] = "fine";
        item["evidence"] = "Picture previews take " + byteText(bytes) + ".";
    }
    return item;
}

Json SystemCheckup::trashCheck() const
{
    const std::uint64_t bytes = TrashItems::bytes(m_in.trashes);
    const bool large = bytes >= kTrashWorthKnowing;
    return { { "id", "trash" },
             { "group", large ? "good_to_know" : "fine" },
             { "title", "Trash" },
             { "evidence",
               large ? "The Trash holds " + byteText(bytes) + ". Empty it to get the space back."
                     : "The Trash holds " + byteText(bytes) + "." },
             { "amount", byteText(bytes) },
             { "measure", { { "bytes", bytes } } } };
}

Json SystemCheckup::check(std::uint64_t nowMs) const
{
    return { { "checks", Json::array({ freeSpaceCheck(), memoryCheck(), thumbnailsCheck(), trashCheck() }) },
             { "checked_ms", nowMs } };
}

std::optional<Json> SystemCheckup::fix(const std::string &id, Json &items, std::uint64_t &freedBytes) const
{
    if (id != "thumbnails")
        return std::nullopt;
    const fs::path folder = thumbnailsFolder();
    const std::uint64_t before = folderBytes(folder);
    // Emptiness is tested before the exclusion, as in thumbnailsCheck(), so an excluded but empty
    // folder gives unchanged, not skipped.
    if (before == 0)
        return Json {
            { "id", id }, { "result", "unchanged" }, { "before", { { "bytes", 0 } } }, { "after", { { "bytes", 0 } } }
        };
    if (thumbnailsExcluded())
        return Json { { "id", id },
                      { "result", "skipped" },
                      { "reason", "excluded" },
                      { "detail", "You excluded the picture previews from cleaning, so they stay." },
                      { "before", { { "bytes", before } } },
                      { "after", { { "bytes", before } } } };
    // Previews are made again when needed, so the folder stays and only what it holds goes.
    const CleanupOutcome removed = SafeDeleter().remove(folder.string(), true);
    // Measured again rather than worked out from removed.bytes, so after shows what is left when
    // only part could go.
    const std::uint64_t after = folderBytes(folder);
    // Added, not assigned, so the caller's total can run over several fixes. The item below is
    // appended on failure too, with its outcome.
    freedBytes += removed.bytes;
    items.push_back(
        { { "path", PathText::json(folder.string()) }, { "rule", "thumbnails" }, { "outcome", removed.toJson() } });

    // Any result other than deleted counts as failed, even if some previews went; before and after
    // then show the difference.
    const bool done = removed.result == "deleted";
    Json fixOutcome = { { "id", id },
                        { "result", done ? "done" : "failed" },
                        { "before", { { "bytes", before } } },
                        { "after", { { "bytes", after } } } };
    if (!done)
        fixOutcome["detail"] = "Some previews couldn't be removed.";
    return fixOutcome;
}

} // namespace sorvik::engine
