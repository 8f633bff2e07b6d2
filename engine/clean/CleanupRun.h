#pragma once
// One deletion run of the engine (clean, apply, emptying the Trash): deletes the targets one by one,
// reports progress in the `deleting` phase, honours cancel between entries, and builds the cleanup
// answer with an outcome per item.

#include "engine/clean/SafeDeleter.h"
#include "engine/core/CommandContext.h"

#include <optional>
#include <string>
#include <vector>

namespace sorvik::engine {

struct CleanupTarget
{
    std::string path;
    std::string rule; // empty: none
    bool contentsOnly = false; // delete what the folder holds, keep the folder
    SafeDeleter::Check check; // re-checks the item before deletion (e.g. against the scan)
    std::optional<CleanupOutcome> decided; // set when the item is refused or skipped before deleting
    // Run after a successful deletion (e.g. removing a Trash item's info file).
    std::function<void()> afterDeleted;
};

class CleanupRun
{
public:
    explicit CleanupRun(const CommandContext &ctx);

    // Test hook handed to the deleter.
    std::function<void(const std::string &, const std::string &)> beforeOpen;

    // When set, each deletion goes through it: it may hold what must stay true while the item goes (a
    // lock, a check made at that moment) and run remove, or answer why the item stays instead.
    using Around =
        std::function<CleanupOutcome(const CleanupTarget &target, const std::function<CleanupOutcome()> &remove)>;
    Around around;

    // Items that stay because the user chose so (left unticked when asked, or excluded from cleaning) are
    // listed like the others, but a run that leaves only these is no failure.
    Answer run(const std::vector<CleanupTarget> &targets);

private:
    void report(bool force);
    std::string stayedText(const std::vector<CleanupTarget> &targets,
                           const std::vector<std::pair<std::size_t, CleanupOutcome>> &notDeleted) const;

    const CommandContext &m_ctx;
    std::uint64_t m_itemsDone = 0;
    std::uint64_t m_itemsTotal = 0;
    std::uint64_t m_bytesFreed = 0;
    std::uint64_t m_lastReportMs = 0;
};

} // namespace sorvik::engine
