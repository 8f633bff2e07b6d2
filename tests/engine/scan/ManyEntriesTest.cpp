// large and search split big scans over threads; their answers must equal a plain pass over every entry.
#include "engine/core/CommandTable.h"
#include "engine/scan/ScanIndexWriter.h"
#include "engine/scan/ScanScope.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace sorvik::engine {
namespace {

TEST(ManyEntries, ThreadedLargeAndSearchEqualAPlainPass)
{
    test::TempDir data;
    const std::string root = std::filesystem::canonical(data.mkdir("tree")).string();
    std::mt19937 rng(7);
    std::vector<IndexNode> nodes(1);
    std::string names = root;
    nodes[0].nameLength = static_cast<std::uint16_t>(root.size());
    nodes[0].kind = EntryKind::Folder;
    nodes[0].parent = ScanIndex::kNoNode;
    nodes[0].firstChild = 1;
    const char *words[] = { "alpha", "Beta", "gamma", "delta" };
    for (int i = 0; i < 150000; ++i) {
        IndexNode n;
        const std::string name = std::string(words[rng() % 4]) + std::to_string(i);
        n.nameOffset = names.size();
        n.nameLength = static_cast<std::uint16_t>(name.size());
        names += name;
        n.kind = EntryKind::File;
        n.allocatedBytes = (rng() % 5000) * 4096; // many equal sizes, so ties are decided by id
        n.files = 1;
        nodes.push_back(n);
        nodes[0].allocatedBytes += n.allocatedBytes;
    }
    nodes[0].childCount = static_cast<std::uint32_t>(nodes.size() - 1);
    ScanScope scope;
    scope.kind = ScanScope::Kind::Path;
    scope.root = root;
    const std::span<const IndexNode> chunk(nodes);
    const std::string_view pool(names);
    std::string error;
    ASSERT_TRUE(ScanIndexWriter::write(scope.indexFile(data.path()), std::span(&chunk, 1), std::span(&pool, 1),
                                       Json { { "scope", { { "kind", "path" } } } }, &error))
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
    for (NodeId id = 1; id < nodes.size(); ++id)
        bySize.push_back(id);
    std::stable_sort(bySize.begin(), bySize.end(),
                     [&](NodeId a, NodeId b) { return nodes[a].allocatedBytes > nodes[b].allocatedBytes; });
    const Json large = run({ "large", "--min-size", "0", "--limit", "300" });
    ASSERT_EQ(large["items"].size(), 300u);
    EXPECT_EQ(large["total"]["count"], 150000);
    for (std::size_t i = 0; i < 300; ++i) {
        const NodeId id = bySize[i];
        const std::string expected(names, nodes[id].nameOffset, nodes[id].nameLength);
        ASSERT_EQ(large["items"][i]["path"]["display"], root + "/" + expected) << i;
    }

    std::size_t betas = 0;
    for (NodeId id = 1; id < nodes.size(); ++id)
        betas += names.compare(nodes[id].nameOffset, 4, "Beta") == 0;
    const Json search = run({ "search", "BETA", "--sort", "size", "--limit", "50", "--no-save" });
    EXPECT_EQ(search["total"]["count"], betas);
    EXPECT_EQ(search["searched"]["entries"], nodes.size());
    std::uint64_t previous = UINT64_MAX;
    for (const auto &item : search["items"]) {
        EXPECT_LE(item["allocated_bytes"].get<std::uint64_t>(), previous);
        previous = item["allocated_bytes"];
    }
}

} // namespace
} // namespace sorvik::engine
