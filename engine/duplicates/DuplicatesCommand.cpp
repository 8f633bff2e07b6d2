// duplicates: sets of identical files in the saved scan of a scope.
#include "engine/core/ByteText.h"
#include "engine/core/CommandTable.h"
#include "engine/core/PathValue.h"
#include "engine/core/TerminalText.h"
#include "engine/duplicates/DuplicateFinder.h"
#include "engine/duplicates/DuplicatesStateFile.h"
#include "engine/scan/SavedScan.h"

#include <memory>

namespace sorvik::engine {

namespace {

// What the answer is written from once it goes out: the scan names the copies.
struct FoundSets
{
    // Group members carry ids, not paths, and those resolve through this scan's index, so the scan
    // has to live as long as the groups are read.
    SavedScan scan;
    std::vector<DuplicateGroup> groups;
};

// One set for the terminal: its copies, the largest saving first.
std::string setText(const ScanIndex &index, const DuplicateGroup &g, std::size_t width)
{
    std::string text = std::to_string(g.members.size()) + " copies of " + byteText(g.sizeBytes) + ", " +
        byteText(g.reclaimableBytes) + " to reclaim:";
    for (const auto &m : g.members) {
        // A copy with both flags gets just the first note here; writeSet reports clone and
        // other_names separately.
        const std::string note = m.otherNames ? " (has other names)" : m.clone ? " (shares its data)" : "";
        text += "\n" + TerminalText::fit("  " + TerminalText::path(index.path(m.id)) + note, width);
    }
    return text;
}

// One set, its copies written one by one: a set can hold a great many.
void writeSet(JsonWriter &writer, const ScanIndex &index, const DuplicateGroup &g)
{
    const JsonWriter::Part members = [&](JsonWriter &w) {
        w.beginArray();
        // modified_unix is in whole seconds: the integer division drops the rest, so 1999 ms is
        // written as 1.
        for (const auto &m : g.members)
            w.value({ { "path", pathJson(index.path(m.id)) },
                      { "allocated_bytes", index.allocatedBytes(m.id) },
                      { "modified_unix", index.modifiedMs(m.id) / 1000 },
                      { "clone", m.clone },
                      { "other_names", m.otherNames } });
        w.endArray();
    };
    writer.object(
        { { "sha256", g.sha256 }, { "size_bytes", g.sizeBytes }, { "reclaimable_bytes", g.reclaimableBytes } },
        { { "members", members } });
}

// Searches the saved scan, saves the sets for later deletions, then returns an answer whose sets a
// callback writes. A bad option, a scan that doesn't open or a cancelled search returns before the
// save, so the sets saved earlier stay as they were.
Answer duplicates(CommandContext &ctx)
{
    const auto minSize = ctx.countOption("--min-size", 1);
    const auto limit = ctx.countOption("--limit", 0);
    // This tests for a missing value, not for zero: --limit 0 passes and means all sets.
    if (!minSize || !limit)
        return Answer::failed("invalid_argument", "--min-size and --limit take whole numbers.", 2);
    Answer failure;
    auto scan = SavedScan::open(ctx, failure);
    if (!scan)
        return failure;

    // Shared so that the streaming callback keeps the scan and the sets alive after this function
    // returns. The index is taken from found, not from scan, which has been moved from by then.
    const auto found = std::make_shared<FoundSets>(FoundSets { std::move(*scan), {} });
    const ScanIndex &index = *found->scan.index;
    DuplicateFinder finder(ctx, index);
    found->groups = finder.find(*minSize);
    if (finder.wasCancelled())
        return Answer::cancelled();
    const auto &groups = found->groups;

    // Summed over every set found, so the total doesn't depend on --limit.
    std::uint64_t reclaimable = 0;
    for (const auto &g : groups)
        reclaimable += g.reclaimableBytes;
    // With 250 sets, a limit of 0 or 500 shows 250 and a limit of 100 shows 100.
    const std::size_t shown = *limit == 0 ? groups.size() : std::min<std::size_t>(groups.size(), *limit);
    Answer a = Answer::okStreaming({ { "roots", Json::array({ pathJson(index.name(ScanIndex::kRoot)) }) },
                                     { "min_size_bytes", *minSize },
                                     { "reclaimable_bytes", reclaimable } },
                                   "groups", [found, shown](JsonWriter &writer) {
                                       writer.beginArray();
                                       for (std::size_t i = 0; i < shown; ++i)
                                           writeSet(writer, *found->scan.index, found->groups[i]);
                                       writer.endArray();
                                   });
    // Kept for deletions: no later deletion may take the last copy of a set.
    const DuplicatesStateFile::Search search { index.name(ScanIndex::kRoot), *minSize };
    // Sets that --limit hides are saved too, since their copies can be deleted just the same. The
    // callback leaves each group's search empty because save() fills it in.
    const bool saved = DuplicatesStateFile(ctx.dataDir()).save(search, groups.size(), [&](std::size_t i) {
        DuplicatesStateFile::Group state { groups[i].sha256, groups[i].sizeBytes, {}, {} };
        for (const auto &m : groups[i].members)
            state.members.emplace_back(index.path(m.id),
                                       DuplicatesStateFile::Identity { index.device(m.id), index.inode(m.id),
                                                                       index.modifiedMs(m.id), m.changed });
        return state;
    });
    if (!saved)
        a.warnings.push_back("The sets found couldn't be saved; deleting copies will not protect the last copy.");
    if (!ctx.humanOutput)
        return a;
    // Each set brings its own leading line break, so the list joins straight onto the summary line
    // and an empty list adds nothing.
    std::string sets;
    for (std::size_t i = 0; i < shown; ++i)
        sets += "\n" + setText(index, groups[i], ctx.terminalWidth);
    a.humanText = std::to_string(groups.size()) + (groups.size() == 1 ? " set" : " sets") + " of duplicates, " +
        byteText(reclaimable) + " to reclaim" +
        (shown < groups.size() ? " (the first " + std::to_string(shown) + " shown; --limit 0 shows all)" : "") + sets;
    return a;
}

} // namespace

void addDuplicatesCommands(std::vector<CommandSpec> &table)
{
    table.push_back({ "duplicates",
                      true,
                      &duplicates,
                      "duplicates [--min-size N] [--limit N] [--progress] [SCOPE]",
                      {},
                      { "--min-size", "--limit", kScopeOption, kPathOption } });
}

} // namespace sorvik::engine
