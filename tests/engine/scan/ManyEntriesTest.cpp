// large and search split big scans over threads; their answers must equal a plain pass over every entry.
#include "engine/core/CommandTable.h"
#include "engine/scan/ScanScope.h"
#include "tests/engine/TestTree.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace sorvik::engine {
namespace {

// Builds a saved index of 150,000 made-up files in one folder, then runs large and search on it
// through runCommand and checks both against answers worked out here by plain loops. The names and
// sizes vectors are the reference: the position in them is the node id, so tree, sort and counts
// all refer to the same entry. The index has to be written before the first run, since the
// commands are pointed at it by data folder and --path.
TEST(ManyEntries, ThreadedLargeAndSearchEqualAPlainPass)
{
    test::TempDir data;
    const std::string root = std::filesystem::canonical(data.mkdir("tree")).string();
    std::mt19937 rng(7);
    // Slot 0 stands for the root, so the first file gets id 1 and the loops below start there.
    std::vector<std::string> names(1);
    std::vector<std::uint64_t> sizes(1);
    const char *words[] = { "alpha", "Beta", "gamma", "delta" };
    for (int i = 0; i < 150000; ++i) {
        names.push_back(std::string(words[rng() % 4]) + std::to_string(i));
        sizes.push_back((rng() % 5000) * 4096); // many equal sizes, so ties are decided by id
    }
    std::uint64_t total = 0;
    for (const auto size : sizes)
        total += size;
    test::TestTree tree(root, total);
    for (std::size_t id = 1; id < names.size(); ++id)
        tree.add(0, names[id], EntryKind::File, sizes[id]);
    ScanScope scope;
    scope.kind = ScanScope::Kind::Path;
    scope.root = root;
    std::string error;
    ASSERT_TRUE(tree.write(scope.indexFile(data.path()), Json { { "scope", { { "kind", "path" } } } }, &error))
        << error;

    const auto run = [&](std::vector<std::string> args) {
        CommandContext ctx;
        ctx.args.assign(args.begin() + 1, args.end());
        ctx.args.insert(ctx.args.end(), { "--path", root });
        ctx.environment = { { "SORVIK_DATA_DIR", data.path().string() }, { "HOME", "/nonexistent" } };
        return finalLine(runCommand(ctx, args.front()), args.front())["results"];
    };

    // The plain pass: every file by size, largest first, ties by id.
    std::vector<NodeId> bySize;
    for (NodeId id = 1; id < names.size(); ++id)
        bySize.push_back(id);
    // The comparison looks at size alone; stability keeps equal sizes in ascending id order. With
    // 5000 possible sizes, about 30 files share each one.
    std::stable_sort(bySize.begin(), bySize.end(), [&](NodeId a, NodeId b) { return sizes[a] > sizes[b]; });
    const Json large = run({ "large", "--min-size", "0", "--limit", "300" });
    ASSERT_EQ(large["items"].size(), 300u);
    EXPECT_EQ(large["total"]["count"], 150000);
    for (std::size_t i = 0; i < 300; ++i) {
        ASSERT_EQ(large["items"][i]["path"]["display"], root + "/" + names[bySize[i]]) << i;
    }

    std::size_t betas = 0;
    for (NodeId id = 1; id < names.size(); ++id)
        betas += names[id].compare(0, 4, "Beta") == 0;
    const Json search = run({ "search", "BETA", "--sort", "size", "--limit", "50", "--no-save" });
    EXPECT_EQ(search["total"]["count"], betas);
    // The root is counted too: 150,001 entries.
    EXPECT_EQ(search["searched"]["entries"], names.size());
    std::uint64_t previous = UINT64_MAX;
    for (const auto &item : search["items"]) {
        EXPECT_LE(item["allocated_bytes"].get<std::uint64_t>(), previous);
        previous = item["allocated_bytes"];
    }
}

} // namespace
} // namespace sorvik::engine
