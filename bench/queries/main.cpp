// Times `search` and `large` over a generated index of about 1,000,000 entries, in-process, as the
// engine answers them in serve (the index is opened by each command, as there).
//   bench_queries [entries] [runs] [only the cases containing this text]
#include "engine/core/Answer.h"
#include "engine/core/CommandTable.h"
#include "engine/scan/ScanScope.h"
#include "tests/engine/TestTree.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

using namespace sorvik::engine;
namespace fs = std::filesystem;

namespace {

const char *kWords[] = { "report",  "photo",   "invoice", "backup", "notes",  "draft",  "video",
                         "music",   "holiday", "project", "final",  "copy",   "scan",   "data",
                         "index",   "build",   "cache",   "log",    "Album",  "Résumé", "Übersicht",
                         "summary", "budget",  "letter",  "design", "module", "test",   "main" };
// The empty entry leaves some files without an extension.
const char *kExts[] = { ".txt", ".pdf",  ".jpg", ".png", ".mp4",  ".mp3", ".cpp", ".h",
                        ".js",  ".json", ".zip", ".iso", ".docx", ".log", ".db",  "" };

// A tree of 50 x 20 x 10 folders with the files spread over the deepest ones, saved as a folder scan.
ScanScope makeIndex(const fs::path &data, std::size_t entries)
{
    // The scope must name a real folder; the entries below it exist only in the index.
    fs::create_directories(data / "tree");
    const std::string root = fs::canonical(data / "tree").string();
    // The fixed seed repeats the same number sequence, so runs with the same entry count can be
    // compared.
    std::mt19937_64 rng(42);
    struct Node
    {
        std::string name;
        NodeId parent;
        EntryKind kind;
        std::uint64_t allocatedBytes;
        std::int64_t modifiedMs;
        NodeId firstChild = 0;
        std::uint32_t childCount = 0;
        std::uint64_t files = 0;
    };
    std::vector<Node> nodes;
    // Appends a node and returns its position, which serves as its id. Appending may move the
    // whole vector, so the code below holds on to ids and not to references. A parent is always
    // added before its children, and the summing pass relies on that.
    const auto add = [&](const std::string &name, NodeId parent, EntryKind kind) {
        // Every node starts at one 4096-byte block. The modified time is a whole second within
        // 200,000,000 seconds after 1,600,000,000, in milliseconds: a remainder of 5 gives
        // 1600000005000.
        Node n { name, parent, kind, 4096,
                 1600000000LL * 1000LL + static_cast<std::int64_t>(rng() % (200000000ULL)) * 1000LL };
        // The exponent is drawn evenly, not the size, so each doubling is about equally likely.
        // Sizes run from about 400 bytes (e^6) to about 3.6 billion (e^22), with half of them
        // below roughly 1.2 million.
        if (kind == EntryKind::File) {
            // Mostly small files, a few large ones.
            const double size = std::exp(std::uniform_real_distribution<double>(6.0, 22.0)(rng));
            // Rounds up to whole 4096-byte blocks: 5000 bytes become 8192.
            n.allocatedBytes = (static_cast<std::uint64_t>(size) + 4095) / 4096 * 4096;
            n.files = 1;
        }
        nodes.push_back(n);
        return static_cast<NodeId>(nodes.size() - 1);
    };
    // The root takes id 0, which the first level below names as its parent.
    add(root, ScanIndex::kNoNode, EntryKind::Folder);
    std::vector<NodeId> level { 0 };
    // The levels hold 50, 1000 and 10000 folders, 11051 with the root. After the loop, level holds
    // just the deepest 10000, which receive the files.
    for (const unsigned fanout : { 50u, 20u, 10u }) {
        std::vector<NodeId> next;
        for (NodeId parent : level) {
            nodes[parent].firstChild = static_cast<NodeId>(nodes.size());
            nodes[parent].childCount = fanout;
            for (unsigned i = 0; i < fanout; ++i)
                next.push_back(add(std::string(kWords[rng() % std::size(kWords)]) + "-" + std::to_string(i), parent,
                                   EntryKind::Folder));
        }
        level = std::move(next);
    }
    // Divides the remaining entries among the deepest folders, rounding up. For 1000000 entries,
    // 988949 remain, which gives 99 files per folder and 1001051 entries in all, slightly more
    // than asked for. The arithmetic is unsigned: entries must be at least 1052, or the sum wraps
    // to a huge number.
    const std::size_t filesPerFolder = (entries - nodes.size() + level.size() - 1) / level.size();
    for (NodeId parent : level) {
        nodes[parent].firstChild = static_cast<NodeId>(nodes.size());
        nodes[parent].childCount = static_cast<std::uint32_t>(filesPerFolder);
        for (std::size_t i = 0; i < filesPerFolder; ++i) {
            std::string name = kWords[rng() % std::size(kWords)];
            name += rng() % 2 ? " " : "_";
            name += kWords[rng() % std::size(kWords)];
            name += std::to_string(rng() % 1000);
            name += kExts[rng() % std::size(kExts)];
            add(name, parent, EntryKind::File);
        }
    }
    // Runs from the last node to the first. Children have higher ids than their parent, so a
    // folder's total is complete before it is added one level up. A folder's own 4096 bytes count
    // too: files of 4096 and 8192 bytes make it 16384. The loop stops after id 1, because the root
    // has no parent to add to.
    for (NodeId id = static_cast<NodeId>(nodes.size()); id-- > 1;) {
        nodes[nodes[id].parent].allocatedBytes += nodes[id].allocatedBytes;
        nodes[nodes[id].parent].files += nodes[id].files;
    }
    ScanScope scope;
    scope.kind = ScanScope::Kind::Path;
    scope.root = root;
    // Needs the finished root total, so it comes after the summing. The nodes then go in by rising
    // id, because the parent ids passed along are positions in that same order.
    sorvik::test::TestTree tree(root, nodes[0].allocatedBytes);
    for (std::size_t id = 1; id < nodes.size(); ++id)
        tree.add(nodes[id].parent, nodes[id].name, nodes[id].kind, nodes[id].allocatedBytes, nodes[id].modifiedMs);
    std::string error;
    if (!tree.write(scope.indexFile(data), Json { { "scope", { { "kind", "path" }, { "path", root } } } }, &error)) {
        std::fprintf(stderr, "index: %s\n", error.c_str());
        std::exit(1);
    }
    // Taking away the files leaves the folders: 1001051 - 10000 * 99 = 11051.
    std::printf("index: %zu entries, %zu folders\n", nodes.size(), nodes.size() - level.size() * filesPerFolder);
    return scope;
}

// Runs one command in-process the given number of times and returns the median in milliseconds.
// args must start with the command's name, and runs must be at least 1, since the median is read
// from the list of timings. The summary, if asked for, describes the first run only.
double timeCommand(const fs::path &data, std::vector<std::string> args, int runs, std::string *summary)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        // A fresh context for each run, so that no arguments or state in it carry over from the
        // one before.
        CommandContext ctx;
        ctx.args.assign(args.begin() + 1, args.end());
        ctx.environment = { { "SORVIK_DATA_DIR", data.string() }, { "HOME", "/nonexistent-home" } };
        const auto start = std::chrono::steady_clock::now();
        const Answer a = runCommand(ctx, args.front());
        // The time is taken before the summary is built, so parsing and formatting the answer do
        // not count.
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (i == 0 && summary && a.status != "ok") {
            *summary = a.status + ": " + (a.errors.empty() ? std::string() : a.errors.front().message);
        } else if (i == 0 && summary) {
            // A listing streams its results: they are in the written line, not in the payload.
            const Json line = finalLine(a, args.front());
            const Json &r = line["results"];
            *summary = a.status + ", " + std::to_string(r["total"]["count"].get<std::uint64_t>()) + " matches, " +
                std::to_string(r["items"].size()) + " listed";
        }
    }
    std::sort(ms.begin(), ms.end());
    // With 9 runs this is index 4, the true middle; with an even number it is the upper of the two
    // middle values, index 5 of 10.
    return ms[ms.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    const std::size_t entries = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 9;
    const std::string only = argc > 3 ? argv[3] : ""; // run only the cases whose arguments contain this
    // The process id keeps the folders of two benches running at once apart.
    const fs::path data = fs::temp_directory_path() / ("sorvik-bench-queries-" + std::to_string(::getpid()));
    const ScanScope scope = makeIndex(data, entries);
    const std::vector<std::vector<std::string>> cases = {
        { "search", "report", "--limit", "500", "--no-save" },
        { "search", "holiday", "photo", "--limit", "500", "--no-save" },
        { "search", "übersicht", "--limit", "500", "--no-save" },
        { "search", "--min-size", "0", "--limit", "1", "--no-save" },
        { "search", "notes", "--kind", "documents", "--sort", "size", "--limit", "500", "--no-save" },
        { "large", "--min-size", "0", "--limit", "1000" },
        { "large", "--min-size", "100000000", "--limit", "1000" },
        { "large", "--folders", "--min-size", "0", "--limit", "1000" },
    };
    std::printf("median of %d runs, each opening the index:\n", runs);
    // Each case is copied, because the scope's path is appended to it below.
    for (auto args : cases) {
        std::string joined;
        for (const auto &a : args)
            joined += a + " ";
        // The filter is matched before --path is added, so text that occurs only in the index's
        // folder name selects nothing.
        if (joined.find(only) == std::string::npos)
            continue;
        args.insert(args.end(), { "--path", scope.root });
        std::string summary;
        const double ms = timeCommand(data, args, runs, &summary);
        std::string line;
        // Leaves out the last two arguments, --path and its value, which are the same for every
        // case.
        for (std::size_t i = 0; i + 2 < args.size(); ++i)
            line += args[i] + " ";
        std::printf("  %-70s %8.1f ms   (%s)\n", line.c_str(), ms, summary.c_str());
    }
    std::error_code ec;
    // With an error code, a failed removal does not throw, and the results already printed stand.
    fs::remove_all(data, ec);
    return 0;
}
