// large and search: queries over the saved scan of a scope.
#include "engine/core/CommandTable.h"
#include "engine/clean/DeletionPolicy.h"
#include "engine/query/FileKinds.h"
#include "engine/clean/FindingsScanner.h"
#include "engine/query/NameMatcher.h"
#include "engine/core/PathText.h"
#include "engine/core/PathValue.h"
#include "engine/scan/ScanIndex.h"
#include "shared/core/SaturatingSum.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>

namespace sorvik::engine {

namespace {

constexpr std::int64_t kDayNs = 86400LL * 1000000000LL;

std::optional<std::uint64_t> parseCount(const std::string &text)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 19)
        return std::nullopt;
    return std::stoull(text);
}

std::int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

struct Loaded
{
    ScanScope scope;
    std::unique_ptr<ScanIndex> index;
};

// The saved scan of the command's scope, or the answer to give when there is none.
std::optional<Loaded> loadScan(const CommandContext &ctx, Answer &failure)
{
    std::string error;
    auto scope = ScanScope::fromArgs(ctx, &error);
    if (!scope) {
        failure = Answer::failed("invalid_scope", error, 2);
        return std::nullopt;
    }
    auto index = ScanIndex::openForScope(ctx.dataDir(), *scope);
    if (!index) {
        failure = Answer::notFound("not_scanned", "There is no saved scan of this scope. Scan it first.");
        return std::nullopt;
    }
    return Loaded { *scope, std::move(index) };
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

// The cleanup rule that also covers a listed item: a fixed place holding it, or build output above it.
class RuleMatcher
{
public:
    RuleMatcher(const CommandContext &ctx, const Loaded &scan)
        : m_index(*scan.index)
    {
        m_places = FindingsScanner(ctx, scan.scope).locate();
    }

    const FindingRule *ruleFor(NodeId id, const std::string &path) const
    {
        for (const auto &[place, rule] : m_places) {
            if (path == place ||
                (path.size() > place.size() && path.compare(0, place.size(), place) == 0 && path[place.size()] == '/'))
                return rule;
        }
        for (NodeId at = id; at != ScanIndex::kNoNode && at != ScanIndex::kRoot; at = m_index.parent(at)) {
            if (const FindingRule *rule = FindingsScanner::buildOutputRule(m_index, at))
                return rule;
        }
        return nullptr;
    }

private:
    const ScanIndex &m_index;
    std::vector<std::pair<std::string, const FindingRule *>> m_places;
};

Json ruleJson(const FindingRule &rule)
{
    Json j { { "id", rule.id }, { "title", rule.title }, { "safety", rule.safety } };
    if (!rule.tool.empty())
        j["tool"] = rule.tool;
    return j;
}

Answer large(CommandContext &ctx)
{
    const bool folders = ctx.hasFlag("--folders");
    const auto minSize = parseCount(ctx.option("--min-size").value_or("0"));
    const auto limit = parseCount(ctx.option("--limit").value_or("1000"));
    const auto notOpened =
        ctx.option("--not-opened") ? parseCount(*ctx.option("--not-opened")) : std::optional<std::uint64_t>(0);
    const auto notModified =
        ctx.option("--not-modified") ? parseCount(*ctx.option("--not-modified")) : std::optional<std::uint64_t>(0);
    if (!minSize || !limit || !notOpened || !notModified)
        return Answer::failed("invalid_argument", "Sizes, ages and limits are whole numbers.", 2);
    Answer failure;
    auto scan = loadScan(ctx, failure);
    if (!scan)
        return failure;
    const ScanIndex &index = *scan->index;

    const std::int64_t now = nowNs();
    const std::int64_t openedBefore = now - static_cast<std::int64_t>(*notOpened) * kDayNs;
    const std::int64_t modifiedBefore = now - static_cast<std::int64_t>(*notModified) * kDayNs;
    const auto noAtime = devicesWithoutAtime(ctx);
    const EntryKind wanted = folders ? EntryKind::Folder : EntryKind::File;

    // Top K by size with a min-heap per thread over consecutive id ranges, merged at the end; ties go to
    // the lower id so the answer is stable.
    using Entry = std::pair<std::uint64_t, NodeId>;
    const auto larger = [](const Entry &a, const Entry &b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    };
    struct Part
    {
        std::vector<Entry> heap; // min-heap under `larger`: the smallest kept entry on top
        std::uint64_t count = 0, bytes = 0;
    };
    const auto scanRange = [&](std::size_t begin, std::size_t end, Part &part) {
        for (std::size_t i = std::max<std::size_t>(begin, folders ? 1 : 0); i < end; ++i) {
            const auto id = static_cast<NodeId>(i);
            const IndexNode &n = index.node(id);
            if (n.kind != wanted || n.allocatedBytes < *minSize || (n.flags & IndexNode::kRepeatedLink))
                continue;
            if (*notModified && n.mtimeNs >= modifiedBefore)
                continue;
            // Folders have no open dates, nor do files on noatime mounts: the opened filter cannot exclude them.
            if (*notOpened && !folders && !noAtime.count(n.device) && n.atimeNs >= openedBefore)
                continue;
            ++part.count;
            part.bytes = saturatingAdd(part.bytes, n.allocatedBytes);
            const Entry e { n.allocatedBytes, id };
            if (*limit == 0 || part.heap.size() < *limit) {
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
    std::vector<Entry> chosen;
    std::uint64_t count = 0, bytes = 0;
    for (const auto &part : parts) {
        chosen.insert(chosen.end(), part.heap.begin(), part.heap.end());
        count += part.count;
        bytes = saturatingAdd(bytes, part.bytes);
    }
    std::sort(chosen.begin(), chosen.end(), larger);
    if (*limit != 0 && chosen.size() > *limit)
        chosen.resize(*limit);

    const DeletionPolicy policy(ctx);
    const RuleMatcher rules(ctx, *scan);
    Json items = Json::array();
    for (const auto &[size, id] : chosen) {
        const IndexNode &n = index.node(id);
        const std::string path = index.path(id);
        Json item { { "path", pathJson(path) },
                    { "kind", folders ? "folder" : "file" },
                    { "allocated_bytes", n.allocatedBytes },
                    { "modified_unix_ms", n.mtimeNs / 1000000 },
                    { "selectable", policy.selectable(path) } };
        if (!folders && !noAtime.count(n.device))
            item["opened_unix_ms"] = n.atimeNs / 1000000;
        if (const FindingRule *rule = rules.ruleFor(id, path))
            item["rule"] = ruleJson(*rule);
        items.push_back(std::move(item));
    }
    Json filters { { "folders", folders }, { "min_size_bytes", *minSize } };
    if (*notOpened)
        filters["not_opened_days"] = *notOpened;
    if (*notModified)
        filters["not_modified_days"] = *notModified;
    const std::uint64_t shown = items.size();
    Answer a = Answer::ok({ { "items", std::move(items) },
                            { "total", { { "count", count }, { "allocated_bytes", bytes } } },
                            { "truncated", count - shown },
                            { "filters", std::move(filters) },
                            { "places", Json::array({ pathJson(index.name(ScanIndex::kRoot)) }) },
                            { "folder_opened_dates", "unavailable" } });
    a.humanText = std::to_string(count) + (folders ? " folders, " : " files, ") + std::to_string(bytes) + " bytes";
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
        const auto n = parseCount(*v);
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

void recordSearch(const CommandContext &ctx, const std::vector<std::string> &args)
{
    // Searches run without --no-save are kept as the engine's recent searches, newest first, at most 20.
    const auto file = ctx.dataDir() / "searches.json";
    Json list = Json::array();
    {
        std::ifstream in(file);
        if (in) {
            std::stringstream text;
            text << in.rdbuf();
            list = Json::parse(text.str(), nullptr, false);
            if (!list.is_array())
                list = Json::array();
        }
    }
    Json entry = Json(args);
    list.erase(std::remove(list.begin(), list.end(), entry), list.end());
    list.insert(list.begin(), entry);
    if (list.size() > 20)
        list.erase(list.begin() + 20, list.end());
    std::error_code ec;
    std::filesystem::create_directories(ctx.dataDir(), ec);
    std::ofstream(file.string() + ".tmp", std::ios::trunc) << list.dump(-1, ' ', false, Json::error_handler_t::replace);
    std::filesystem::rename(file.string() + ".tmp", file, ec);
}

Answer search(CommandContext &ctx)
{
    std::string error;
    const auto opts = searchOptions(ctx, error);
    if (!opts)
        return Answer::failed("invalid_argument", error, 2);
    Answer failure;
    auto scan = loadScan(ctx, failure);
    if (!scan)
        return failure;
    const ScanIndex &index = *scan->index;
    const auto started = std::chrono::steady_clock::now();

    NodeId start = ScanIndex::kRoot;
    if (opts->under) {
        std::error_code ec;
        const auto real = std::filesystem::weakly_canonical(*opts->under, ec);
        start = index.lookup(ec ? *opts->under : real.string());
        if (start == ScanIndex::kNoNode || index.kind(start) != EntryKind::Folder)
            return Answer::failed("path_not_scanned", "That folder is not in this scan.");
    }

    const std::int64_t now = nowNs();
    NameMatcher matcher(opts->terms);
    // One pass over a set of entries; each thread has its own part and its own matcher.
    struct Part
    {
        std::vector<NodeId> hits;
        std::uint64_t searched = 0, unreadable = 0, bytes = 0;
    };
    const auto consider = [&](NodeId id, NameMatcher &names, Part &part) {
        const IndexNode &n = index.node(id);
        ++part.searched;
        if (n.kind == EntryKind::Folder && n.state == EntryState::Unreadable)
            ++part.unreadable;
        if (id == start || (n.flags & IndexNode::kRepeatedLink))
            return;
        if (opts->folders ? n.kind != EntryKind::Folder : (!opts->kind.empty() && n.kind == EntryKind::Folder))
            return;
        if (n.allocatedBytes < opts->minSize)
            return;
        if (opts->modifiedWithin && n.mtimeNs < now - static_cast<std::int64_t>(*opts->modifiedWithin) * kDayNs)
            return;
        if (opts->notModified && n.mtimeNs >= now - static_cast<std::int64_t>(*opts->notModified) * kDayNs)
            return;
        const std::string_view name = index.name(id);
        if (!opts->kind.empty() && (n.kind != EntryKind::File || FileKinds::classify(name) != opts->kind))
            return;
        if (!names.match(name))
            return;
        part.hits.push_back(id);
        part.bytes = saturatingAdd(part.bytes, n.allocatedBytes);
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
                const std::size_t end = std::min(index.size(), (t + 1) * step);
                for (std::size_t id = t * step; id < end; ++id)
                    consider(static_cast<NodeId>(id), names, parts[t]);
            });
        }
        for (auto &th : pool)
            th.join();
    } else {
        parts.resize(1);
        std::vector<NodeId> stack { start };
        while (!stack.empty()) {
            const NodeId id = stack.back();
            stack.pop_back();
            consider(id, matcher, parts[0]);
            for (NodeId c : index.children(id))
                stack.push_back(c);
        }
    }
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
    const std::size_t keep = opts->limit == 0 ? hits.size() : std::min<std::size_t>(hits.size(), opts->limit);
    if (opts->sort == "name") {
        std::partial_sort(hits.begin(), hits.begin() + static_cast<long>(keep), hits.end(), [&](NodeId a, NodeId b) {
            const auto na = index.name(a), nb = index.name(b);
            const int folded = caseInsensitiveCompare(na, nb);
            return folded != 0 ? folded < 0 : na != nb ? na < nb : a < b;
        });
    } else if (opts->sort == "modified") {
        std::partial_sort(hits.begin(), hits.begin() + static_cast<long>(keep), hits.end(), [&](NodeId a, NodeId b) {
            const auto ma = index.node(a).mtimeNs, mb = index.node(b).mtimeNs;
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
            matcher.match(index.name(id), &ranges);
            ranked.emplace_back(matchRank(index.name(id), ranges), id);
        }
        std::partial_sort(ranked.begin(), ranked.begin() + static_cast<long>(keep), ranked.end(),
                          [&](const auto &a, const auto &b) {
                              return a.first != b.first ? a.first < b.first : bySize(a.second, b.second);
                          });
        for (std::size_t i = 0; i < keep; ++i)
            hits[i] = ranked[i].second;
    }

    const DeletionPolicy policy(ctx);
    Json items = Json::array();
    std::vector<NameMatcher::Range> ranges;
    for (std::size_t i = 0; i < keep; ++i) {
        const NodeId id = hits[i];
        const IndexNode &n = index.node(id);
        const std::string path = index.path(id);
        const std::string_view name = index.name(id);
        matcher.match(name, &ranges);
        Json match = Json::array();
        for (const auto &[lo, hi] : ranges)
            match.push_back({ lo, hi });
        struct stat st
        {
        };
        const bool linked = n.kind == EntryKind::File && ::lstat(path.c_str(), &st) == 0 && st.st_nlink > 1;
        const char *type = n.kind == EntryKind::Folder ? "folder" : n.kind == EntryKind::Symlink ? "symlink" : "file";
        Json item { { "path", pathJson(path) },
                    { "name", pathJson(name) },
                    { "type", type },
                    { "allocated_bytes", n.allocatedBytes },
                    { "modified_unix_ms", n.mtimeNs / 1000000 },
                    { "match", std::move(match) },
                    { "shared", linked },
                    { "selectable", policy.selectable(path) } };
        if (n.kind == EntryKind::File)
            item["kind"] = std::string(FileKinds::classify(name));
        if (n.kind == EntryKind::Folder)
            item["files"] = n.files;
        items.push_back(std::move(item));
    }
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    if (!ctx.hasFlag("--no-save"))
        recordSearch(ctx, ctx.args);
    Answer a = Answer::ok({ { "items", std::move(items) },
                            { "total", { { "count", hits.size() }, { "allocated_bytes", totalBytes } } },
                            { "truncated", hits.size() - keep },
                            { "inside_packages", 0 },
                            { "searched",
                              { { "entries", searched },
                                { "unreadable_folders", unreadable },
                                { "elapsed_ms", static_cast<std::uint64_t>(elapsed.count()) } } } });
    a.humanText = std::to_string(hits.size()) + " matches";
    return a;
}

} // namespace

void addQueryCommands(std::vector<CommandSpec> &table)
{
    table.push_back(
        { "large", false, &large,
          "large [--folders] [--min-size N] [--not-opened DAYS] [--not-modified DAYS] [--limit N] [SCOPE]" });
    table.push_back({ "search", false, &search,
                      "search [WORDS] [--folders | --kind K] [--min-size N] [--modified-within DAYS | --not-modified "
                      "DAYS] [--under DIR] [--sort best|size|name|modified] [--limit N] [--no-save] [SCOPE]" });
}

} // namespace sorvik::engine
