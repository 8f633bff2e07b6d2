#include "engine/scan/ScanIndex.h"
#include "engine/scan/ScanIndexWriter.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace sorvik::engine {
namespace {

// A three-level tree: /data (root) -> {a (folder) -> {x}, b}.
struct SmallTree
{
    std::vector<IndexNode> nodes;
    std::string names;

    SmallTree()
    {
        const auto add = [&](std::string_view name, NodeId parent, EntryKind kind, std::uint64_t bytes) {
            IndexNode n;
            n.nameOffset = names.size();
            n.nameLength = static_cast<std::uint16_t>(name.size());
            names += name;
            n.parent = parent;
            n.kind = kind;
            n.allocatedBytes = bytes;
            nodes.push_back(n);
        };
        add("/data", ScanIndex::kNoNode, EntryKind::Folder, 4096 + 8192 + 4096 + 4096);
        add("a", 0, EntryKind::Folder, 4096 + 8192);
        add("b", 0, EntryKind::File, 4096);
        add("x", 1, EntryKind::File, 8192);
        nodes[0].firstChild = 1;
        nodes[0].childCount = 2;
        nodes[1].firstChild = 3;
        nodes[1].childCount = 1;
    }

    bool write(const std::filesystem::path &file) const
    {
        const std::span<const IndexNode> chunk(nodes);
        const std::string_view pool(names);
        std::string error;
        return ScanIndexWriter::write(file, std::span(&chunk, 1), std::span(&pool, 1),
                                      Json{{"scope", {{"kind", "path"}}}}, &error);
    }
};

TEST(ScanIndex, WrittenTreeReadsBackWithPathsAndLookups)
{
    test::TempDir dir;
    const auto file = dir / "scans/t.idx";
    ASSERT_TRUE(SmallTree().write(file));
    std::string error;
    auto index = ScanIndex::open(file, &error);
    ASSERT_TRUE(index) << error;
    EXPECT_EQ(index->size(), 4u);
    EXPECT_EQ(index->path(3), "/data/a/x");
    EXPECT_EQ(index->lookup("/data/a/x"), 3u);
    EXPECT_EQ(index->lookup("/data/a/"), 1u);
    EXPECT_EQ(index->lookup("/data"), ScanIndex::kRoot);
    EXPECT_EQ(index->lookup("/datax/a"), ScanIndex::kNoNode);
    EXPECT_EQ(index->lookup("/data/c"), ScanIndex::kNoNode);
    EXPECT_EQ(index->children(0).size(), 2u);
    EXPECT_EQ(index->children(3).size(), 0u);
    EXPECT_EQ(index->scope().kind, ScanScope::Kind::Path);
    EXPECT_EQ(index->scope().root, "/data");
}

TEST(ScanIndex, DamagedOrCutFilesAreRefused)
{
    test::TempDir dir;
    const auto file = dir / "t.idx";
    ASSERT_TRUE(SmallTree().write(file));
    const std::string whole = test::readFile(file);

    const auto rewrite = [&](std::string contents) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << contents;
        return ScanIndex::open(file) != nullptr;
    };
    EXPECT_TRUE(rewrite(whole));
    EXPECT_FALSE(rewrite(whole.substr(0, whole.size() - 1))) << "cut short";
    EXPECT_FALSE(rewrite(whole + "x")) << "longer than its header says";
    std::string badMagic = whole;
    badMagic[0] = 'X';
    EXPECT_FALSE(rewrite(badMagic));
    std::string badHeader = whole;
    badHeader[20] ^= 1; // inside the node count
    EXPECT_FALSE(rewrite(badHeader));
    EXPECT_FALSE(rewrite(""));
    EXPECT_FALSE(ScanIndex::open(dir / "missing.idx"));
}

} // namespace
} // namespace sorvik::engine
