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

// Values at and past the edges of their narrow columns read back whole: sizes, allocations and inodes
// around 32 bits (and 40, where inodes once stopped), signed times around 48, devices mixed in a chunk;
// in the first chunk of entries and, in the other order at the same places, in the next one.
TEST(ScanIndex, ValuesPastTheirNarrowColumnsReadBackWhole)
{
    constexpr std::uint64_t k40 = std::uint64_t(1) << 40;
    constexpr std::int64_t k47 = std::int64_t(1) << 47;
    const struct
    {
        std::uint64_t size, inode;
        std::int64_t time;
        std::uint16_t device;
    } edges[] = {
        { (std::uint64_t(1) << 32) - 512, k40 - 2, k47 - 1, 254 }, // each fits
        { std::uint64_t(1) << 32, k40, k47, 256 }, // each is the first that does not fit
        { UINT32_MAX, k40 - 1, -k47, 255 }, // each equals the marker of a value kept aside
        { (std::uint64_t(1) << 41) - 512, UINT64_MAX, INT64_MIN, 0 }, // blocks equal the marker
        { std::uint64_t(1) << 41, std::uint64_t(1) << 32, -k47 + 1, 1 }, // blocks are the first that do not fit
        { std::uint64_t(5) << 50, UINT32_MAX, -k47 - 1, 300 },
        { 4096, 0, INT64_MAX, 2 },
        { 0, k40 + 1, -1, 257 },
    };
    const std::size_t n = std::size(edges);
    const auto stat = [&](NodeId id) {
        const std::size_t at = id & (ScanTable::kChunk - 1);
        if (at == 0 || at > n)
            return test::TestTree::Stat { 8, 4096, id, 1000 + id, 2000 + id };
        const std::size_t k = id < ScanTable::kChunk ? at - 1 : n - at;
        const auto &e = edges[k];
        return test::TestTree::Stat { e.size / 512, e.size, e.inode, e.time, edges[n - 1 - k].time, e.device };
    };
    test::TestTree tree("/data");
    for (NodeId id = 1; id <= ScanTable::kChunk + n; ++id)
        tree.setStat(tree.add(0, std::to_string(id), EntryKind::File, 0), stat(id));
    test::TempDir dir;
    ASSERT_TRUE(tree.write(dir / "t.idx", Json { { "scope", { { "kind", "path" } } } }));
    auto index = ScanIndex::open(dir / "t.idx");
    ASSERT_TRUE(index);
    ASSERT_EQ(index->size(), ScanTable::kChunk + n + 1);
    for (NodeId id = 1; id < index->size(); ++id) {
        const test::TestTree::Stat s = stat(id);
        ASSERT_EQ(index->logicalBytes(id), s.logicalBytes) << id;
        ASSERT_EQ(index->allocatedBytes(id), s.blocks * 512) << id;
        ASSERT_EQ(index->inode(id), s.inode) << id;
        ASSERT_EQ(index->modifiedMs(id), s.modifiedMs) << id;
        ASSERT_EQ(index->openedMs(id), s.openedMs) << id;
        ASSERT_EQ(index->device(id), s.device ? 1000u + s.device : 1u) << id;
    }
}

// Every value of every entry reads back exactly, however the values of a block of 64 entries spread:
// all alike, across the whole 64-bit range, just inside and just past the widest packed width, at a
// byte's edge, around zero for times; in a full block, a block cut short, and a scan of one file.
TEST(ScanIndex, EveryColumnReadsBackExactlyHoweverItsValuesSpread)
{
    constexpr std::uint64_t kAll = ~std::uint64_t(0);
    constexpr std::uint64_t kPacked = std::uint64_t(1) << ScanIndex::kMaxPackedBits;
    const struct
    {
        const char *what;
        std::function<std::uint64_t(std::uint64_t)> value; // of the i-th entry
    } patterns[] = {
        { "one value",
          [](std::uint64_t) {
              return 77;
          } },
        { "the whole 64-bit range",
          [](std::uint64_t i) {
              return i % 2 ? kAll : 0;
          } },
        { "the top of the range",
          [](std::uint64_t i) {
              return kAll - i % 5;
          } },
        { "just inside the widest packed width",
          [](std::uint64_t i) {
              return 1000 + (i % 3 ? kPacked - 1 : 0);
          } },
        { "just past it",
          [](std::uint64_t i) {
              return 1000 + (i % 3 ? kPacked : 0);
          } },
        { "a byte apart less one",
          [](std::uint64_t i) {
              return 5 + (i % 2) * 255;
          } },
        { "a byte apart",
          [](std::uint64_t i) {
              return 5 + (i % 2) * 256;
          } },
        { "around zero as a signed time",
          [](std::uint64_t i) {
              return static_cast<std::uint64_t>(std::int64_t(i % 7) - 3);
          } },
        { "scattered",
          [](std::uint64_t i) {
              return (i * 0x9E3779B97F4A7C15ull) >> (i % 64);
          } },
    };
    const EntryState states[] = { EntryState::Read, EntryState::Partial, EntryState::Unreadable, EntryState::Excluded };
    test::TempDir dir;
    for (const auto &pattern : patterns) {
        for (const NodeId files : { 1u, 63u, 64u, 130u }) {
            const auto stat = [&](NodeId id) {
                const std::uint64_t v = pattern.value(id);
                test::TestTree::Stat s;
                s.blocks = v;
                s.logicalBytes = ~v;
                s.inode = v ^ 0x5555;
                s.modifiedMs = static_cast<std::int64_t>(v);
                s.openedMs = static_cast<std::int64_t>(v + 1);
                s.device = static_cast<std::uint16_t>(v % 300);
                s.state = states[v % 4];
                return s;
            };
            test::TestTree tree("/data");
            tree.setStat(0, stat(0));
            // A few folders too, so parents differ within a block.
            NodeId folder = 0;
            for (NodeId i = 1; i <= files; ++i) {
                const bool isFolder = i % 10 == 1 && i + 1 < files;
                const NodeId id =
                    tree.add(0, "e" + std::to_string(i), isFolder ? EntryKind::Folder : EntryKind::File, 0);
                tree.setStat(id, stat(id));
                if (isFolder)
                    folder = id;
            }
            // The root's children come first; then one more child of the last folder, if any.
            const NodeId nested = folder ? tree.add(folder, "n", EntryKind::File, 0) : 0;
            if (nested)
                tree.setStat(nested, stat(nested));
            const auto file = dir / "t.idx";
            ASSERT_TRUE(tree.write(file, Json { { "scope", { { "kind", "path" } } } })) << pattern.what;
            std::string error;
            const auto index = ScanIndex::open(file, &error);
            ASSERT_TRUE(index) << pattern.what << ", " << files << ": " << error;
            ASSERT_EQ(index->size(), files + 1 + (nested ? 1 : 0));
            for (NodeId id = 0; id < index->size(); ++id) {
                const test::TestTree::Stat s = stat(id);
                const std::string where =
                    std::string(pattern.what) + ", " + std::to_string(files) + " files, entry " + std::to_string(id);
                EXPECT_EQ(index->inode(id), s.inode) << where;
                EXPECT_EQ(index->device(id), s.device ? 1000u + s.device : 1u) << where;
                EXPECT_EQ(index->modifiedMs(id), s.modifiedMs) << where;
                EXPECT_EQ(index->openedMs(id), s.openedMs) << where;
                EXPECT_EQ(index->state(id), s.state) << where;
                EXPECT_EQ(index->parent(id), id == 0 ? ScanIndex::kNoNode : id == nested ? folder : 0) << where;
                if (index->kind(id) == EntryKind::File) {
                    EXPECT_EQ(index->allocatedBytes(id), s.blocks * 512) << where;
                    EXPECT_EQ(index->logicalBytes(id), s.logicalBytes) << where;
                }
            }
        }
    }
}

// Sibling names read back exactly whatever they share with the name before: a common start, a common
// end, both overlapping in a shorter name, nothing, a length either side of the one-byte form, past a
// restart; by id, in a run, and by lookup.
TEST(ScanIndex, SiblingNamesReadBackExactly)
{
    const std::vector<std::vector<std::string>> folders = {
        { "IMG_0041.JPG", "IMG_0042.JPG", "IMG_0142.JPG", "IMG_1142.jpg", "img.JPG", "JPG", "G" },
        { "aa", "aaa", "aaaa", "a", "aaaaaaaaaaaaaaaaaaaa", "aaaaaaaaaaaaaaaaaaaab", "baaaaaaaaaaaaaaaaaaaa" },
        { "abc", "bc", "c", "cabc", "abcabc", "x.tar.gz", "y.tar.gz", "y.tar.gzz", "y", "y" + std::string(15, '-') },
        { "fifteen-chars.x", std::string(14, 'n'), std::string(15, 'n'), std::string(16, 'n'), std::string(255, 'n'),
          std::string(255, 'n') + "a", std::string(300, 'n') + ".bin", std::string(30, 'm') + ".bin",
          std::string(14, 'm') + ".bin" },
    };
    std::vector<std::string> many; // more than a restart holds, numbered alike
    for (int i = 0; i < 40; ++i)
        many.push_back("file-" + std::to_string(1000 + i * 7) + (i % 3 ? ".dat" : ".data"));
    test::TempDir dir;
    for (const auto &names : { folders[0], folders[1], folders[2], folders[3], many }) {
        test::TestTree tree("/data");
        tree.add(0, "sub", EntryKind::Folder, 0);
        for (const std::string &name : names)
            tree.add(1, name, EntryKind::File, 4096);
        const auto file = dir / "t.idx";
        ASSERT_TRUE(tree.write(file, Json { { "scope", { { "kind", "path" } } } })) << names[0];
        const auto index = ScanIndex::open(file);
        ASSERT_TRUE(index) << names[0];
        ASSERT_EQ(index->size(), names.size() + 2);
        ScanIndex::Names run(*index, 2);
        for (std::size_t i = 0; i < names.size(); ++i) {
            const auto id = static_cast<NodeId>(i + 2);
            EXPECT_EQ(index->name(id), names[i]) << i;
            EXPECT_EQ(run.next(), names[i]) << i;
            EXPECT_EQ(index->lookup("/data/sub/" + names[i]), id) << names[i];
        }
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

// Directory words that would send a value's read outside the packed values, or read a width that does
// not exist, are refused by open() even when both checksums hold.
TEST(ScanIndex, CraftedDirectoriesAreRefused)
{
    test::TempDir dir;
    const auto file = dir / "t.idx";
    test::TestTree tree("/data");
    for (int i = 0; i < 100; ++i) // two blocks
        tree.add(0, "f" + std::to_string(i), EntryKind::File, 4096 * std::uint64_t(i));
    ASSERT_TRUE(tree.write(file, Json { { "scope", { { "kind", "path" } } } }));
    const std::string whole = test::readFile(file);
    ScanIndex::Header header;
    std::memcpy(&header, whole.data(), sizeof header);
    const ScanIndex::Layout layout = *ScanIndex::layout(header, whole.size());
    constexpr std::size_t kWords = 2 * ScanIndex::kColumns;
    using Words = std::array<std::uint64_t, kWords>;
    // An edit returns how many bytes the packed section grows by, so that the words still add up.
    const auto widen = [](Words &w, std::uint64_t bits) {
        const std::uint64_t grown = (bits - (w.back() >> ScanIndex::kWidthShift)) * 8;
        w.back() = (w.back() & ScanIndex::kOffsetMask) | bits << ScanIndex::kWidthShift;
        return grown;
    };
    const struct
    {
        const char *what;
        std::function<std::uint64_t(Words &)> edit;
    } cases[] = {
        { "a width above 64",
          [&](Words &w) {
              return widen(w, 65);
          } },
        { "a width between the widest packed one and 64",
          [&](Words &w) {
              return widen(w, 60);
          } },
        { "a wider column than the values stored",
          [](Words &w) {
              w[3] += std::uint64_t(8) << ScanIndex::kWidthShift;
              return std::uint64_t(0);
          } },
        { "values starting past the packed section",
          [&](Words &w) {
              w.back() = (w.back() & ~ScanIndex::kOffsetMask) | (header.packedSize + 4096);
              return std::uint64_t(0);
          } },
        { "values starting far outside the file",
          [](Words &w) {
              w[5] |= ScanIndex::kOffsetMask - 64;
              return std::uint64_t(0);
          } },
        { "the first values not at the start",
          [](Words &w) {
              w[0] += 8;
              return std::uint64_t(0);
          } },
        { "values overlapping",
          [](Words &w) {
              w[7] -= 8;
              return std::uint64_t(0);
          } },
    };
    for (const auto &c : cases) {
        std::string bytes = whole;
        Words words;
        std::memcpy(words.data(), bytes.data() + layout.directory, sizeof words);
        const std::uint64_t grown = c.edit(words);
        std::memcpy(bytes.data() + layout.directory, words.data(), sizeof words);
        bytes.insert(layout.packed + header.packedSize, grown, '\0');
        ScanIndex::Header h = header;
        h.packedSize += grown;
        h.totalSize += grown;
        std::memcpy(bytes.data(), &h, sizeof h);
        test::sealIndex(bytes, true);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        EXPECT_FALSE(ScanIndex::open(file)) << c.what;
    }
    std::ofstream(file, std::ios::binary | std::ios::trunc) << whole;
    EXPECT_TRUE(ScanIndex::open(file));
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

    // The directory word of an entry's column, and where it stands in the file.
    std::uint64_t directoryAt(ScanIndex::Column c, NodeId id) const
    {
        return layout.directory + (c * ((header.nodeCount + 63) / 64) + id / ScanIndex::kBlock) * 8;
    }
    std::uint64_t word(const std::string &bytes, ScanIndex::Column c, NodeId id) const
    {
        std::uint64_t w = 0;
        std::memcpy(&w, bytes.data() + directoryAt(c, id), 8);
        return w;
    }
    // A value of a column (its block's base plus what is packed for it).
    std::uint64_t value(ScanIndex::Column c, NodeId id) const
    {
        std::uint64_t base = 0, packed = 0;
        std::memcpy(&base, whole.data() + layout.bases[c] + id / ScanIndex::kBlock * header.widths[c],
                    header.widths[c]);
        const std::uint64_t w = word(whole, c, id);
        const std::uint64_t at = layout.packed + (w & ScanIndex::kOffsetMask);
        const auto bits = static_cast<unsigned>(w >> ScanIndex::kWidthShift);
        const unsigned slot = id % ScanIndex::kBlock;
        if (bits == 64) {
            std::memcpy(&packed, whole.data() + at + slot * 8, 8);
        } else {
            std::memcpy(&packed, whole.data() + at + slot * bits / 8, 8);
            packed = (packed >> (slot * bits % 8)) & ((std::uint64_t(1) << bits) - 1);
        }
        return base + packed;
    }
    // Writes v over a value of the unchanged file: its block's values of that column are widened to 64
    // bits, and what follows them moves up.
    void putValue(std::string &bytes, ScanIndex::Column c, NodeId id, std::uint64_t v) const
    {
        std::uint64_t base = 0;
        std::memcpy(&base, whole.data() + layout.bases[c] + id / ScanIndex::kBlock * header.widths[c],
                    header.widths[c]);
        const NodeId first = id - id % ScanIndex::kBlock;
        std::uint64_t wide[ScanIndex::kBlock];
        for (NodeId slot = 0; slot < ScanIndex::kBlock; ++slot)
            wide[slot] = (first + slot == id ? v : value(c, first + slot)) - base;
        const std::uint64_t w = word(whole, c, id);
        const auto bits = static_cast<unsigned>(w >> ScanIndex::kWidthShift);
        const std::uint64_t grown = (64 - bits) * std::uint64_t(8);
        bytes.replace(layout.packed + (w & ScanIndex::kOffsetMask), bits * std::size_t(8),
                      reinterpret_cast<const char *>(wide), sizeof wide);
        const std::uint64_t words = (header.nodeCount + 63) / 64 * ScanIndex::kColumns;
        for (std::uint64_t at = directoryAt(c, id); at < layout.directory + words * 8; at += 8) {
            std::uint64_t later = 0;
            std::memcpy(&later, bytes.data() + at, 8);
            later = at == directoryAt(c, id)
                ? (later & ScanIndex::kOffsetMask) | std::uint64_t(64) << ScanIndex::kWidthShift
                : later + grown;
            std::memcpy(bytes.data() + at, &later, 8);
        }
        ScanIndex::Header h;
        std::memcpy(&h, bytes.data(), sizeof h);
        h.packedSize += grown;
        h.totalSize += grown;
        std::memcpy(bytes.data(), &h, sizeof h);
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
              b[layout.info + 1] ^= 1;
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
              b[layout.names + 3] = 0x0F; // the length of the first child's name: 15 and ...
              b[layout.names + 4] = 0x7F; // ... 127 more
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

// A header whose every count agrees with a length of 2 GiB (entries enough for that many bytes of
// names), sealed, in a sparse file that long holding the header alone: the claim rests on holes, so the
// file is refused before anything is allocated or read for it.
TEST(ScanIndex, ASparseFileWhoseCountsAgreeWithItsLengthIsRefusedWithoutReadingIt)
{
    test::TempDir dir;
    const auto file = dir / "scans/sparse.idx";
    std::filesystem::create_directories(file.parent_path());
    ScanIndex::Header h {};
    std::memcpy(h.magic, "SRVKIDX", 8);
    h.version = ScanIndex::kVersion;
    h.headerSize = sizeof h;
    h.nodeCount = 600000;
    h.folderCount = 1;
    h.deviceCount = 1;
    h.namesSize = std::uint64_t(2) << 30;
    h.rootSize = 5;
    h.reportSize = 2;
    const auto layout = ScanIndex::layout(h, ~std::uint64_t(0));
    ASSERT_TRUE(layout);
    h.totalSize = layout->total;
    std::string bytes(reinterpret_cast<const char *>(&h), sizeof h);
    test::sealIndex(bytes, false);
    std::ofstream(file, std::ios::binary) << bytes;
    std::filesystem::resize_file(file, h.totalSize);

    rusage before {};
    ::getrusage(RUSAGE_SELF, &before);
    std::string error;
    ScanIndex::Failure failure = ScanIndex::Failure::None;
    EXPECT_FALSE(ScanIndex::open(file, &error, &failure));
    EXPECT_EQ(failure, ScanIndex::Failure::Damaged) << error;
    rusage after {};
    ::getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "KiB of peak growth";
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

// An index of this version for the same tree, its header saying it is of the version before: every
// older version is read no further than its version.
std::string versionThreeIndex(const std::string &root, const std::filesystem::path &scratch)
{
    test::TestTree tree(root, 8192);
    tree.add(0, "big.iso", EntryKind::File, 8192);
    if (!tree.write(scratch,
                    Json { { "elapsed_ms", 1 }, { "scope", { { "kind", "path" } } }, { "started_at_unix_ms", 1 } }))
        return {};
    std::string bytes = test::readFile(scratch);
    ScanIndex::Header h;
    std::memcpy(&h, bytes.data(), sizeof h);
    h.version = 3;
    std::memcpy(bytes.data(), &h, sizeof h);
    test::sealIndex(bytes, false);
    return bytes;
}

TEST(ScanIndex, AnIndexOfAnOlderVersionIsRefusedAndAsksForANewScan)
{
    test::TempDir dir;
    const std::string root = std::filesystem::canonical(dir.mkdir("tree")).string();
    const std::string data = (dir / "data").string();
    const auto file = test::folderScope(root).indexFile(data);
    std::filesystem::create_directories(file.parent_path());
    for (const std::string &older : { versionTwoIndex(root), versionThreeIndex(root, dir / "v3.idx") }) {
        ASSERT_FALSE(older.empty());
        std::ofstream(file, std::ios::binary | std::ios::trunc) << older;
        const std::uint32_t version = static_cast<std::uint8_t>(older[8]);

        auto failure = ScanIndex::Failure::None;
        EXPECT_FALSE(ScanIndex::open(file, nullptr, &failure)) << version;
        EXPECT_EQ(failure, ScanIndex::Failure::OlderVersion) << version;
        EXPECT_FALSE(ScanIndex::peekRoot(file)) << version;
        test::EngineEnv env;
        env.vars = { { "SORVIK_DATA_DIR", data }, { "HOME", root } };
        // Not found is what the app answers with a new scan; never figures read from the old layout.
        for (const std::vector<std::string> &args : std::vector<std::vector<std::string>> {
                 { "report" }, { "ls", root }, { "large" }, { "search", "big", "--no-save" }, { "duplicates" } }) {
            std::vector<std::string> withScope = args;
            withScope.insert(withScope.end(), { "--path", root });
            const Json line = env.run(withScope);
            EXPECT_EQ(line["status"], "not_found") << version << ": " << args[0];
            EXPECT_EQ(line["errors"].at(0)["code"], "path_not_scanned") << version << ": " << args[0];
            EXPECT_NE(line["errors"].at(0)["message"].get<std::string>().find("older version"), std::string::npos)
                << version << ": " << args[0];
            EXPECT_FALSE(line.contains("results")) << version << ": " << args[0];
        }
    }
}

} // namespace
} // namespace sorvik::engine
