// The engine's own state files in its data folder, and the selection file `apply` reads: the input
// stands as each of them, read the way the commands read them.
#include "engine/clean/Exclusions.h"
#include "engine/clean/ReviewList.h"
#include "engine/core/JsonText.h"
#include "engine/duplicates/DuplicatesStateFile.h"
#include "engine/query/RecentSearches.h"
#include "engine/scan/UsageHistory.h"
#include "engine/upkeep/MaintenanceTasks.h"
#include "fuzz/FuzzFiles.h"

#include <string>
#include <vector>

using namespace sorvik::engine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto dir = sorvik::fuzz::scratchFolder() / "data";
    std::filesystem::remove_all(dir);
    for (const char *name : { "exclusions.json", "duplicates.json", "searches.json", "review.json",
                              "maintenance-runs.json", "history/samples.jsonl", "history/breakdowns.json" })
        sorvik::fuzz::writeFile(dir / name, data, size);

    (void)Exclusions(dir).load();
    (void)DuplicatesStateFile(dir).load();
    std::vector<std::string> warnings;
    (void)UsageHistory::readSamples(dir, &warnings);
    (void)UsageHistory::readSnapshots(dir, &warnings);
    const MaintenanceTasks tasks({ dir / "maintenance-runs.json" },
                                 [](const std::vector<std::string> &) { return ToolResult {}; });
    (void)tasks.list();
    (void)ReviewList(dir).load();
    // Recording a search reads the list and writes it back with the new search first.
    (void)RecentSearches(dir).record({ "search", "fuzz" });
    const Json selection = parseJsonText(std::string_view(reinterpret_cast<const char *>(data), size));
    if (!selection.is_discarded())
        (void)selection.dump();
    return 0;
}
