/*
 * Turns a hand-made list of entries into a ScanTable and passes it to ScanIndexWriter. An entry's
 * position in m_entries is its id, with the root at 0, and write() fills the columns, name records
 * and folder totals from that list. A folder has to be added before its children, whose ids must
 * follow one another, because the table keeps just the first child's id and a count.
 */
#include "tests/engine/TestTree.h"

#include "engine/scan/NameRecords.h"
#include "engine/scan/ScanIndexWriter.h"

#include <map>
#include <memory>

namespace sorvik::test {
using namespace sorvik::engine;

TestTree::TestTree(std::string root, std::uint64_t allocatedBytes)
    : m_root(std::move(root))
{
    m_entries.push_back({ ScanIndex::kNoNode, {}, EntryKind::Folder, allocatedBytes, 0 });
}

NodeId TestTree::add(NodeId parent, std::string name, EntryKind kind, std::uint64_t allocatedBytes,
                     std::int64_t modifiedMs)
{
    m_entries.push_back({ parent, std::move(name), kind, allocatedBytes, modifiedMs });
    return static_cast<NodeId>(m_entries.size() - 1);
}

bool TestTree::write(const std::filesystem::path &file, const Json &report, std::string *error)
{
    ScanTable table;
    table.root = m_root;
    table.nodeCount = m_entries.size();
    table.devices = { 1 };
    // Owns the chunks; the table holds bare pointers to them, so they have to live until the
    // writer returns.
    std::vector<std::unique_ptr<ScanTable::Chunk>> chunks;
    for (std::size_t first = 0; first < m_entries.size(); first += ScanTable::kChunk) {
        chunks.push_back(std::make_unique<ScanTable::Chunk>());
        table.chunks.push_back(chunks.back().get());
    }
    // Values as the walker keeps them: in their narrow column, or aside when they do not fit.
    const auto keep = [&table](ScanTable::Chunk &c, bool fits, ScanTable::WideColumn column, std::size_t at,
                               std::uint64_t value) {
        if (!fits)
            table.setWide(c, column, at, value);
    };
    const auto setSizes = [&keep](ScanTable::Chunk &c, std::size_t at, std::uint64_t blocks, std::uint64_t logical) {
        keep(c, c.setBlocks(at, blocks), ScanTable::kWideBlocks, at, blocks);
        keep(c, c.setLogicalBytes(at, logical), ScanTable::kWideLogical, at, logical);
    };
    const auto setModified = [&keep](ScanTable::Chunk &c, std::size_t at, std::int64_t ms) {
        keep(c, c.setModifiedMs(at, ms), ScanTable::kWideModified, at, static_cast<std::uint64_t>(ms));
    };
    // A map keeps its elements in place as it grows, so pointers to folders stay valid, and
    // walking it yields them in id order.
    std::map<NodeId, ScanTable::Folder> folders;
    std::map<NodeId, std::string> records;
    std::map<NodeId, std::string> previous;
    for (NodeId id = 0; id < m_entries.size(); ++id) {
        const Entry &e = m_entries[id];
        // The high bits of the id pick the chunk and the low bits the place in it: with chunks of
        // 4 and a shift of 2, id 6 would be place 2 of chunk 1.
        ScanTable::Chunk &c = *table.chunks[id >> ScanTable::kChunkShift];
        const std::size_t at = id & (ScanTable::kChunk - 1);
        c.info[at] = EntryInfo::make(e.kind, EntryState::Read);
        setModified(c, at, e.modifiedMs);
        const std::uint16_t device = m_stats.count(id) ? m_stats.at(id).device : 0;
        keep(c, c.setDevice(at, device), ScanTable::kWideDevices, at, device);
        if (e.kind == EntryKind::Folder) {
            ScanTable::Folder &f = folders[id];
            f.id = id;
            f.allocatedBytes = e.allocatedBytes;
        } else {
            // Sizes are counted in 512-byte blocks, rounded down: 8192 bytes give 16 blocks, 1000
            // bytes give 1.
            setSizes(c, at, e.allocatedBytes / 512, e.allocatedBytes);
        }
        if (const auto stat = m_stats.find(id); stat != m_stats.end()) {
            const Stat &st = stat->second;
            c.info[at] = EntryInfo::make(e.kind, st.state);
            if (e.kind != EntryKind::Folder)
                setSizes(c, at, st.blocks, st.logicalBytes);
            keep(c, c.setInode(at, st.inode), ScanTable::kWideInodes, at, st.inode);
            setModified(c, at, st.modifiedMs);
            keep(c, c.setOpenedMs(at, st.openedMs), ScanTable::kWideOpened, at,
                 static_cast<std::uint64_t>(st.openedMs));
            // Fills the list up to the index used: device 2 on a list of one entry adds 1001 and
            // then 1002.
            while (table.devices.size() <= st.device)
                table.devices.push_back(1000 + table.devices.size());
        }
        if (id == 0)
            continue;
        // at() throws when the parent is a file or has a later id, since no folder record exists
        // for it yet.
        ScanTable::Folder &p = folders.at(e.parent);
        if (p.childCount == 0)
            p.firstChild = id;
        ++p.childCount;
        // A first child has no earlier sibling to build on, so its record restarts, as do those at
        // the ids NameRecords chooses.
        NameRecords::append(records[e.parent], previous[e.parent], e.name,
                            p.childCount == 1 || NameRecords::restartsAt(id));
        previous[e.parent] = e.name;
    }
    // Totals from the last entry up, as the walker sums them.
    for (NodeId id = static_cast<NodeId>(m_entries.size()); id-- > 1;) {
        // Parents have smaller ids than their children, so a folder's own totals are complete
        // before they are added to its parent. With three entries the loop visits 2 and then 1;
        // the root has no parent to add to.
        const Entry &e = m_entries[id];
        ScanTable::Folder &p = folders.at(e.parent);
        if (e.kind == EntryKind::Folder) {
            p.files += folders.at(id).files;
            p.logicalBytes += folders.at(id).logicalBytes;
        } else {
            p.files += 1;
            p.logicalBytes += e.allocatedBytes;
        }
    }
    for (auto &[id, f] : folders) {
        // Set only now, because appending can move a string's bytes; an empty folder gets an empty
        // record here.
        f.names = records[id].data();
        f.namesSize = records[id].size();
        table.folders.push_back(&f);
    }
    return ScanIndexWriter::write(file, table, report, error);
}

} // namespace sorvik::test
