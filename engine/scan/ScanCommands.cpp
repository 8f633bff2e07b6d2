// scan, report and ls: walking a scope, saving its index, and answering from the saved index.
#include "engine/core/ByteText.h"
#include "engine/core/CommandTable.h"
#include "engine/core/EntryStat.h"
#include "engine/core/PathValue.h"
#include "engine/core/TerminalText.h"
#include "engine/scan/Btrfs.h"
#include "engine/scan/SavedScan.h"
#include "engine/scan/ScanIndex.h"
#include "engine/scan/ScanWalker.h"
#include "engine/scan/Volumes.h"
#include "shared/core/Clock.h"
#include "shared/core/Trace.h"

#include <xxhash.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvik::engine {

// Declared outside the unnamed namespace so that they have external linkage; the command table at
// the end takes their addresses.
Answer breakdownCommand(CommandContext &ctx);
Answer historyCommand(CommandContext &ctx);

namespace {

// Zero takes the plural: 0 files, 1 file, 2 files.
std::string countText(std::uint64_t n, const char *one, const char *many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The report's types are checked when the index is opened (ScanIndex::validReport); keys may be absent.
std::string reportText(const Json &report)
{
    // An absent section becomes an empty object, so the lookups below yield their defaults. Those
    // defaults are typed as 64-bit because the default's type decides the type returned, and a
    // plain 0 would cut large byte counts to an int.
    const Json metrics = report.value("metrics", Json::object());
    const Json root = report.value("scope", Json::object()).value("root", Json::object());
    std::string text = "Scanned " + TerminalText::escaped(root.value("display", std::string())) + ": " +
        countText(metrics.value("files_seen", std::uint64_t(0)), "file", "files") + ", " +
        byteText(metrics.value("allocated_bytes", std::uint64_t(0))) + " on disk";
    // One decimal is enough here: 12340 ms prints as 12.3 s, and 40 ms as 0.0 s.
    char secs[32];
    std::snprintf(secs, sizeof secs, " in %.1f s", static_cast<double>(report.value("elapsed_ms", std::uint64_t(0))) / 1000.0);
    text += secs;
    if (report.value("coverage_details", Json::object()).value("compressed", false))
        text += "\nFiles on this disk are compressed; sizes are before compression.";
    const auto errors = report.find("read_errors");
    if (errors != report.end() && errors->value("actionable_total", std::uint64_t(0)) > 0)
        text += "\n" + countText(errors->value("actionable_total", std::uint64_t(0)), "folder", "folders")
                + " couldn't be read.";
    return text;
}

// Whether a mount the walk went through stores its files compressed, so that their sizes (st_blocks)
// are the sizes before compression.
bool walkedCompressed(const ScanWalker &walker, const std::string &root, const std::vector<Volumes::Mount> &mounts)
{
    const auto walked = walker.mountsWalked();
    const auto compresses = [](const Volumes::Mount &m) {
        return m.fsType == "btrfs" && Btrfs::compresses(m.options);
    };
    // Without mount ids from the walk, the mount that holds the root is the one to judge by; if
    // none is found, the answer is no.
    if (walked.empty()) {
        const auto m = Volumes::mountOf(root, mounts);
        return m && compresses(*m);
    }
    return std::any_of(mounts.begin(), mounts.end(),
                       [&](const Volumes::Mount &m) { return walked.count(m.id) && compresses(m); });
}

Answer badScope(const std::string &message)
{
    return Answer::failed("invalid_arguments", message, 2);
}

// The order of the steps matters: capacity is measured before the walker exists, the report is
// built after summarize, and save comes last because the report is stored inside the index.
// Cancelling is checked after the walk and again before saving, so a scan cancelled by then
// returns without calling save.
Answer scan(CommandContext &ctx)
{
    std::string error;
    const auto scope = ScanScope::fromArgs(ctx, &error);
    if (!scope)
        return badScope(error);
    const auto startedAtMs = nowUnixMs();
    // The wall clock above dates the scan, while this one measures its length, so setting the
    // system clock during a scan can't distort elapsed_ms.
    const auto started = std::chrono::steady_clock::now();
    const auto mounts = Volumes::mounts();

    ScanWalker::Options options;
    options.root = scope->root;
    options.stop = ctx.cancelFlag;
    // Lets benchmarks and busy machines choose the pool size; one per core otherwise.
    if (auto threads = ctx.env("SORVIK_SCAN_THREADS"))
        options.threads = static_cast<unsigned>(std::strtoul(threads->c_str(), nullptr, 10));
    // The children's names wait for the index beside where it goes, else in the temporary folder.
    const std::filesystem::path indexFile = scope->indexFile(ctx.dataDir());
    // Failing to make the folder doesn't end the scan here: the names have a second folder to wait
    // in, and a save that fails ends the command with its own message.
    std::error_code ignored;
    std::filesystem::create_directories(indexFile.parent_path(), ignored);
    options.nameDirs = { indexFile.parent_path().string(), ctx.env("TMPDIR").value_or("/tmp") };
    const auto drivePoints = scope->kind == ScanScope::Kind::Drive ? Volumes::driveMountPoints(mounts)
                                                                   : std::vector<std::string>();
    if (scope->kind == ScanScope::Kind::Drive) {
        // Collects the device number and mount id of every mount point of the drive. A point that
        // can't be read is left out instead of failing the scan, and a mount id of 0 is not added.
        // For a path scope both sets stay empty.
        for (const auto &point : drivePoints) {
            EntryStat at;
            if (EntryStat::at(AT_FDCWD, point.c_str(), at)) {
                options.devices.insert(at.st.st_dev);
                if (at.mountId != 0)
                    options.mounts.insert(at.mountId);
            }
        }
    }
#ifdef SORVIK_TEST_HOOKS
    if (auto name = ctx.env("SORVIK_TEST_UNREADABLE_NAME"))
        options.unreadableName = *name;
    if (auto delay = ctx.env("SORVIK_TEST_FOLDER_DELAY_MS"))
        options.folderDelayMs = static_cast<unsigned>(std::strtoul(delay->c_str(), nullptr, 10));
    if (auto buffer = ctx.env("SORVIK_TEST_NAME_BUFFER"))
        options.nameBuffer = std::strtoull(buffer->c_str(), nullptr, 10);
#endif
    // Taken before the walk makes the file that holds the names until the index is written, which would
    // otherwise count as used space (hidden space, on a drive) though it is gone once the scan ends.
    const auto capacity = scope->kind == ScanScope::Kind::Drive ? Volumes::driveCapacity(drivePoints)
                                                                : Volumes::capacity(scope->root);
    // Held by the answer: its entries are given back once the answer is out.
    const auto kept = std::make_shared<ScanWalker>(std::move(options));
    ScanWalker &walker = *kept;
    // Every phase carries what the walk found so far, so the counters never fall back to zero while
    // the scan is summed up and saved.
    const auto send = [&](const char *phase) {
        // Totals are read afresh at each call, so one function serves all phases.
        const auto t = walker.totals();
        ctx.progress(phase, {{"directories_read", t.directoriesRead},
                             {"files_seen", t.filesSeen},
                             {"allocated_bytes", t.allocatedBytes}});
    };
    const auto sendWalking = [&] { send("walking"); };
    // Sent once before the walk, so that a reader sees the phase begin, and once more after it, so
    // that the final counts go out whenever the walk's own last call came.
    if (ctx.wantsProgress())
        sendWalking();
    const bool walked = walker.walk(ctx.wantsProgress() ? std::function<void()>(sendWalking) : std::function<void()>());
    // Asked before looking at walked, so that a walk cut short by cancelling answers cancelled and
    // not scan_failed.
    if (ctx.cancelled())
        return Answer::cancelled();
    if (!walked)
        return Answer::failed("scan_failed", walker.error().empty() ? "The scan stopped." : walker.error());
    if (ctx.wantsProgress())
        sendWalking();
    Trace::mark("engine walked");

    if (ctx.wantsProgress())
        send("summarizing");
    // From here on the report takes its figures from the root folder, not from the running totals
    // that progress shows.
    walker.summarize();
    Trace::mark("engine summarized");
    const ScanTable::Folder &root = walker.root();
    // Leaves out the time spent saving, since the report has to be finished before it can be
    // written into the index.
    const auto elapsedMs = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count());

    // The types stored here must satisfy ScanIndex::validReport: counts and times as unsigned
    // numbers, scan_id and kind as strings, sections as objects. A value of the wrong type would
    // be saved without complaint and then make the index open as damaged, so change both places
    // together.
    Json report = Json::object();
    char id[32];
    // The root alone would give every scan of a folder the same id. The start time tells repeated
    // scans apart, and the process id separates two processes that start within one millisecond.
    const std::string seed = scope->root + std::to_string(startedAtMs) + std::to_string(::getpid());
    // Zero-padded to 16 hex digits, so a hash of 0xab is written as 00000000000000ab and ids have
    // one length.
    std::snprintf(id, sizeof id, "%016llx", static_cast<unsigned long long>(XXH3_64bits(seed.data(), seed.size())));
    report["scan_id"] = id;
    report["started_at_unix_ms"] = startedAtMs;
    report["elapsed_ms"] = elapsedMs;
    report["scope"] = {{"kind", scope->kindText()}, {"root", pathJson(scope->root)}};
    report["metrics"] = {{"files_seen", root.files}, {"allocated_bytes", root.allocatedBytes}};
    if (capacity) {
        // With 500 bytes used and 480 walked, hidden_bytes is 20. When the walk adds up to more
        // than the used space it is 0, because the unsigned subtraction would wrap to a huge
        // number.
        Json cap = {{"volume_name", Volumes::label(scope->root, mounts)},
                    {"total_bytes", capacity->totalBytes},
                    {"used_bytes", capacity->usedBytes},
                    {"free_bytes", capacity->freeBytes}};
        // Hidden space is only meaningful when the whole volume was walked.
        if (scope->kind == ScanScope::Kind::Drive)
            cap["hidden_bytes"] = capacity->usedBytes > root.allocatedBytes ? capacity->usedBytes - root.allocatedBytes : 0;
        report["coverage_details"] = {{"capacity", std::move(cap)}};
    }
    // Said only where they hold: on other file systems the report stays as it was.
    if (walkedCompressed(walker, scope->root, mounts))
        report["coverage_details"]["compressed"] = true;
    if (walker.snapshotsSeen())
        report["coverage_details"]["snapshots"] = true;
    report["read_errors"] = {{"actionable_total", walker.readErrors()}};
    if (ctx.cancelled())
        return Answer::cancelled();

    if (ctx.wantsProgress())
        send("saving");
    if (!walker.save(indexFile, report, &error))
        return Answer::failed("scan_not_saved", error);
    Trace::mark("engine saved");

    // Folders that couldn't be read don't fail the scan: the index is already saved by now, and a
    // single read error turns the status to partial.
    Answer answer = Answer::topLevel(report);
    answer.status = walker.readErrors() > 0 ? "partial" : "complete";
    // Only a reader at a terminal sees the summary: the character tables it reads would otherwise add
    // to the peak memory of a scan for the app.
    if (ctx.humanOutput)
        answer.humanText = reportText(report);
    answer.freedAfterAnswer = kept;
    return answer;
}

// Repeats the report stored in the index, so times, capacity and error counts are those of the
// moment of the scan and nothing is measured again.
Answer report(CommandContext &ctx)
{
    Answer failure;
    const auto scan = SavedScan::open(ctx, failure);
    if (!scan)
        return failure;
    const auto &index = scan->index;
    Answer answer = Answer::topLevel(index->report());
    answer.humanText = reportText(index->report());
    return answer;
}

Answer ls(CommandContext &ctx)
{
    const auto operands = ctx.operands({"--limit", "--path", "--scope"});
    if (operands.size() != 1)
        return Answer::failed("invalid_arguments", "usage: ls PATH [--limit N] [--scope drive | --path DIR]", 2);
    // Without the option the limit is 200; a limit of 0 is accepted and means every child, as
    // resolved below.
    const auto limitGiven = ctx.countOption("--limit", 200);
    if (!limitGiven)
        return Answer::failed("invalid_argument", "--limit takes a whole number.", 2);
    const std::uint64_t limit = *limitGiven;
    Answer failure;
    // The operand also helps to choose the scan: when no scope is given, the newest one whose root
    // holds this path is used.
    const auto scan = SavedScan::open(ctx, failure, operands.front());
    if (!scan)
        return failure;
    const auto &index = scan->index;
    // Made absolute in the same way as when the scan was chosen. The lookup goes by text in the
    // index, so a folder deleted since the scan can still be listed.
    const std::string path = SavedScan::absolutePath(operands.front());
    const NodeId folder = index->lookup(path);
    // The test for kNoNode comes first, so kind is never asked about an id that doesn't exist.
    // Files and links are refused as well.
    if (folder == ScanIndex::kNoNode || index->kind(folder) != EntryKind::Folder)
        return Answer::notFound("path_not_scanned",
                                PathValue::fromBytes(path).display + " is not a folder of the saved scan of " +
                                    PathValue::fromBytes(scan->scope.root).display + ".");

    // The children's names and sizes, read once: sorting compares them many times.
    struct Child
    {
        NodeId id;
        std::uint64_t bytes;
        std::string name;
    };
    std::vector<Child> ids;
    const auto children = index->children(folder);
    ids.reserve(children.size());
    // Children have consecutive ids, so one reader started at the first child decodes the names in
    // a single pass; index->name would start again from the beginning of a run of 16 records for
    // each child. next must be called exactly once per child and in id order, or names would shift
    // to the wrong entries. The name is copied because the view points into the reader's buffer,
    // which the following call reuses.
    ScanIndex::Names names(*index, children.first);
    for (NodeId c : children)
        ids.push_back({ c, index->allocatedBytes(c), std::string(names.next()) });
    // With 3 children, limits of 0 and 200 both give 3 and a limit of 2 gives 2, so shown never
    // exceeds the number of children.
    const std::size_t shown = limit == 0 ? ids.size() : static_cast<std::size_t>(std::min<std::uint64_t>(limit, ids.size()));
    // Equal sizes fall back to the name, since partial_sort keeps no order among equals and the
    // listing could otherwise change for the same folder.
    const auto larger = [](const Child &a, const Child &b) {
        return a.bytes != b.bytes ? a.bytes > b.bytes : a.name < b.name;
    };
    // Puts just the first shown entries in order. The others are left in no particular order,
    // which is enough because they are only counted.
    std::partial_sort(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(shown), ids.end(), larger);

    Json entries = Json::array();
    std::vector<std::vector<std::string>> rows;
    for (std::size_t i = 0; i < shown; ++i) {
        const auto &[c, bytes, name] = ids[i];
        entries.push_back({{"name", pathJson(name)},
                           {"kind", entryKindName(index->kind(c))},
                           {"allocated_bytes", bytes},
                           {"state", entryStateName(index->state(c))}});
        // An entry that was read normally gets an empty state column, so the exceptions stand out.
        // Rows are built for a terminal alone; the JSON entries above carry the state in every
        // case.
        const EntryState state = index->state(c);
        if (ctx.humanOutput)
            rows.push_back({ byteText(bytes), state == EntryState::Read ? "" : entryStateName(state),
                             TerminalText::path(name) + (index->kind(c) == EntryKind::Folder ? "/" : "") });
    }
    // Can't wrap, as shown is at most the size: 10 children with a limit of 4 leave 6.
    const std::uint64_t truncated = ids.size() - shown;
    std::string human =
        TerminalText::listing(TerminalText::path(index->path(folder)) + "  " + byteText(index->allocatedBytes(folder)),
                              std::move(rows), ctx.terminalWidth);
    if (truncated > 0)
        human += "\n  (" + countText(truncated, "item", "items") + " not shown)";
    Answer answer = Answer::ok({{"directory", {{"path", pathJson(index->path(folder))},
                                               {"allocated_bytes", index->allocatedBytes(folder)}}},
                                {"entries", std::move(entries)},
                                {"truncated", truncated}});
    answer.humanText = std::move(human);
    return answer;
}

} // namespace

// The scan, report and ls functions are local to this file, so other code reaches them through the
// addresses stored here.
void addScanCommands(std::vector<CommandSpec> &table)
{
    table.push_back(
        { "scan", true, &scan, "scan [--progress] --scope drive | --path DIR", {}, { kScopeOption, kPathOption } });
    table.push_back(
        { "report", false, &report, "report [--scope drive | --path DIR]", {}, { kScopeOption, kPathOption } });
    table.push_back({ "ls",
                      false,
                      &ls,
                      "ls PATH [--limit N] [--scope drive | --path DIR]",
                      {},
                      { "--limit", kScopeOption, kPathOption } });
    table.push_back({ "breakdown",
                      false,
                      &breakdownCommand,
                      "breakdown [--scope drive | --path DIR]",
                      {},
                      { kScopeOption, kPathOption } });
    table.push_back({ "history", false, &historyCommand, "history [--record]", { "--record" }, {} });
}

} // namespace sorvik::engine
