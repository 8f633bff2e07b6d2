#include "engine/scan/ScanIndex.h"
#include "engine/core/CommandTable.h"
#include "engine/scan/ScanIndexWriter.h"
#include "tests/engine/FixtureScan.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>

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

// A saved scan of a small real tree, with ways to damage its file the way a bad disk, a bad copy or a
// hand edit would, and to seal it again so that only the checks of the tree and report can notice.
class DamagedIndex : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir.write("tree/a/x.bin", std::string(5000, 'x'));
        dir.write("tree/a/node_modules/p.js", "p");
        dir.write("tree/a/package.json", "{}");
        dir.write("tree/b/__pycache__/m.pyc", std::string(3000, 'm'));
        root = std::filesystem::canonical(dir / "tree").string();
        data = (dir / "sorvik").string();
        test::saveFixtureScan(root, data, test::folderScope(root));
        file = test::folderScope(root).indexFile(data);
        whole = test::readFile(file);
        std::memcpy(&header, whole.data(), sizeof header);
    }

    IndexNode node(NodeId id) const
    {
        IndexNode n;
        std::memcpy(&n, whole.data() + header.nodesOffset + id * sizeof n, sizeof n);
        return n;
    }
    static void putNode(std::string &bytes, const ScanIndex::Header &h, NodeId id, const IndexNode &n)
    {
        std::memcpy(bytes.data() + h.nodesOffset + id * sizeof n, &n, sizeof n);
    }
    static void seal(std::string &bytes) { test::sealIndex(bytes, true); }
    // Only the header checksum, so the header passes and the body's own checks must notice.
    static void sealHeader(std::string &bytes) { test::sealIndex(bytes, false); }
    void install(const std::string &bytes) const { std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes; }
    Json run(std::vector<std::string> args)
    {
        args.insert(args.end(), { "--path", root });
        return env.run(args);
    }

    test::TempDir dir;
    test::EngineEnv env;
    std::string root, data, whole;
    std::filesystem::path file;
    ScanIndex::Header header {};
};

TEST_F(DamagedIndex, EveryDamageIsRefusedAtOpenAndEveryCommandSaysTheScanIsDamaged)
{
    env.vars = { { "SORVIK_DATA_DIR", data }, { "HOME", root } };
    const std::size_t count = header.nodeCount;
    const std::uint64_t reportAt = header.reportOffset;
    const struct
    {
        const char *what;
        std::function<void(std::string &)> damage;
    } cases[] = {
        { "a parent outside the index",
          [&](std::string &b) {
              IndexNode n = node(static_cast<NodeId>(count - 1));
              n.parent = 1000000;
              putNode(b, header, static_cast<NodeId>(count - 1), n);
              seal(b);
          } },
        { "a parent after its child (a cycle)",
          [&](std::string &b) {
              IndexNode n = node(1);
              n.parent = static_cast<NodeId>(count - 1);
              putNode(b, header, 1, n);
              seal(b);
          } },
        { "children outside the index",
          [&](std::string &b) {
              IndexNode n = node(0);
              n.childCount = 1000000;
              putNode(b, header, 0, n);
              seal(b);
          } },
        { "children before their folder",
          [&](std::string &b) {
              IndexNode n = node(1);
              n.firstChild = 0;
              n.childCount = 2;
              n.kind = EntryKind::Folder;
              putNode(b, header, 1, n);
              seal(b);
          } },
        { "a size changed in the node section",
          [&](std::string &b) {
              IndexNode n = node(0);
              n.allocatedBytes = 5000000000000ULL;
              putNode(b, header, 0, n);
              sealHeader(b);
          } },
        { "a key renamed in the report",
          [&](std::string &b) {
              const auto at = b.find("\"metrics\"", reportAt);
              b[at + 1] = 'n';
              sealHeader(b);
          } },
        { "a report key of the wrong type",
          [&](std::string &b) {
              const auto at = b.find("\"elapsed_ms\":", reportAt);
              b[at + 13] = '"';
              b[b.find_first_not_of("0123456789", at + 14)] = '"';
              seal(b);
          } },
        { "section offsets that wrap around",
          [&](std::string &b) {
              ScanIndex::Header h = header;
              h.namesSize = ~std::uint64_t(0) - h.namesOffset + 1 + 64;
              h.reportOffset = 64;
              std::memcpy(b.data(), &h, sizeof h);
              sealHeader(b);
          } },
        { "a name outside the pool",
          [&](std::string &b) {
              IndexNode n = node(2);
              n.nameOffset = header.namesSize + 10;
              putNode(b, header, 2, n);
              seal(b);
          } },
    };
    for (const auto &c : cases) {
        std::string bytes = whole;
        c.damage(bytes);
        install(bytes);
        std::string error;
        EXPECT_FALSE(ScanIndex::open(file, &error)) << c.what;
        for (const std::vector<std::string> &args :
             std::vector<std::vector<std::string>> { { "report" },
                                                     { "ls", root },
                                                     { "breakdown" },
                                                     { "large" },
                                                     { "large", "--folders" },
                                                     { "search", "x", "--no-save" },
                                                     { "search", "--under", root + "/a", "--no-save" },
                                                     { "duplicates" } }) {
            const Json line = run(args);
            EXPECT_EQ(line["status"], "failed") << c.what << ": " << args[0];
            EXPECT_EQ(line["errors"].at(0)["code"], "scan_damaged") << c.what << ": " << args[0];
        }
        const Json findings = run({ "findings" });
        EXPECT_EQ(findings["status"], "ok") << c.what;
        EXPECT_NE(findings["warnings"].dump().find("damaged"), std::string::npos) << c.what;
    }
    install(whole);
    EXPECT_EQ(run({ "report" })["status"], "ok");
}

} // namespace
} // namespace sorvik::engine
