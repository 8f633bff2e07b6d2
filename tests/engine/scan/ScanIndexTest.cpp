#include "engine/scan/ScanIndex.h"
#include "engine/core/CommandTable.h"
#include "engine/scan/IndexChecksum.h"
#include "tests/engine/FixtureScan.h"
#include "tests/engine/TestTree.h"
#include "tests/support/TempDir.h"

#include <xxhash.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <sys/resource.h>

namespace sorvik::engine {
namespace {

// A three-level tree: /data (root) -> {a (folder) -> {x}, b}.
struct SmallTree
{
    bool write(const std::filesystem::path &file) const
    {
        test::TestTree tree("/data", 4096 + 8192 + 4096 + 4096);
        tree.add(0, "a", EntryKind::Folder, 4096 + 8192);
        tree.add(0, "b", EntryKind::File, 4096);
        tree.add(1, "x", EntryKind::File, 8192);
        return tree.write(file, Json { { "scope", { { "kind", "path" } } } });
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

// Sizes and allocations around the 32-bit marks read back whole, in the first chunk of entries and,
// in the other order at the same places, in the next one.
TEST(ScanIndex, SizesAndAllocationsPastThirtyTwoBitsReadBackWhole)
{
    const std::uint64_t big[] = {
        (std::uint64_t(1) << 32) - 512, // size fits
        std::uint64_t(1) << 32, // size is the first that does not fit
        UINT32_MAX, // size equals the marker of a value kept aside
        (std::uint64_t(1) << 41) - 512, // blocks equal the marker
        std::uint64_t(1) << 41, // blocks are the first that do not fit
        std::uint64_t(5) << 50,
    };
    const std::size_t n = std::size(big);
    test::TestTree tree("/data");
    std::vector<std::uint64_t> sizes(1);
    for (NodeId id = 1; id <= ScanTable::kChunk + n; ++id) {
        const std::size_t at = id & (ScanTable::kChunk - 1);
        sizes.push_back(at == 0 || at > n ? 4096 : id < ScanTable::kChunk ? big[at - 1] : big[n - at]);
        tree.add(0, std::to_string(id), EntryKind::File, sizes.back());
    }
    test::TempDir dir;
    ASSERT_TRUE(tree.write(dir / "t.idx", Json { { "scope", { { "kind", "path" } } } }));
    auto index = ScanIndex::open(dir / "t.idx");
    ASSERT_TRUE(index);
    for (NodeId id = 1; id < sizes.size(); ++id) {
        ASSERT_EQ(index->logicalBytes(id), sizes[id]) << id;
        ASSERT_EQ(index->allocatedBytes(id), sizes[id] / 512 * 512) << id;
    }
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
    badHeader[offsetof(ScanIndex::Header, nodeCount)] ^= 1;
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
        layout = *ScanIndex::layout(header, whole.size());
    }

    // A value of a column, and one written over it (cut to the column's width).
    std::uint64_t value(ScanIndex::Column c, NodeId id) const
    {
        std::uint64_t v = 0;
        std::memcpy(&v, whole.data() + layout.columns[c] + id * header.widths[c], header.widths[c]);
        return v;
    }
    void putValue(std::string &bytes, ScanIndex::Column c, NodeId id, std::uint64_t v) const
    {
        std::memcpy(bytes.data() + layout.columns[c] + id * header.widths[c], &v, header.widths[c]);
    }
    ScanIndex::FolderRecord folder(std::size_t rank) const
    {
        ScanIndex::FolderRecord f;
        std::memcpy(&f, whole.data() + layout.folders + rank * sizeof f, sizeof f);
        return f;
    }
    void putFolder(std::string &bytes, std::size_t rank, const ScanIndex::FolderRecord &f) const
    {
        std::memcpy(bytes.data() + layout.folders + rank * sizeof f, &f, sizeof f);
    }
    static void seal(std::string &bytes) { test::sealIndex(bytes, true); }
    // The report is the file's last section.
    void replaceReport(std::string &bytes, const std::string &report) const
    {
        ScanIndex::Header h = header;
        bytes = bytes.substr(0, layout.report) + report;
        h.reportSize = report.size();
        h.totalSize = bytes.size();
        std::memcpy(bytes.data(), &h, sizeof h);
        seal(bytes);
    }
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
    ScanIndex::Layout layout;
};

TEST_F(DamagedIndex, EveryDamageIsRefusedAtOpenAndEveryCommandSaysTheScanIsDamaged)
{
    env.vars = { { "SORVIK_DATA_DIR", data }, { "HOME", root } };
    const auto count = static_cast<NodeId>(header.nodeCount);
    const std::uint64_t reportAt = layout.report;
    const struct
    {
        const char *what;
        std::function<void(std::string &)> damage;
    } cases[] = {
        { "a parent outside the index",
          [&](std::string &b) {
              putValue(b, ScanIndex::kParent, count - 1, 1000000);
              seal(b);
          } },
        { "a parent after its child (a cycle)",
          [&](std::string &b) {
              putValue(b, ScanIndex::kParent, 1, count - 1);
              seal(b);
          } },
        { "children outside the index",
          [&](std::string &b) {
              auto f = folder(0);
              f.childCount = 1000000;
              putFolder(b, 0, f);
              seal(b);
          } },
        { "children before their folder",
          [&](std::string &b) {
              auto f = folder(0);
              f.firstChild = 0;
              putFolder(b, 0, f);
              seal(b);
          } },
        { "a folder marked as a file",
          [&](std::string &b) {
              putValue(b, ScanIndex::kInfo, 1, value(ScanIndex::kInfo, 1) ^ 1);
              seal(b);
          } },
        { "a size changed in the folder table",
          [&](std::string &b) {
              auto f = folder(0);
              f.allocatedBytes = 5000000000000ULL;
              putFolder(b, 0, f);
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
        { "sizes that wrap around",
          [&](std::string &b) {
              ScanIndex::Header h = header;
              h.namesSize = ~std::uint64_t(0) - 64;
              std::memcpy(b.data(), &h, sizeof h);
              sealHeader(b);
          } },
        { "a name running past the names",
          [&](std::string &b) {
              b[layout.names + 3] = 0x7F; // the length of the first child's name
              seal(b);
          } },
        // Every entry still lies in its parent's range, but the root's range also holds every entry
        // below it: a walk down the tree would meet entries again and again.
        { "child ranges nested into each other",
          [&](std::string &b) {
              auto f = folder(0);
              f.childCount = count - 1;
              putFolder(b, 0, f);
              seal(b);
          } },
        { "a report nested 100,000 deep",
          [&](std::string &b) {
              const std::string deep = std::string(100000, '[') + std::string(100000, ']');
              std::string report = b.substr(reportAt);
              report.insert(1, "\"deep\":" + deep + ",");
              replaceReport(b, report);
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

// A header whose checksum holds but which claims a section of 2 GiB, in a sparse file that long: it
// is refused from the header alone, before anything is allocated or read for the claim, by the full
// open and by the look at a saved scan's root that queries without a scope take.
TEST_F(DamagedIndex, AHeaderClaimingAHugeSectionIsRefusedWithoutReadingIt)
{
    constexpr std::uint64_t kClaim = std::uint64_t(2) << 30;
    const auto padded = [](std::uint64_t n) {
        return ((n + 7) & ~std::uint64_t(7)) + 8;
    };
    const struct
    {
        const char *what;
        std::uint64_t ScanIndex::Header::*size;
        bool last; // the report ends the file, unpadded
    } cases[] = {
        { "root", &ScanIndex::Header::rootSize, false },
        { "report", &ScanIndex::Header::reportSize, true },
        { "names", &ScanIndex::Header::namesSize, false },
    };
    for (const auto &c : cases) {
        ScanIndex::Header h = header;
        h.*c.size = kClaim;
        h.totalSize =
            c.last ? layout.total - header.*c.size + kClaim : layout.total - padded(header.*c.size) + padded(kClaim);
        std::string bytes = whole.substr(0, layout.root);
        std::memcpy(bytes.data(), &h, sizeof h);
        sealHeader(bytes);
        install(bytes);
        std::filesystem::resize_file(file, h.totalSize);

        rusage before {};
        ::getrusage(RUSAGE_SELF, &before);
        EXPECT_FALSE(ScanIndex::open(file)) << c.what;
        EXPECT_FALSE(ScanIndex::peekRoot(file)) << c.what;
        rusage after {};
        ::getrusage(RUSAGE_SELF, &after);
        EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << c.what << ": KiB of peak growth";
    }
}

} // namespace
} // namespace sorvik::engine

namespace sorvik::engine {
namespace {

// A whole index of the previous format (version 2: fixed 88-byte entries, then names, then the report),
// checksums and all, for a root holding one file.
std::string versionTwoIndex(const std::string &root)
{
    struct Node
    {
        std::uint64_t allocatedBytes, logicalBytes;
        std::int64_t mtimeNs, atimeNs;
        std::uint64_t inode, device, nameOffset, files;
        std::uint32_t parent, firstChild, childCount;
        std::uint16_t nameLength;
        std::uint8_t kind, state;
        std::uint32_t flags, reserved;
    };
    static_assert(sizeof(Node) == 88);
    struct Header
    {
        char magic[8];
        std::uint32_t version, headerSize;
        std::uint64_t nodeCount, nodesOffset, namesOffset, namesSize, reportOffset, reportSize, totalSize, bodyChecksum,
            headerChecksum;
    };
    const std::string names = root + "big.iso";
    Node nodes[2] {};
    nodes[0] = { 8192, 4096, 0, 0, 2, 1, 0, 1, ScanIndex::kNoNode, 1, 1, static_cast<std::uint16_t>(root.size()),
                 0,    0,    0, 0 };
    nodes[1] = { 8192, 4096, 0, 0, 3, 1, root.size(), 1, 0, 0, 0, 7, 1, 0, 0, 0 };
    const std::string report = R"({"elapsed_ms":1,"scope":{"kind":"path"},"started_at_unix_ms":1})";
    std::string body(reinterpret_cast<const char *>(nodes), sizeof nodes);
    body += names + report;
    Header h {};
    std::memcpy(h.magic, "SRVKIDX", 8);
    h.version = 2;
    h.headerSize = sizeof h;
    h.nodeCount = 2;
    h.nodesOffset = sizeof h;
    h.namesOffset = h.nodesOffset + sizeof nodes;
    h.namesSize = names.size();
    h.reportOffset = h.namesOffset + h.namesSize;
    h.reportSize = report.size();
    h.totalSize = h.reportOffset + h.reportSize;
    h.bodyChecksum = IndexChecksum::of(body.data(), body.size(), 1);
    h.headerChecksum = XXH3_64bits(&h, sizeof h);
    return std::string(reinterpret_cast<const char *>(&h), sizeof h) + body;
}

TEST(ScanIndex, AnIndexOfTheOlderVersionIsRefusedAndAsksForANewScan)
{
    test::TempDir dir;
    const std::string root = std::filesystem::canonical(dir.mkdir("tree")).string();
    const std::string data = (dir / "data").string();
    const auto file = test::folderScope(root).indexFile(data);
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << versionTwoIndex(root);

    auto failure = ScanIndex::Failure::None;
    EXPECT_FALSE(ScanIndex::open(file, nullptr, &failure));
    EXPECT_EQ(failure, ScanIndex::Failure::OlderVersion);
    test::EngineEnv env;
    env.vars = { { "SORVIK_DATA_DIR", data }, { "HOME", root } };
    // Not found is what the app answers with a new scan; never figures read from the old layout.
    for (const std::vector<std::string> &args : std::vector<std::vector<std::string>> {
             { "report" }, { "ls", root }, { "large" }, { "search", "big", "--no-save" }, { "duplicates" } }) {
        std::vector<std::string> withScope = args;
        withScope.insert(withScope.end(), { "--path", root });
        const Json line = env.run(withScope);
        EXPECT_EQ(line["status"], "not_found") << args[0];
        EXPECT_EQ(line["errors"].at(0)["code"], "path_not_scanned") << args[0];
        EXPECT_NE(line["errors"].at(0)["message"].get<std::string>().find("older version"), std::string::npos)
            << args[0];
        EXPECT_FALSE(line.contains("results")) << args[0];
    }
}

} // namespace
} // namespace sorvik::engine
