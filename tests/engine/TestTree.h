#pragma once
// A scan built by hand for index tests, written with the engine's own index writer: entries are added
// in id order, the children of each folder one after another.

#include "engine/scan/ScanIndex.h"
#include "engine/scan/ScanTable.h"

#include <deque>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace sorvik::test {

class TestTree
{
public:
    // Entry 0, the root folder, named by its whole path.
    explicit TestTree(std::string root, std::uint64_t allocatedBytes = 0);

    // Folders are given their total allocation; their file counts and logical sizes are summed here.
    engine::NodeId add(engine::NodeId parent, std::string name, engine::EntryKind kind, std::uint64_t allocatedBytes,
                       std::int64_t modifiedMs = 0);
    // What an entry's stat gave, set after add(): for a file these replace the sizes add() derived from
    // its allocation; device is an index into the scan's devices (st_dev 1 for 0, 1000 + i for i above).
    struct Stat
    {
        std::uint64_t blocks = 0, logicalBytes = 0, inode = 0;
        std::int64_t modifiedMs = 0, openedMs = 0;
        std::uint16_t device = 0;
        engine::EntryState state = engine::EntryState::Read;
    };
    void setStat(engine::NodeId id, const Stat &stat) { m_stats[id] = stat; }
    bool write(const std::filesystem::path &file, const engine::Json &report, std::string *error = nullptr);

private:
    struct Entry
    {
        engine::NodeId parent;
        std::string name;
        engine::EntryKind kind;
        std::uint64_t allocatedBytes;
        std::int64_t modifiedMs;
    };
    std::string m_root;
    std::vector<Entry> m_entries;
    std::map<engine::NodeId, Stat> m_stats;
};

} // namespace sorvik::test
