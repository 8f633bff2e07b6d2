// top, large and search: queries over the saved scan of a scope.
#include "engine/clean/DeletionPolicy.h"
#include "engine/clean/FindingsScanner.h"
#include "engine/core/ByteText.h"
#include "engine/core/CommandTable.h"
#include "engine/core/FileUtil.h"
#include "engine/core/PathText.h"
#include "engine/core/PathValue.h"
#include "engine/core/TerminalText.h"
#include "engine/query/FileKinds.h"
#include "engine/query/NameMatcher.h"
#include "engine/query/RecentSearches.h"
#include "engine/scan/SavedScan.h"
#include "engine/scan/ScanIndex.h"
#include "shared/core/SaturatingSum.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>

namespace sorvik::engine {

namespace {

constexpr std::int64_t kDayNs = 86400LL * 1000000000LL;
// Names are at most 255 bytes, and folding makes them at most half as long again: a longer word can
// never match, and comparing it with every entry would only cost time.
constexpr std::size_t kMaxWordBytes = 1024;
constexpr std::size_t kMaxWords = 64;
// Entries looked at between two looks at the cancel flag.
constexpr std::size_t kCancelStride = 16384;

// The time `days` before now; a count of days beyond any date gives the earliest time there is.
std::int64_t daysBefore(std::int64_t now, std::uint64_t days)
{
    // now - INT64_MIN fits in an unsigned 64-bit value, as does every count of days that stays above it.
    const std::uint64_t room = static_cast<std::uint64_t>(now) - static_cast<std::uint64_t>(INT64_MIN);
    if (days > room / static_cast<std::uint64_t>(kDayNs))
        return INT64_MIN;
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(now) - days * static_cast<std::uint64_t>(kDayNs));
}

std::int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// File systems mounted without access times (noatime): their atimes say nothing about opening.
std::set<std::uint64_t> devicesWithoutAtime(const CommandContext &ctx)
{
    std::set<std::uint64_t> devices;
    std::ifstream in(ctx.env("SORVIK_MOUNTINFO").value_or("/proc/self/mountinfo"));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string id, parent, device, root, mountPoint, options;
        f >> id >> parent >> device >> root >> mountPoint >> options;
        if (("," + options + ",").find(",noatime,") == std::string::npos)
            continue;
        unsigned major = 0, minor = 0;
        if (std::sscanf(device.c_str(), "%u:%u", &major, &minor) == 2)
            devices.insert(makedev(major, minor));
    }
    return devices;
}

std::string countText(std::uint64_t n, const char *one, const char *many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// How many of the items a listing shows, when not all.
std::string shownText(std::uint64_t shown, std::uint64_t all)
{
    return shown < all ? " (the first " + std::to_string(shown) + " shown; --limit 0 shows all)" : std::string();
}

// The cleanup rule that also covers a listed item: a fixed place holding it, or build output above it.
class RuleMatcher
{
public:
    RuleMatcher(const CommandContext &ctx, const SavedScan &scan)
        : m_index(*scan.index)
        , m_scanner(ctx, scan.scope)
    {
        m_places = m_scanner.locate();
    }

    const FindingRule *ruleFor(NodeId id, const std::string &path) const
    {
        for (const auto &[place, rule] : m_places) {
            if (path == place ||
                (path.size() > place.size() && path.compare(0, place.size(), place) == 0 && path[place.size()] == '/'))
                return rule;
        }
        for (NodeId at = id; at != ScanIndex::kNoNode && at != ScanIndex::kRoot; at = m_index.parent(at)) {
            if (const FindingRule *rule = m_scanner.buildOutputRule(m_index, at))
                return rule;
        }
        return nullptr;
    }

private:
    const ScanIndex &m_index;
    FindingsScanner m_scanner;
    std::vector<std::pair<std::string, const FindingRule *>> m_places;
};

// The bytes of the folders that pass, each byte once: a folder inside another that passed is already
// counted with it. Parents come before their children in the index, so one pass in id order knows.
template<typename Passes>
std::uint64_t outermostBytes(const CommandContext &ctx, const ScanIndex &index, const Passes &passes)
{
    std::vector<char> insidePassed(index.size(), 0);
    std::uint64_t bytes = 0;
    for (NodeId id = 1; id < index.size(); ++id) {
        if (id % kCancelStride == 0 && ctx.cancelled())
            return bytes;
        if (index.kind(id) != EntryKind::Folder)
            continue;
        const bool under = insidePassed[index.parent(id)] != 0;
        const std::uint64_t allocated = index.allocatedBytes(id);
        const bool pass = passes(id, allocated);
        insidePassed[id] = under || pass;
        if (pass && !under)
            bytes = saturatingAdd(bytes, allocated);
    }
    return bytes;
}

Json ruleJson(const FindingRule &rule)
{
    Json j { { "id", rule.id }, { "title", rule.title }, { "safety", rule.safety } };
    if (!rule.tool.empty())
        j["tool"] = rule.tool;
    return j;
}

// The entries that pass, largest first: at most `limit` of them (0: all), with how many passed and their
// bytes (a folder's bytes once, with the outermost folder that passed). passes(id, allocated bytes).
using SizedEntry = std::pair<std::uint64_t, NodeId>;
struct Largest
{
    std::vector<SizedEntry> chosen;
    std::uint64_t count = 0, bytes = 0;
};

template<typename Passes>
Largest largestEntries(const CommandContext &ctx, const ScanIndex &index, bool folders, std::uint64_t limit,
                       const Passes &passes)
{
    // Top K by size with a min-heap per thread over consecutive id ranges, merged at the end; ties go to
    // the lower id so the answer is stable.
    using Entry = SizedEntry;
    const auto larger = [](const Entry &a, const Entry &b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    };
    // Each thread's part on cache lines of its own: counting into neighbouring parts made the threads
    // fight over one line and cost more than the pass.
    struct alignas(64) Part
    {
        std::vector<Entry> heap; // min-heap under `larger`: the smallest kept entry on top
        std::uint64_t count = 0, bytes = 0;
    };
    const auto scanRange = [&](std::size_t begin, std::size_t end, Part &part) {
        for (std::size_t i = std::max<std::size_t>(begin, folders ? 1 : 0); i < end; ++i) {
            if ((i - begin) % kCancelStride == 0 && ctx.cancelled())
                return;
            // Read once: passes() and the heap both want it.
            const auto id = static_cast<NodeId>(i);
            const std::uint64_t allocated = index.allocatedBytes(id);
            if (!passes(id, allocated))
                continue;
            ++part.count;
            part.bytes = saturatingAdd(part.bytes, allocated);
            const Entry e { allocated, id };
            if (limit == 0 || part.heap.size() < limit) {
                part.heap.push_back(e);
                std::push_heap(part.heap.begin(), part.heap.end(), larger);
            } else if (larger(e, part.heap.front())) {
                std::pop_heap(part.heap.begin(), part.heap.end(), larger);
                part.heap.back() = e;
                std::push_heap(part.heap.begin(), part.heap.end(), larger);
            }
        }
    };
    const std::size_t threads = index.size() < 100000 ? 1 : std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::vector<Part> parts(threads);
    {
        std::vector<std::thread> pool;
        const std::size_t step = (index.size() + threads - 1) / threads;
        for (std::size_t t = 0; t < threads; ++t)
            pool.emplace_back([&, t] { scanRange(t * step, std::min(index.size(), (t + 1) * step), parts[t]); });
        for (auto &th : pool)
            th.join();
    }
    Largest largest;
    std::vector<Entry> &chosen = largest.chosen;
    for (const auto &part : parts) {
        chosen.insert(chosen.end(), part.heap.begin(), part.heap.end());
        largest.count += part.count;
        largest.bytes = saturatingAdd(largest.bytes, part.bytes);
    }
    if (folders)
        largest.bytes = outermostBytes(ctx, index, passes);
    std::sort(chosen.begin(), chosen.end(), larger);
    if (limit != 0 && chosen.size() > limit)
        chosen.resize(limit);
    return largest;
}

// A folder the scan did not enter because another mount or a snapshot starts there: deleting it is
// refused, so it is not offered.
bool leftOut(const ScanIndex &index, NodeId id)
{
    return index.isMountPoint(id) && index.state(id) == EntryState::Excluded;
}

// The items of a large answer, written as the answer goes out. What each item needs from the file system
// (whether it may be deleted, its rule) is settled before, on the request's own thread: the answer is
// written while the channel is held, and a slow mount must not hold every other request with it.
struct LargeItems
{
    LargeItems(const CommandContext &from, SavedScan saved)
        : ctx(from.detached())
        , scan(std::move(saved))
        , policy(ctx)
        , rules(ctx, scan)
    { }

    void write(JsonWriter &writer) const
    {
        writer.beginArray();
        for (std::size_t i = 0; i < chosen.size(); ++i)
            writer.value(item(i));
        writer.endArray();
    }

    Json item(std::size_t i) const
    {
        const ScanIndex &index = *scan.index;
        const auto &[size, id] = chosen[i];
        Json item { { "path", pathJson(index.path(id)) },
                    { "kind", folders ? "folder" : "file" },
                    { "allocated_bytes", size },
                    { "modified_unix_ms", index.modifiedMs(id) },
                    { "selectable", selectable[i] != 0 } };
        if (!folders && !noAtime.count(index.device(id)))
            item["opened_unix_ms"] = index.openedMs(id);
        if (const FindingRule *rule = itemRules[i])
            item["rule"] = ruleJson(*rule);
        if (sharesStorage[i])
            item["shares_storage"] = true;
        return item;
    }

    Json items() const
    {
        Json list = Json::array();
        for (std::size_t i = 0; i < chosen.size(); ++i)
            list.push_back(item(i));
        return list;
    }

    // The file-system facts of every chosen item, and the terminal's rows when a person reads the answer.
    std::vector<std::vector<std::string>> settle(bool humanOutput)
    {
        const ScanIndex &index = *scan.index;
        std::vector<std::vector<std::string>> rows;
        selectable.reserve(chosen.size());
        itemRules.reserve(chosen.size());
        for (const auto &[size, id] : chosen) {
            const std::string path = index.path(id);
            selectable.push_back(policy.selectable(path) && !leftOut(index, id) ? 1 : 0);
            itemRules.push_back(rules.ruleFor(id, path));
            sharesStorage.push_back(!folders && sharesExtents(path) ? 1 : 0);
            if (humanOutput)
                rows.push_back({ byteText(size), TerminalText::date(index.modifiedMs(id)), TerminalText::path(path) });
        }
        return rows;
    }

    const CommandContext ctx;
    const SavedScan scan;
    const DeletionPolicy policy;
    const RuleMatcher rules;
    std::vector<std::pair<std::uint64_t, NodeId>> chosen; // by size, largest first
    std::vector<std::uint8_t> selectable; // per chosen item
    std::vector<const FindingRule *> itemRules; // per chosen item, null without one
    std::vector<std::uint8_t> sharesStorage; // per chosen item: its extents are shared with other data
    bool folders = false;
    std::set<std::uint64_t> noAtime;
};

Answer large(CommandContext &ctx)
{
    const bool folders = ctx.hasFlag("--folders");
    const auto minSize = ctx.countOption("--min-size", 0);
    const auto limit = ctx.countOption("--limit", 1000);
    const auto notOpened = ctx.countOption("--not-opened", 0);
    const auto notModified = ctx.countOption("--not-modified", 0);
    if (!minSize || !limit || !notOpened || !notModified)
        return Answer::failed("invalid_argument", "Sizes, ages and limits are whole numbers.", 2);
    Answer failure;
    auto scan = SavedScan::open(ctx, failure);
    if (!scan)
        return failure;
    const ScanIndex &index = *scan->index;

    const std::int64_t now = nowNs();
    const std::int64_t openedBefore = daysBefore(now, *notOpened) / 1000000;
    const std::int64_t modifiedBefore = daysBefore(now, *notModified) / 1000000;
    auto noAtime = devicesWithoutAtime(ctx);
    const EntryKind wanted = folders ? EntryKind::Folder : EntryKind::File;
    const auto passes = [&](NodeId id, std::uint64_t allocated) {
        if (index.kind(id) != wanted || index.isRepeatedLink(id) || allocated < *minSize)
            return false;
        if (*notModified && index.modifiedMs(id) >= modifiedBefore)
            return false;
        // Folders have no open dates, nor do files on noatime mounts: the opened filter cannot exclude them.
        return !(*notOpened && !folders && !noAtime.count(index.device(id)) && index.openedMs(id) >= openedBefore);
    };
    Largest largest = largestEntries(ctx, index, folders, *limit, passes);
    if (ctx.cancelled())
        return Answer::cancelled();
    const std::uint64_t count = largest.count, bytes = largest.bytes;

    const auto listed = std::make_shared<LargeItems>(ctx, std::move(*scan));
    listed->chosen = std::move(largest.chosen);
    listed->folders = folders;
    listed->noAtime = std::move(noAtime);
    std::vector<std::vector<std::string>> rows = listed->settle(ctx.humanOutput);
    Json filters { { "folders", folders }, { "min_size_bytes", *minSize } };
    if (*notOpened)
        filters["not_opened_days"] = *notOpened;
    if (*notModified)
        filters["not_modified_days"] = *notModified;
    const std::uint64_t shown = listed->chosen.size();
    Answer a = Answer::okStreaming({ { "total", { { "count", count }, { "allocated_bytes", bytes } } },
                                     { "truncated", count - shown },
                                     { "filters", std::move(filters) },
                                     { "places", Json::array({ pathJson(index.name(ScanIndex::kRoot)) }) },
                                     { "folder_opened_dates", "unavailable" } },
                                   "items", [listed](JsonWriter &writer) { listed->write(writer); });
    a.humanText = TerminalText::listing(countText(count, folders ? "folder" : "file", folders ? "folders" : "files") +
                                            ", " + byteText(bytes) + shownText(shown, count),
                                        std::move(rows), ctx.terminalWidth);
    return a;
}

// ---- top ---------------------------------------------------------------------------------------

// What fills the scope of the saved scan: its largest folders and its largest files.
Answer top(CommandContext &ctx)
{
    const auto limit = ctx.countOption("--limit", 10);
    if (!limit)
        return Answer::failed("invalid_argument", "--limit takes a whole number.", 2);
    Answer failure;
    const auto scan = SavedScan::open(ctx, failure);
    if (!scan)
        return failure;
    const ScanIndex &index = *scan->index;
    const std::string root = index.name(ScanIndex::kRoot);
    const auto noAtime = devicesWithoutAtime(ctx);

    Json results { { "root", pathJson(root) },
                   { "allocated_bytes", index.allocatedBytes(ScanIndex::kRoot) },
                   { "files", index.files(ScanIndex::kRoot) } };
    std::string human = TerminalText::path(root) + ": " + byteText(index.allocatedBytes(ScanIndex::kRoot)) + " in " +
        countText(index.files(ScanIndex::kRoot), "file", "files");
    for (const bool folders : { true, false }) {
        const EntryKind wanted = folders ? EntryKind::Folder : EntryKind::File;
        Largest largest = largestEntries(ctx, index, folders, *limit, [&](NodeId id, std::uint64_t) {
            return index.kind(id) == wanted && !index.isRepeatedLink(id);
        });
        if (ctx.cancelled())
            return Answer::cancelled();
        LargeItems listed(ctx, *scan);
        listed.chosen = std::move(largest.chosen);
        listed.folders = folders;
        listed.noAtime = noAtime;
        auto rows = listed.settle(ctx.humanOutput);
        results[folders ? "largest_folders" : "largest_files"] = listed.items();
        std::string heading = folders ? "Largest folders" : "Largest files";
        if (rows.empty())
            heading += ": none";
        human += "\n\n" + TerminalText::listing(heading, std::move(rows), ctx.terminalWidth);
    }
    Answer a = Answer::ok(std::move(results));
    a.humanText = std::move(human);
    return a;
}

// ---- search ------------------------------------------------------------------------------------

struct SearchOptions
{
    std::vector<std::string> terms;
    bool folders = false;
    std::string kind; // empty: any
    std::uint64_t minSize = 0;
    std::optional<std::uint64_t> modifiedWithin, notModified;
    std::optional<std::string> under;
    std::string sort = "best";
    std::uint64_t limit = 500;
};

const std::vector<std::string> kSearchValueOptions = { "--kind",         "--min-size", "--modified-within",
                                                       "--not-modified", "--under",    "--sort",
                                                       "--limit",        "--scope",    "--path" };

std::optional<SearchOptions> searchOptions(const CommandContext &ctx, std::string &error)
{
    SearchOptions o;
    o.terms = ctx.operands(kSearchValueOptions);
    if (o.terms.size() > kMaxWords) {
        error = "A search takes at most " + std::to_string(kMaxWords) + " words.";
        return std::nullopt;
    }
    for (const auto &term : o.terms) {
        if (term.size() > kMaxWordBytes) {
            error = "A search word can be at most " + std::to_string(kMaxWordBytes) + " bytes long.";
            return std::nullopt;
        }
    }
    o.folders = ctx.hasFlag("--folders");
    o.kind = ctx.option("--kind").value_or("");
    if (!o.kind.empty() && !FileKinds::isKnown(o.kind)) {
        error = "Unknown kind \"" + o.kind + "\".";
        return std::nullopt;
    }
    const auto number = [&](const char *name) -> std::optional<std::optional<std::uint64_t>> {
        const auto v = ctx.option(name);
        if (!v)
            return std::optional<std::uint64_t>();
        const auto n = CommandContext::parseCount(*v);
        if (!n) {
            error = std::string(name) + " takes a whole number.";
            return std::nullopt;
        }
        return n;
    };
    const auto minSize = number("--min-size");
    const auto within = number("--modified-within");
    const auto notModified = number("--not-modified");
    const auto limit = number("--limit");
    if (!minSize || !within || !notModified || !limit)
        return std::nullopt;
    o.minSize = minSize->value_or(0);
    o.modifiedWithin = *within;
    o.notModified = *notModified;
    o.limit = limit->value_or(500);
    o.under = ctx.option("--under");
    o.sort = ctx.option("--sort").value_or("best");
    if (o.sort != "best" && o.sort != "size" && o.sort != "name" && o.sort != "modified") {
        error = "--sort takes best, size, name or modified.";
        return std::nullopt;
    }
    return o;
}

// ASCII letters compared without case, everything else by its bytes.
int caseInsensitiveCompare(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// Best match first: a name equal to the words, then names starting with them, then larger items.
int matchRank(std::string_view name, const std::vector<NameMatcher::Range> &ranges)
{
    if (ranges.empty())
        return 2;
    const std::uint64_t scalars = PathText::scalarsBefore(name, name.size());
    if (ranges.size() == 1 && ranges[0].first == 0 && ranges[0].second == scalars)
        return 0;
    return std::any_of(ranges.begin(), ranges.end(), [](const auto &r) { return r.first == 0; }) ? 1 : 2;
}

// The items of a search answer, written as the answer goes out.
struct SearchItems
{
    SearchItems(const CommandContext &from, SavedScan saved, NameMatcher words, std::vector<NodeId> chosen)
        : ctx(from.detached())
        , scan(std::move(saved))
        , policy(ctx)
        , matcher(std::move(words))
        , hits(std::move(chosen))
    { }

    void write(JsonWriter &writer)
    {
        const ScanIndex &index = *scan.index;
        std::vector<NameMatcher::Range> ranges;
        writer.beginArray();
        for (std::size_t i = 0; i < hits.size(); ++i) {
            const NodeId id = hits[i];
            const EntryKind kind = index.kind(id);
            const std::string path = index.path(id);
            const std::string name = index.name(id);
            matcher.match(name, &ranges);
            Json match = Json::array();
            for (const auto &[lo, hi] : ranges)
                match.push_back({ lo, hi });
            const char *type = kind == EntryKind::Folder ? "folder" : kind == EntryKind::Symlink ? "symlink" : "file";
            Json item { { "path", pathJson(path) },
                        { "name", pathJson(name) },
                        { "type", type },
                        { "allocated_bytes", index.allocatedBytes(id) },
                        { "modified_unix_ms", index.modifiedMs(id) },
                        { "match", std::move(match) },
                        { "shared", (facts[i] & kShared) != 0 },
                        { "selectable", (facts[i] & kSelectable) != 0 } };
            if (kind == EntryKind::File)
                item["kind"] = std::string(FileKinds::classify(name));
            if (facts[i] & kSharesStorage)
                item["shares_storage"] = true;
            if (kind == EntryKind::Folder)
                item["files"] = index.files(id);
            writer.value(item);
        }
        writer.endArray();
    }

    // Whether each hit has other names and may be deleted, asked of the file system before the answer is
    // written (see LargeItems), and the terminal's rows when a person reads the answer.
    std::vector<std::vector<std::string>> settle(bool humanOutput)
    {
        const ScanIndex &index = *scan.index;
        std::vector<std::vector<std::string>> rows;
        facts.reserve(hits.size());
        for (const NodeId id : hits) {
            const std::string path = index.path(id);
            struct stat st
            {
            };
            const bool file = index.kind(id) == EntryKind::File;
            const bool linked = file && ::lstat(path.c_str(), &st) == 0 && st.st_nlink > 1;
            const bool sharesStorage = file && sharesExtents(path);
            facts.push_back(static_cast<std::uint8_t>(
                (linked ? kShared : 0) | (policy.selectable(path) && !leftOut(index, id) ? kSelectable : 0) |
                (sharesStorage ? kSharesStorage : 0)));
            if (humanOutput)
                rows.push_back({ byteText(index.allocatedBytes(id)), TerminalText::date(index.modifiedMs(id)),
                                 TerminalText::path(path) });
        }
        return rows;
    }

    static constexpr std::uint8_t kShared = 1, kSelectable = 2, kSharesStorage = 4;
    const CommandContext ctx;
    const SavedScan scan;
    const DeletionPolicy policy;
    NameMatcher matcher; // matching fills its own buffers
    const std::vector<NodeId> hits; // in the order listed
    std::vector<std::uint8_t> facts; // per hit: kShared, kSelectable, kSharesStorage
};

Answer search(CommandContext &ctx)
{
    std::string error;
    const auto opts = searchOptions(ctx, error);
    if (!opts)
        return Answer::failed("invalid_argument", error, 2);
    Answer failure;
    auto scan = SavedScan::open(ctx, failure, opts->under.value_or(""));
    if (!scan)
        return failure;
    const ScanIndex &index = *scan->index;
    const auto started = std::chrono::steady_clock::now();

    NodeId start = ScanIndex::kRoot;
    if (opts->under) {
        const std::string under = SavedScan::absolutePath(*opts->under);
        start = index.lookup(under);
        if (start == ScanIndex::kNoNode || index.kind(start) != EntryKind::Folder)
            return Answer::notFound("path_not_scanned",
                                    PathValue::fromBytes(under).display + " is not a folder of the saved scan of " +
                                        PathValue::fromBytes(scan->scope.root).display + ".");
    }

    const std::int64_t now = nowNs();
    const std::int64_t modifiedSince = daysBefore(now, opts->modifiedWithin.value_or(0)) / 1000000;
    const std::int64_t notModifiedSince = daysBefore(now, opts->notModified.value_or(0)) / 1000000;
    NameMatcher matcher(opts->terms);
    // One pass over a set of entries; each thread has its own part and its own matcher.
    // Each thread's part on cache lines of its own (see large).
    struct alignas(64) Part
    {
        std::vector<NodeId> hits;
        std::uint64_t searched = 0, unreadable = 0, bytes = 0;
    };
    // name is the entry's name, read in id order alongside (ScanIndex::Names): no allocation per entry.
    const auto consider = [&](NodeId id, std::string_view name, NameMatcher &names, Part &part) {
        const EntryKind kind = index.kind(id);
        ++part.searched;
        if (kind == EntryKind::Folder && index.state(id) == EntryState::Unreadable)
            ++part.unreadable;
        if (id == start || index.isRepeatedLink(id))
            return;
        if (opts->folders ? kind != EntryKind::Folder : (!opts->kind.empty() && kind == EntryKind::Folder))
            return;
        if (opts->minSize && index.allocatedBytes(id) < opts->minSize)
            return;
        if (opts->modifiedWithin && index.modifiedMs(id) < modifiedSince)
            return;
        if (opts->notModified && index.modifiedMs(id) >= notModifiedSince)
            return;
        if (!opts->kind.empty() && (kind != EntryKind::File || FileKinds::classify(name) != opts->kind))
            return;
        if (!names.match(name))
            return;
        part.hits.push_back(id);
        part.bytes = saturatingAdd(part.bytes, index.allocatedBytes(id));
    };
    std::vector<Part> parts;
    if (start == ScanIndex::kRoot) {
        // The whole scan: consecutive ranges of ids on a few threads, merged back in id order.
        const std::size_t threads = index.size() < 100000 ? 1 : std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
        parts.resize(threads);
        std::vector<std::thread> pool;
        const std::size_t step = (index.size() + threads - 1) / threads;
        for (std::size_t t = 0; t < threads; ++t) {
            pool.emplace_back([&, t] {
                NameMatcher names = matcher;
                const std::size_t from = std::min(index.size(), t * step);
                const std::size_t end = std::min(index.size(), (t + 1) * step);
                ScanIndex::Names entryNames(index, static_cast<NodeId>(from));
                for (std::size_t id = from; id < end; ++id) {
                    if ((id - from) % kCancelStride == 0 && ctx.cancelled())
                        return;
                    consider(static_cast<NodeId>(id), entryNames.next(), names, parts[t]);
                }
            });
        }
        for (auto &th : pool)
            th.join();
    } else {
        parts.resize(1);
        std::vector<NodeId> stack { start };
        for (std::size_t seen = 0; !stack.empty(); ++seen) {
            if (seen % kCancelStride == 0 && ctx.cancelled())
                break;
            const NodeId id = stack.back();
            stack.pop_back();
            consider(id, index.name(id), matcher, parts[0]);
            for (NodeId c : index.children(id))
                stack.push_back(c);
        }
    }
    if (ctx.cancelled())
        return Answer::cancelled();
    std::vector<NodeId> hits;
    std::uint64_t searched = 0, unreadable = 0, totalBytes = 0;
    for (auto &part : parts) {
        hits.insert(hits.end(), part.hits.begin(), part.hits.end());
        searched += part.searched;
        unreadable += part.unreadable;
        totalBytes = saturatingAdd(totalBytes, part.bytes);
    }

    // Order the hits and keep the first `limit`.
    const auto bySize = [&](NodeId a, NodeId b) {
        const auto sa = index.allocatedBytes(a), sb = index.allocatedBytes(b);
        return sa != sb ? sa > sb : a < b;
    };
    const std::size_t found = hits.size();
    const std::size_t keep = opts->limit == 0 ? hits.size() : std::min<std::size_t>(hits.size(), opts->limit);
    if (opts->sort == "name") {
        std::partial_sort(hits.begin(), hits.begin() + static_cast<long>(keep), hits.end(), [&](NodeId a, NodeId b) {
            const std::string na = index.name(a), nb = index.name(b);
            const int folded = caseInsensitiveCompare(na, nb);
            return folded != 0 ? folded < 0 : na != nb ? na < nb : a < b;
        });
    } else if (opts->sort == "modified") {
        std::partial_sort(hits.begin(), hits.begin() + static_cast<long>(keep), hits.end(), [&](NodeId a, NodeId b) {
            const auto ma = index.modifiedMs(a), mb = index.modifiedMs(b);
            return ma != mb ? ma > mb : a < b;
        });
    } else if (opts->sort == "size" || matcher.empty()) {
        std::partial_sort(hits.begin(), hits.begin() + static_cast<long>(keep), hits.end(), bySize);
    } else {
        // Rank every hit by how well its name matches, then by size.
        std::vector<std::pair<int, NodeId>> ranked;
        ranked.reserve(hits.size());
        std::vector<NameMatcher::Range> ranges;
        for (NodeId id : hits) {
            const std::string name = index.name(id);
            matcher.match(name, &ranges);
            ranked.emplace_back(matchRank(name, ranges), id);
        }
        std::partial_sort(ranked.begin(), ranked.begin() + static_cast<long>(keep), ranked.end(),
                          [&](const auto &a, const auto &b) {
                              return a.first != b.first ? a.first < b.first : bySize(a.second, b.second);
                          });
        for (std::size_t i = 0; i < keep; ++i)
            hits[i] = ranked[i].second;
    }

    hits.resize(keep);
    hits.shrink_to_fit();
    const auto listed = std::make_shared<SearchItems>(ctx, std::move(*scan), std::move(matcher), std::move(hits));
    std::vector<std::vector<std::string>> rows = listed->settle(ctx.humanOutput);
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    const std::string saveWarning =
        ctx.hasFlag("--no-save") ? std::string() : RecentSearches(ctx.dataDir()).record(ctx.args);
    Answer a = Answer::okStreaming({ { "total", { { "count", found }, { "allocated_bytes", totalBytes } } },
                                     { "truncated", found - keep },
                                     { "inside_packages", 0 },
                                     { "searched",
                                       { { "entries", searched },
                                         { "unreadable_folders", unreadable },
                                         { "elapsed_ms", static_cast<std::uint64_t>(elapsed.count()) } } } },
                                   "items", [listed](JsonWriter &writer) { listed->write(writer); });
    if (!saveWarning.empty())
        a.warnings.push_back(saveWarning);
    a.humanText = TerminalText::listing(countText(found, "match", "matches") + ", " + byteText(totalBytes) +
                                            shownText(keep, found),
                                        std::move(rows), ctx.terminalWidth);
    return a;
}

} // namespace

void addQueryCommands(std::vector<CommandSpec> &table)
{
    table.push_back({ "top", false, &top, "top [--limit N] [SCOPE]", {}, { "--limit", kScopeOption, kPathOption } });
    table.push_back({ "large",
                      false,
                      &large,
                      "large [--folders] [--min-size N] [--not-opened DAYS] [--not-modified DAYS] [--limit N] [SCOPE]",
                      { "--folders" },
                      { "--min-size", "--not-opened", "--not-modified", "--limit", kScopeOption, kPathOption } });
    table.push_back({ "search",
                      false,
                      &search,
                      "search [WORDS] [--folders | --kind K] [--min-size N] [--modified-within DAYS | --not-modified "
                      "DAYS] [--under DIR] [--sort best|size|name|modified] [--limit N] [--no-save] [SCOPE]",
                      { "--folders", "--no-save", "--inside-packages" },
                      { "--kind", "--min-size", "--modified-within", "--not-modified", "--under", "--sort", "--limit",
                        kScopeOption, kPathOption } });
}

} // namespace sorvik::engine
