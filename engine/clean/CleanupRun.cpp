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
    while (!p.empty()) {
        const auto capacity = Volumes::capacity(p.string());
        if (capacity && ::stat(p.c_str(), &st) == 0)
            return VolumeUse { st.st_dev, capacity->usedBytes };
        if (p == p.root_path())
            break;
        p = p.parent_path();
    }
    return std::nullopt;
}

} // namespace

// What stayed and why, one line each, for the terminal.
std::string CleanupRun::notDeletedText(const std::vector<CleanupTarget> &targets,
                                       const std::vector<std::pair<std::size_t, CleanupOutcome>> &notDeleted) const
{
    if (notDeleted.empty())
        return {};
    std::string text = "\nNot deleted:";
    for (const auto &[at, outcome] : notDeleted) {
        text += "\n" + TerminalText::fit("  " + TerminalText::path(targets[at].path), m_ctx.terminalWidth);
        text += "\n    " + outcome.result + ": " + TerminalText::escaped(outcome.words());
    }
    return text;
}

// "deleted 1 of 2 items."; with items the user kept, how many were asked for, deleted and kept.
std::string CleanupRun::countsText(std::uint64_t targets, std::uint64_t deleted) const
{
    const auto items = [](std::uint64_t n) {
        return std::to_string(n) + (n == 1 ? " item" : " items");
    };
    if (keptByChoice == 0)
        return "deleted " + std::to_string(deleted) + " of " + items(targets) + ".";
    return items(targets + keptByChoice) + " asked for, " + std::to_string(deleted) + " deleted, " +
        std::to_string(keptByChoice) + " kept by your choice.";
}

CleanupRun::CleanupRun(const CommandContext &ctx)
    : m_ctx(ctx)
{ }

void CleanupRun::report(bool force)
{
    if (!m_ctx.wantsProgress())
        return;
    const std::uint64_t now = m_ctx.elapsedMs();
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
    const DiskGain gain(toDelete);

    SafeDeleter deleter;
    deleter.cancelled = [this] {
        return m_ctx.cancelled();
    };
    deleter.onRemoved = [this](std::uint64_t bytes) {
        m_bytesFreed += bytes;
        report(false);
    };
    deleter.beforeOpen = beforeOpen;

    // Items a running program holds open are left for later, and the answer names the program.
    const bool anyToDelete = std::any_of(targets.begin(), targets.end(), [](const auto &t) { return !t.decided; });
    const OpenFiles open =
        anyToDelete ? OpenFiles::snapshot(m_ctx.env("SORVIK_PROC_ROOT").value_or("/proc")) : OpenFiles();

    report(true);
    Json items = Json::array();
    std::vector<std::pair<std::size_t, CleanupOutcome>> notDeleted; // target position, outcome
    bool cancelled = false;
    bool allDeleted = true;
    for (const auto &t : targets) {
        // Asked before each item too: a cancel that came while the run got ready deletes nothing.
        cancelled = cancelled || m_ctx.cancelled();
        CleanupOutcome outcome;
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
        if (outcome.result == "deleted" && t.afterDeleted)
            t.afterDeleted();
        cancelled = cancelled || m_ctx.cancelled();
        allDeleted = allDeleted && outcome.result == "deleted";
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
    if (oneVolume && before && !targets.empty()) {
        if (const auto after = volumeUse(targets.front().path); after && after->device == before->device) {
            results["used_before_bytes"] = before->used;
            results["used_after_bytes"] = after->used;
        }
    }
    const auto gained = toDelete.empty() ? std::nullopt : gain.gained();
    if (gained)
        results["disk_gained_bytes"] = *gained;
    const std::uint64_t deleted =
        static_cast<std::uint64_t>(std::count_if(results["items"].begin(), results["items"].end(),
                                                 [](const Json &i) { return i["outcome"]["result"] == "deleted"; }));
    Answer answer = Answer::ok(std::move(results));
    answer.humanText = "Freed " + byteText(m_bytesFreed) + ": " + countsText(targets.size(), deleted) +
        notDeletedText(targets, notDeleted);
    if (const std::string shortfall = DiskGain::shortfallText(m_bytesFreed, gained); !shortfall.empty())
        answer.humanText += "\n" + shortfall;
    if (cancelled) {
        answer.status = "cancelled";
        answer.exitCode = 130;
    } else if (!allDeleted) {
        answer.status = "partial";
        answer.exitCode = 1;
    }
    return answer;
}

} // namespace sorvik::engine
