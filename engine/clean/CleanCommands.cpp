// findings, exclude, review, clean and apply: what the cleanup rules match, and deleting it.
#include "engine/approval/ApprovalGate.h"
#include "engine/clean/CleanupRun.h"
#include "engine/clean/DeletionPolicy.h"
#include "engine/clean/Exclusions.h"
#include "engine/clean/FindingsScanner.h"
#include "engine/clean/ReviewList.h"
#include "engine/core/ByteText.h"
#include "engine/core/CommandTable.h"
#include "engine/core/JsonText.h"
#include "engine/core/PathText.h"
#include "engine/core/TerminalText.h"
#include "engine/duplicates/DuplicatesStateFile.h"
#include "engine/scan/DiskUsage.h"
#include "engine/scan/SavedScan.h"
#include "engine/scan/ScanRecheck.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace sorvik::engine {

namespace {

const std::vector<std::string> kScopeOptions = { "--scope", "--path" };

using Scoped = SavedScan;

// An answer with the warnings gathered on the way added.
Answer withWarnings(Answer answer, const std::vector<std::string> &warnings)
{
    answer.warnings.insert(answer.warnings.begin(), warnings.begin(), warnings.end());
    return answer;
}

Json total(std::uint64_t bytes, std::uint64_t count)
{
    return { { "allocated_bytes", bytes }, { "count", count } };
}

Answer findings(CommandContext &ctx)
{
    const auto safety = ctx.option("--safety");
    if (safety && *safety != "safe" && *safety != "review" && *safety != "keep")
        return Answer::failed("invalid_argument", "--safety takes safe, review or keep.", 2);
    const auto category = ctx.option("--category");
    const auto limit = ctx.countOption("--limit", 0);
    if (!limit)
        return Answer::failed("invalid_argument", "--limit takes a whole number.", 2);
    Answer failure;
    std::vector<std::string> warnings;
    auto scoped = SavedScan::openIfAny(ctx, failure, warnings);
    if (!scoped)
        return failure;

    const Exclusions::List excluded = Exclusions(ctx.dataDir()).load();
    if (!excluded.warning.empty())
        warnings.push_back(excluded.warning);
    FindingsScanner scanner(ctx, scoped->scope);
    auto all = scanner.collect(scoped->index.get(), excluded.paths);
    if (ctx.cancelled())
        return Answer::cancelled();

    std::uint64_t bytes[4] = {}, counts[4] = {}; // safe, excluded, review, keep
    // The findings listed, kept as they are and written as the answer goes out.
    auto listed = std::make_shared<std::vector<Finding>>();
    std::vector<std::vector<std::string>> rows;
    std::uint64_t matched = 0;
    for (auto &f : all) {
        if ((safety && f.rule->safety != *safety) || (category && f.rule->category != *category))
            continue;
        const int bucket = f.excluded ? 1 : f.rule->safety == "safe" ? 0 : f.rule->safety == "review" ? 2 : 3;
        bytes[bucket] += f.allocatedBytes;
        ++counts[bucket];
        if (*limit == 0 || matched < *limit) {
            if (ctx.humanOutput)
                rows.push_back({ byteText(f.allocatedBytes), f.excluded ? "excluded" : f.rule->safety, f.rule->title,
                                 TerminalText::path(f.path) });
            listed->push_back(std::move(f));
        }
        ++matched;
    }
    const std::uint64_t shown = listed->size();
    Answer a = Answer::okStreaming({ { "totals",
                                       { { "safe", total(bytes[0], counts[0]) },
                                         { "excluded", total(bytes[1], counts[1]) },
                                         { "review", total(bytes[2], counts[2]) },
                                         { "keep", total(bytes[3], counts[3]) } } },
                                     { "truncated", matched - shown } },
                                   "findings", [listed](JsonWriter &writer) {
                                       writer.beginArray();
                                       for (const auto &f : *listed)
                                           writer.value(f.toJson());
                                       writer.endArray();
                                   });
    a.warnings = warnings;
    if (!scoped->index && warnings.empty())
        a.warnings.push_back("There is no saved scan of this scope, so build output in projects is not listed.");
    std::string heading =
        std::to_string(matched) + (matched == 1 ? " finding" : " findings") + "; safe to clean: " + byteText(bytes[0]);
    if (shown < matched)
        heading += " (the first " + std::to_string(shown) + " shown; --limit 0 shows all)";
    a.humanText = TerminalText::listing(heading, std::move(rows), ctx.terminalWidth);
    return a;
}

// Paths join or leave the list a batch at a time, each batch under the list's lock alone: findings and
// deletions waiting on the list get their turn between batches, and a cancel is seen there.
constexpr std::size_t kExcludeBatch = 8192;

void excludeBatch(std::vector<std::string> &list, std::span<const std::string> batch, bool remove)
{
    if (remove) {
        const std::unordered_set<std::string_view> gone(batch.begin(), batch.end());
        std::erase_if(list, [&](const std::string &e) { return gone.count(e) > 0; });
        return;
    }
    list.reserve(list.size() + batch.size()); // the views below stay valid while the list grows
    std::unordered_set<std::string_view> present(list.begin(), list.end());
    for (const auto &p : batch) {
        if (present.insert(p).second)
            list.push_back(p);
    }
}

Answer exclude(CommandContext &ctx)
{
    const auto given = ctx.operands();
    if (given.empty())
        return Answer::failed("no_paths", "No paths were given.", 2);
    std::vector<std::string> paths;
    for (const auto &g : given) {
        const std::string p = PathText::normalizedAbsolute(g);
        if (PathText::looksLossy(g) || p.empty())
            return Answer::failed("invalid_path", "Not a path the engine can keep: " + PathText::display(g), 2);
        paths.push_back(p);
    }
    const bool remove = ctx.hasFlag("--remove");
    const Exclusions exclusions(ctx.dataDir());
    std::optional<Exclusions::List> list;
    std::vector<std::string> warnings;
    for (std::size_t from = 0; from < paths.size(); from += kExcludeBatch) {
        if (ctx.cancelled())
            return Answer::cancelled();
        const std::span<const std::string> batch(paths.data() + from, std::min(kExcludeBatch, paths.size() - from));
        std::string error;
        list =
            exclusions.update([&](std::vector<std::string> &current) { excludeBatch(current, batch, remove); }, &error);
        if (!list)
            return Answer::failed("write_failed", error);
        if (!list->warning.empty())
            warnings.push_back(list->warning);
    }
    Answer a = Answer::ok({ { "excluded", list->paths } });
    a.warnings = std::move(warnings);
    return a;
}

Answer review(CommandContext &ctx)
{
    if (!ctx.hasFlag("--refresh"))
        return Answer::failed("invalid_argument", "review takes --refresh.", 2);
    Answer failure;
    std::vector<std::string> warnings;
    auto scoped = SavedScan::openIfAny(ctx, failure, warnings);
    if (!scoped)
        return failure;
    const Exclusions::List excluded = Exclusions(ctx.dataDir()).load();
    if (!excluded.warning.empty())
        warnings.push_back(excluded.warning);
    FindingsScanner scanner(ctx, scoped->scope);
    const auto all = scanner.collect(scoped->index.get(), excluded.paths);
    if (ctx.cancelled())
        return Answer::cancelled();
    // The review list: what the rules offer now, by path, for deletions that name their rule.
    Json list = Json::object();
    for (const auto &f : all)
        list[f.path] = { { "rule", f.rule->id }, { "safety", f.rule->safety } };
    std::error_code ec;
    std::filesystem::create_directories(ctx.dataDir(), ec);
    // Flushed and checked before it replaces the old list, so a full disk is reported, not hidden.
    std::string error;
    if (!ReviewList(ctx.dataDir()).save(list, &error))
        return Answer::failed("write_failed", error);
    return withWarnings(Answer::ok({ { "count", all.size() } }), warnings);
}

// The rule that offers a path: the review list first, then the fixed places and the scan's build output.
class RuleLookup
{
public:
    RuleLookup(const CommandContext &ctx, const Scoped &scoped)
        : m_index(scoped.index.get())
        , m_scanner(ctx, scoped.scope)
    {
        for (const auto &[path, rule] : m_scanner.locate())
            m_places.emplace(path, rule);
        ReviewList::Rules review = ReviewList(ctx.dataDir()).load();
        m_warning = std::move(review.warning);
        m_review = std::move(review.byPath);
    }

    const std::string &warning() const { return m_warning; }

    const FindingRule *offered(const std::string &path) const
    {
        if (const auto it = m_places.find(path); it != m_places.end())
            return it->second;
        if (m_index) {
            const NodeId id = m_index->lookup(path);
            if (id != ScanIndex::kNoNode)
                return m_scanner.buildOutputRule(*m_index, id);
        }
        return nullptr;
    }

    std::string ruleName(const std::string &path) const
    {
        if (const FindingRule *r = offered(path))
            return r->id;
        const auto it = m_review.find(path);
        return it == m_review.end() ? std::string() : it->second;
    }

private:
    const ScanIndex *m_index;
    FindingsScanner m_scanner;
    std::map<std::string, const FindingRule *> m_places;
    std::map<std::string, std::string> m_review;
    std::string m_warning;
};

// The size of an item that stays, as the approval shows it: what an excluded or kept item really takes.
// Paths the engine never walks (protected folders, paths outside the scan, other mounts) are not measured.
std::uint64_t measuredForStays(const std::string &path, const CleanupOutcome &why)
{
    static const std::set<std::string> unmeasured = { "not_found",         "protected",   "invalid_path",
                                                      "lossy_path",        "mount_point", "path_not_scanned",
                                                      "exclusions_damaged" };
    if (unmeasured.contains(why.reasonKind))
        return 0;
    return DiskUsage().measure(path).allocatedBytes;
}

// Runs the targets after the user approved them, when the run needs approval; the rows the answer
// leaves out stay, and the outcome goes back to whoever approved.
Answer runApproved(CommandContext &ctx, const std::string &command, std::vector<CleanupTarget> targets,
                   const std::vector<bool> &tickedByDefault, CleanupRun::Around around = {})
{
    ApprovalRequest request;
    request.command = command;
    std::vector<std::size_t> rowTarget; // row position → target position
    for (std::size_t i = 0; i < targets.size(); ++i) {
        CleanupTarget &t = targets[i];
        const std::string title = std::filesystem::path(t.path).filename().string();
        // Nothing to tick for a path that is gone already: it is listed as gone, whatever a scan or a rule
        // would say of it (from a terminal, the scan found by the working folder may not show it at all).
        struct stat st
        {
        };
        if (t.path.starts_with('/') && ::lstat(t.path.c_str(), &st) != 0 && errno == ENOENT)
            t.decided = CleanupOutcome::skipped("not_found");
        if (t.decided) {
            const bool gone = t.decided->reasonKind == "not_found";
            request.stays.push_back({ t.path, title.empty() ? t.path : title, t.decided->words(),
                                      measuredForStays(t.path, *t.decided), gone });
            continue;
        }
        ApprovalRequest::Row row;
        row.path = t.path;
        row.title = title.empty() ? t.path : title;
        row.tier = t.rule.empty() ? ApprovalRequest::Tier::ownFile
                                  : (tickedByDefault[i] ? ApprovalRequest::Tier::safe : ApprovalRequest::Tier::review);
        if (!t.rule.empty())
            row.tool = t.rule;
        row.allocatedBytes = DiskUsage().measure(t.path).allocatedBytes;
        row.ticked = tickedByDefault[i];
        request.rows.push_back(std::move(row));
        rowTarget.push_back(i);
    }
    Answer unavailable;
    auto gate = ApprovalGate::ask(ctx, request, unavailable);
    if (!gate)
        return unavailable;
    if (!gate->approved()) {
        gate->finish({ 0, 0, 0, true });
        return ApprovalGate::declinedAnswer();
    }
    // What the user left unticked stays, and the answer lists it with what the engine refused.
    for (std::size_t row = 0; row < rowTarget.size(); ++row) {
        if (!gate->rowApproved(row))
            targets[rowTarget[row]].decided = CleanupOutcome::skipped("kept_by_choice");
    }
    CleanupRun run(ctx);
    run.around = std::move(around);
    Answer answer = run.run(targets);
    gate->finish(ApprovalGate::outcomeOf(answer));
    return answer;
}

bool needsApproval(const CommandContext &ctx)
{
    return !ctx.fromApp && !ctx.hasFlag("--yes");
}

Answer clean(CommandContext &ctx)
{
    const bool ask = needsApproval(ctx);
    if (!ask && !ctx.hasFlag("--safe"))
        return Answer::failed("invalid_argument",
                              "clean deletes only what the rules rate safe: give --safe and the paths.", 2);
    const auto given = ctx.operands(kScopeOptions);
    if (given.empty())
        return Answer::failed("no_paths", "No paths were given to clean.", 2);
    Answer failure;
    std::vector<std::string> warnings;
    auto scoped = SavedScan::openIfAny(ctx, failure, warnings);
    if (!scoped)
        return failure;
    const RuleLookup rules(ctx, *scoped);
    if (!rules.warning().empty())
        warnings.push_back(rules.warning());
    const DeletionPolicy policy(ctx);
    const Exclusions::List excluded = Exclusions(ctx.dataDir()).load();
    if (!excluded.warning.empty())
        warnings.push_back(excluded.warning);
    const ScanRecheck recheck(scoped->index.get());

    std::vector<CleanupTarget> targets;
    std::vector<bool> safe;
    std::set<std::string> seen;
    for (const auto &g : given) {
        CleanupTarget t;
        t.path = g;
        std::string path;
        bool isSafe = false;
        if (auto rejected = policy.reject(g, path)) {
            t.decided = rejected;
        } else if (!seen.insert(path).second) {
            continue;
        } else if (const FindingRule *rule = rules.offered(path); !rule) {
            t.path = path;
            // Only a person who sees the request may delete what no rule offers, and only what a saved
            // scan showed.
            if (!ask)
                t.decided = CleanupOutcome::refused("not_offered");
            else if (auto unscanned = recheck.unscanned(path))
                t.decided = unscanned;
            else
                t.check = recheck.checkFor(path);
        } else {
            t.path = path;
            t.rule = rule->id;
            t.contentsOnly = rule->cleanup == "delete_contents";
            isSafe = rule->safety == "safe";
            if (!isSafe && !ask)
                t.decided = CleanupOutcome::refused("not_safe");
            else if (excluded.lost)
                t.decided = CleanupOutcome::refused("exclusions_damaged");
            else if (Exclusions::covers(excluded.paths, path))
                t.decided = CleanupOutcome::skipped("excluded");
            else if (rule->places.empty() || ask)
                t.check = recheck.checkFor(path); // build output comes from the scan
        }
        targets.push_back(std::move(t));
        safe.push_back(isSafe);
    }
    if (ask)
        return withWarnings(runApproved(ctx, "clean", std::move(targets), safe), warnings);
    return withWarnings(CleanupRun(ctx).run(targets), warnings);
}

std::optional<std::vector<std::string>> readSelection(const std::string &file, std::string &error)
{
    // Only a regular file: a pipe or a device in its place would hold the run or never end.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st
    {
    };
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0)
            ::close(fd);
        error = "The selection file couldn't be read.";
        return std::nullopt;
    }
    std::string text;
    char buf[65536];
    ssize_t n = 0;
    while ((n = ::read(fd, buf, sizeof buf)) > 0 && text.size() < (64u << 20))
        text.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
    const Json j = parseJsonText(text);
    if (!j.is_array() || !std::all_of(j.begin(), j.end(), [](const Json &e) { return e.is_string(); })) {
        error = "The selection file is not a list of paths.";
        return std::nullopt;
    }
    return j.get<std::vector<std::string>>();
}

Answer apply(CommandContext &ctx)
{
    const auto operands = ctx.operands(kScopeOptions);
    if (operands.size() != 1)
        return Answer::failed("invalid_argument", "apply takes exactly one selection file.", 2);
    std::string error;
    const auto selection = readSelection(operands.front(), error);
    if (!selection)
        return Answer::failed("invalid_selection", error, 2);
    // Whatever the selection came from, it was shown from a saved scan: without one nothing can be checked.
    Answer failure;
    std::vector<std::string> warnings;
    auto scoped = SavedScan::open(ctx, failure);
    if (!scoped)
        return failure;
    const RuleLookup rules(ctx, *scoped);
    if (!rules.warning().empty())
        warnings.push_back(rules.warning());
    const DeletionPolicy policy(ctx);
    const ScanRecheck recheck(scoped->index.get());
    // Which findings the user excluded cannot be told: none of them is deleted until a new list is made.
    const Exclusions::List excluded = Exclusions(ctx.dataDir()).load();
    if (!excluded.warning.empty())
        warnings.push_back(excluded.warning);

    std::vector<CleanupTarget> targets;
    std::set<std::string> seen;
    for (const auto &given : *selection) {
        CleanupTarget t;
        t.path = given;
        std::string path;
        if (auto rejected = policy.reject(given, path)) {
            t.decided = rejected;
        } else if (!seen.insert(path).second) {
            continue;
        } else {
            t.path = path;
            t.rule = rules.ruleName(path);
            t.check = recheck.checkFor(path);
            if (auto unscanned = recheck.unscanned(path))
                t.decided = unscanned;
            else if (excluded.lost && !t.rule.empty())
                t.decided = CleanupOutcome::refused("exclusions_damaged");
        }
        targets.push_back(std::move(t));
    }
    // Checked now for the question, and again as each item goes: the other copies may go meanwhile.
    const DuplicatesStateFile copies(ctx.dataDir());
    if (const std::string warning = copies.keepLastCopies(targets); !warning.empty())
        warnings.push_back(warning);
    if (needsApproval(ctx)) {
        // Sized before the targets move: the order in which arguments are built is not fixed.
        std::vector<bool> ticked(targets.size(), true);
        return withWarnings(runApproved(ctx, "apply", std::move(targets), ticked, copies.deletionGuard()), warnings);
    }
    CleanupRun run(ctx);
    run.around = copies.deletionGuard();
    return withWarnings(run.run(targets), warnings);
}

} // namespace

void addCleanCommands(std::vector<CommandSpec> &table)
{
    table.push_back({ "findings",
                      false,
                      &findings,
                      "findings [--safety S | --category C] [--limit N] [SCOPE]",
                      {},
                      { "--safety", "--category", "--limit", kScopeOption, kPathOption } });
    table.push_back({ "exclude",
                      false,
                      &exclude,
                      "exclude [--remove] [--] PATH...",
                      { "--remove" },
                      { kScopeOption, kPathOption } });
    table.push_back(
        { "review", false, &review, "review --refresh [SCOPE]", { "--refresh" }, { kScopeOption, kPathOption } });
    table.push_back({ "clean",
                      true,
                      &clean,
                      "clean --safe [SCOPE] [--] PATH...",
                      { "--safe", "--yes" },
                      { kScopeOption, kPathOption } });
    table.push_back(
        { "apply", true, &apply, "apply FILE [SCOPE] [--yes]", { "--yes" }, { kScopeOption, kPathOption } });
}

} // namespace sorvik::engine
