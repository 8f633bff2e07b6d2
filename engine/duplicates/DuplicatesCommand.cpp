// duplicates: sets of identical files in the saved scan of a scope.
#include "engine/core/ByteText.h"
#include "engine/core/CommandTable.h"
#include "engine/core/PathValue.h"
#include "engine/core/TerminalText.h"
#include "engine/duplicates/DuplicateFinder.h"
#include "engine/duplicates/DuplicatesStateFile.h"
#include "engine/scan/SavedScan.h"

namespace sorvik::engine {

namespace {

// One set for the terminal: its copies, the largest saving first.
std::string setText(const DuplicateGroup &g, std::size_t width)
{
    std::string text = std::to_string(g.members.size()) + " copies of " + byteText(g.sizeBytes) + ", " +
        byteText(g.reclaimableBytes) + " to reclaim:";
    for (const auto &m : g.members) {
        const std::string note = m.otherNames ? " (has other names)" : m.clone ? " (shares its data)" : "";
        text += "\n" + TerminalText::fit("  " + TerminalText::path(m.path) + note, width);
    }
    return text;
}

Answer duplicates(CommandContext &ctx)
{
    const auto minSize = ctx.countOption("--min-size", 1);
    const auto limit = ctx.countOption("--limit", 0);
    if (!minSize || !limit)
        return Answer::failed("invalid_argument", "--min-size and --limit take whole numbers.", 2);
    Answer failure;
    const auto scan = SavedScan::open(ctx, failure);
    if (!scan)
        return failure;
    const auto &index = scan->index;

    DuplicateFinder finder(ctx, *index);
    auto groups = finder.find(*minSize);
    if (finder.wasCancelled())
        return Answer::cancelled();

    // Kept for deletions: no later deletion may take the last copy of a set.
    std::vector<DuplicatesStateFile::Group> kept;
    std::uint64_t reclaimable = 0;
    Json list = Json::array();
    std::string sets;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const auto &g = groups[i];
        DuplicatesStateFile::Group state { g.sha256, g.sizeBytes, {} };
        Json members = Json::array();
        for (const auto &m : g.members) {
            state.members.push_back(m.path);
            members.push_back({ { "path", pathJson(m.path) },
                                { "allocated_bytes", m.allocatedBytes },
                                { "modified_unix", m.modifiedUnix },
                                { "clone", m.clone },
                                { "other_names", m.otherNames } });
        }
        kept.push_back(std::move(state));
        reclaimable += g.reclaimableBytes;
        if (ctx.humanOutput && (*limit == 0 || i < *limit))
            sets += "\n" + setText(g, ctx.terminalWidth);
        if (*limit == 0 || i < *limit)
            list.push_back({ { "sha256", g.sha256 },
                             { "size_bytes", g.sizeBytes },
                             { "reclaimable_bytes", g.reclaimableBytes },
                             { "members", std::move(members) } });
    }
    Answer a = Answer::ok({ { "roots", Json::array({ pathJson(index->name(ScanIndex::kRoot)) }) },
                            { "min_size_bytes", *minSize },
                            { "reclaimable_bytes", reclaimable },
                            { "groups", std::move(list) } });
    if (!DuplicatesStateFile(ctx.dataDir()).save(kept))
        a.warnings.push_back("The sets found couldn't be saved; deleting copies will not protect the last copy.");
    const std::size_t shown = *limit == 0 ? groups.size() : std::min<std::size_t>(groups.size(), *limit);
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
