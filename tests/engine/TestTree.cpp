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
    std::vector<std::unique_ptr<ScanTable::Chunk>> chunks;
    for (std::size_t first = 0; first < m_entries.size(); first += ScanTable::kChunk) {
        chunks.push_back(std::make_unique<ScanTable::Chunk>());
        table.chunks.push_back(chunks.back().get());
    }
    // A file's sizes as the walker keeps them: in 32 bits, or aside when they do not fit.
    const auto setSizes = [&table](ScanTable::Chunk &c, std::size_t at, std::uint64_t blocks, std::uint64_t logical) {
        if (!ScanTable::setNarrow(c.narrowBlocks[at], blocks))
            table.setWide(c, ScanTable::kWideBlocks, at, blocks);
        if (!ScanTable::setNarrow(c.narrowLogical[at], logical))
            table.setWide(c, ScanTable::kWideLogical, at, logical);
    };
    std::map<NodeId, ScanTable::Folder> folders;
    std::map<NodeId, std::string> records;
    std::map<NodeId, std::string> previous;
    for (NodeId id = 0; id < m_entries.size(); ++id) {
        const Entry &e = m_entries[id];
        ScanTable::Chunk &c = *table.chunks[id >> ScanTable::kChunkShift];
        const std::size_t at = id & (ScanTable::kChunk - 1);
        c.info[at] = EntryInfo::make(e.kind, EntryState::Read);
        c.modifiedMs[at] = e.modifiedMs;
        if (e.kind == EntryKind::Folder) {
            ScanTable::Folder &f = folders[id];
            f.id = id;
            f.allocatedBytes = e.allocatedBytes;
        } else {
            setSizes(c, at, e.allocatedBytes / 512, e.allocatedBytes);
        }
        if (const auto stat = m_stats.find(id); stat != m_stats.end()) {
            const Stat &st = stat->second;
            c.info[at] = EntryInfo::make(e.kind, st.state);
            if (e.kind != EntryKind::Folder)
                setSizes(c, at, st.blocks, st.logicalBytes);
            c.inode[at] = st.inode;
            c.modifiedMs[at] = st.modifiedMs;
            c.openedMs[at] = st.openedMs;
            c.device[at] = st.device;
            while (table.devices.size() <= st.device)
                table.devices.push_back(1000 + table.devices.size());
        }
        if (id == 0)
            continue;
        ScanTable::Folder &p = folders.at(e.parent);
        if (p.childCount == 0)
            p.firstChild = id;
        ++p.childCount;
        NameRecords::append(records[e.parent], previous[e.parent], e.name,
                            p.childCount == 1 || NameRecords::restartsAt(id));
        previous[e.parent] = e.name;
    }
    // Totals from the last entry up, as the walker sums them.
    for (NodeId id = static_cast<NodeId>(m_entries.size()); id-- > 1;) {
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
        f.names = records[id].data();
        f.namesSize = records[id].size();
        table.folders.push_back(&f);
    }
    return ScanIndexWriter::write(file, table, report, error);
}

} // namespace sorvik::test
