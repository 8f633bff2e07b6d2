/*
 * Deletes a list of targets in order and turns what happened into one answer. Targets that arrive
 * already decided are left alone but still listed; the others pass an open-file check and then go
 * to the deleter, through the around hook if one is set. Disk use is sampled before and after, so
 * the answer can set the bytes freed beside what the volume shows. The run adds to its progress
 * counters without clearing them, so each run takes a new object.
 */
#include "engine/clean/CleanupRun.h"

#include "engine/clean/DiskGain.h"
#include "engine/clean/OpenFiles.h"
#include "engine/core/ByteText.h"
#include "engine/core/PathText.h"
#include "engine/core/TerminalText.h"
#include "engine/scan/Volumes.h"

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

namespace sorvik::engine {

namespace {

struct VolumeUse
{
    dev_t device = 0;
    std::uint64_t used = 0;
};

std::optional<VolumeUse> volumeUse(const std::string &path)
{
    // The nearest folder above the item that still exists decides the volume.
    std::filesystem::path p = std::filesystem::path(path).parent_path();
    struct stat st
    {
    };
    // Starting at the parent lets the same call work after the item is deleted. For /a/b/c with
    // /a/b gone too, stat fails on /a/b and /a is tried next.
    while (!p.empty()) {
        const auto capacity = Volumes::capacity(p.string());
        if (capacity && ::stat(p.c_str(), &st) == 0)
            return VolumeUse { st.st_dev, capacity->usedBytes };
        // The root is its own parent, so without this stop the loop would never end.
        if (p == p.root_path())
            break;
        p = p.parent_path();
    }
    return std::nullopt;
}

// Why an item stayed, as the terminal's list says it: short for the usual reasons, else the words the
// approval panel shows.
std::string whyItStayed(const CleanupOutcome &outcome)
{
    const std::string &kind = outcome.reasonKind;
    if (kind == "kept_by_choice")
        return "kept by your choice";
    if (kind == "excluded")
        return "excluded";
    if (kind == "changed_since_scan" || kind == "appeared_since_scan")
        return "changed since the scan";
    // The detail, when there is one, already reads "in use by" and the holder, as run() writes it.
    if (kind == "in_use")
        return outcome.reasonDetail.empty() ? "in use" : outcome.reasonDetail;
    if (kind == "not_found")
        return "no longer there";
    std::string words = outcome.words();
    // words() ends in a period, which the short reasons above do not have.
    if (words.ends_with('.'))
        words.pop_back();
    return words.empty() ? outcome.result : words;
}

// Items left out on purpose do not make a run partial. The result must be "skipped" as well, so a
// refusal or failure still counts.
bool staysByChoice(const CleanupOutcome &outcome)
{
    return outcome.result == "skipped" && (outcome.reasonKind == "kept_by_choice" || outcome.reasonKind == "excluded");
}

} // namespace

// Each item that stayed on a line of its own: why, then the path (cut in its middle to fit).
std::string CleanupRun::stayedText(const std::vector<CleanupTarget> &targets,
                                   const std::vector<std::pair<std::size_t, CleanupOutcome>> &notDeleted) const
{
    if (notDeleted.empty())
        return {};
    std::vector<std::vector<std::string>> rows;
    for (const auto &[at, outcome] : notDeleted)
        rows.push_back({ TerminalText::escaped(whyItStayed(outcome)), TerminalText::path(targets[at].path) });
    return "\n" + TerminalText::listing("Stayed:", std::move(rows), m_ctx.terminalWidth);
}

CleanupRun::CleanupRun(const CommandContext &ctx)
    : m_ctx(ctx)
{ }

void CleanupRun::report(bool force)
{
    if (!m_ctx.wantsProgress())
        return;
    const std::uint64_t now = m_ctx.elapsedMs();
    // At most one report per 100 ms unless forced: after one at 250 ms, a call at 340 is dropped
    // and one at 350 goes out. run() forces the first and the last, so the final counts are sent.
    if (!force && now - m_lastReportMs < 100)
        return;
    m_lastReportMs = now;
    m_ctx.progress("deleting",
                   { { "items_done", m_itemsDone }, { "items_total", m_itemsTotal }, { "bytes_freed", m_bytesFreed } });
}

Answer CleanupRun::run(const std::vector<CleanupTarget> &targets)
{
    m_itemsTotal = targets.size();
    // Used space is reported only when every item lies on one volume.
    std::optional<VolumeUse> before;
    bool oneVolume = true;
    // Decided targets have no say here, as nothing of theirs is deleted. One item whose volume
    // can't be told is enough to drop the figures.
    for (const auto &t : targets) {
        if (t.decided)
            continue;
        const auto use = volumeUse(t.path);
        if (!use || (before && before->device != use->device))
            oneVolume = false;
        else if (!before)
            before = use;
    }

    std::vector<std::string> toDelete;
    for (const auto &t : targets) {
        if (!t.decided)
            toDelete.push_back(t.path);
    }
    // Has to be built before the first removal; its result is read after the loop.
    const DiskGain gain(toDelete);

    SafeDeleter deleter;
    deleter.cancelled = [this] {
        return m_ctx.cancelled();
    };
    // The freed total grows only here, as the deleter reports bytes, and not from the bytes field
    // of an outcome.
    deleter.onRemoved = [this](std::uint64_t bytes) {
        m_bytesFreed += bytes;
        report(false);
    };
    deleter.beforeOpen = beforeOpen;

    // Items a running program holds open are left for later, and the answer names the program.
    const bool anyToDelete = std::any_of(targets.begin(), targets.end(), [](const auto &t) { return !t.decided; });
    // One snapshot serves the whole run, and none is taken when every target is already decided.
    const OpenFiles open =
        anyToDelete ? OpenFiles::snapshot(m_ctx.env("SORVIK_PROC_ROOT").value_or("/proc")) : OpenFiles();

    report(true);
    Json items = Json::array();
    std::vector<std::pair<std::size_t, CleanupOutcome>> notDeleted; // target position, outcome
    bool cancelled = false;
    bool failed = false;
    for (const auto &t : targets) {
        // Asked before each item too: a cancel that came while the run got ready deletes nothing.
        cancelled = cancelled || m_ctx.cancelled();
        CleanupOutcome outcome;
        // The order decides which reason is listed. After a cancel even decided items read
        // "cancelled", and an excluded item that is also open reads "excluded".
        if (cancelled)
            outcome = CleanupOutcome::skipped("cancelled");
        else if (t.decided)
            outcome = *t.decided;
        else if (const std::string holder = open.holderOf(t.path); !holder.empty())
            outcome = CleanupOutcome::skipped("in_use", "in use by " + holder);
        else if (around)
            outcome = around(t, [&] { return deleter.remove(t.path, t.contentsOnly, t.check); });
        else
            outcome = deleter.remove(t.path, t.contentsOnly, t.check);
        // A partly deleted item does not get this call.
        if (outcome.result == "deleted" && t.afterDeleted)
            t.afterDeleted();
        // Asked again so that a cancel during the last item still marks the run as cancelled.
        cancelled = cancelled || m_ctx.cancelled();
        // Skips that were not the user's choice count too: an item that was already gone makes the
        // run partial.
        failed = failed || (outcome.result != "deleted" && !staysByChoice(outcome));
        // The position comes from the address, so the loop must go on taking its targets by
        // reference.
        if (outcome.result != "deleted")
            notDeleted.emplace_back(static_cast<std::size_t>(&t - targets.data()), outcome);
        Json item { { "path", PathText::json(t.path) }, { "outcome", outcome.toJson() } };
        if (!t.rule.empty())
            item["rule"] = t.rule;
        items.push_back(std::move(item));
        ++m_itemsDone;
        report(false);
    }
    report(true);

    Json results { { "freed_bytes", m_bytesFreed }, { "items", std::move(items) } };
    // The first target may be a decided one on another volume; the device check then leaves both
    // figures out.
    if (oneVolume && before && !targets.empty()) {
        if (const auto after = volumeUse(targets.front().path); after && after->device == before->device) {
            results["used_before_bytes"] = before->used;
            results["used_after_bytes"] = after->used;
        }
    }
    const auto gained = gain.gained();
    if (gained)
        results["disk_gained_bytes"] = *gained;
    // Counted from the results because the items have been moved there. Partial deletions are not
    // included.
    const std::uint64_t deleted =
        static_cast<std::uint64_t>(std::count_if(results["items"].begin(), results["items"].end(),
                                                 [](const Json &i) { return i["outcome"]["result"] == "deleted"; }));
    Answer answer = Answer::ok(std::move(results));
    answer.humanText = "Freed " + byteText(m_bytesFreed) + ": deleted " + std::to_string(deleted) + " of " +
        std::to_string(targets.size()) + (targets.size() == 1 ? " item." : " items.");
    if (const std::string shortfall = DiskGain::shortfallText(m_bytesFreed, gained); !shortfall.empty())
        answer.humanText += "\n" + shortfall;
    answer.humanText += stayedText(targets, notDeleted);
    // Tested before failed, because cancelled items set that flag too and the run would otherwise
    // be called partial. 130 is the shell's convention for an interrupt, 128 + 2.
    if (cancelled) {
        answer.status = "cancelled";
        answer.exitCode = 130;
    } else if (failed) {
        answer.status = "partial";
        answer.exitCode = 1;
    }
    return answer;
}

} // namespace sorvik::engine
