#pragma once
// The saved scan of one scope, read through a read-only memory mapping.
//
// File layout (little endian, all offsets from the start of the file):
//   ScanIndex::Header   fixed size, magic + version + section offsets + total length + body checksum
//                       (IndexChecksum of everything after the header) + header checksum
//   nodes               nodeCount IndexNode records; node 0 is the scan root
//   names               the string pool; a node's name is names[nameOffset, nameOffset + nameLength)
//   report              the scan report as compact JSON text (the keys of the `scan`/`report` answer)
// A file is written to a temporary name and renamed into place, so a reader sees a whole file or none.
//
// Tree shape: every node except the root has a parent with a smaller id; the children of a folder are
// the contiguous ids [firstChild, firstChild + childCount), all above the folder's own id, in no
// particular order. open() refuses a file whose magic, version, checksums, length, section bounds, tree
// shape, names or report types do not hold, so every walk over the tree ends and stays inside it.

#include "engine/scan/ScanScope.h"
#include "shared/core/JsonDecode.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace sorvik::engine {

using Json = nlohmann::json;

using NodeId = std::uint32_t;

enum class EntryKind : std::uint8_t { Folder = 0, File = 1, Symlink = 2, Other = 3 };
// How far the scan could read an entry (folders mostly): the Listing entry states.
enum class EntryState : std::uint8_t { Read = 0, Partial = 1, Unreadable = 2, Excluded = 3, Deferred = 4 };

// Wire names: "folder", "file", "symlink", "other" and "read", "partial", "unreadable", "excluded", "deferred".
const char *entryKindName(EntryKind kind);
const char *entryStateName(EntryState state);

struct IndexNode
{
    // Folders: own allocation plus everything below. Others: st_blocks * 512, or 0 for a second
    // name of an inode already counted (flag kRepeatedLink).
    std::uint64_t allocatedBytes = 0;
    // Folders: sum of st_size of the files below (every name). Others: st_size.
    std::uint64_t logicalBytes = 0;
    std::int64_t mtimeNs = 0; // st_mtim, nanoseconds since 1970
    std::int64_t atimeNs = 0; // st_atim, nanoseconds since 1970
    std::uint64_t inode = 0;
    std::uint64_t device = 0; // st_dev
    std::uint64_t nameOffset = 0;
    // Folders: number of non-folder entries below. Others: 1.
    std::uint64_t files = 0;
    NodeId parent = 0; // kNoNode for the root
    NodeId firstChild = 0;
    std::uint32_t childCount = 0;
    std::uint16_t nameLength = 0;
    EntryKind kind = EntryKind::Other;
    EntryState state = EntryState::Read;
    std::uint32_t flags = 0;
    std::uint32_t reserved = 0;

    static constexpr std::uint32_t kRepeatedLink = 1u << 0; // another name of an inode counted elsewhere
    static constexpr std::uint32_t kMountPoint = 1u << 1;   // a folder where another file system starts
};
static_assert(sizeof(IndexNode) == 88, "IndexNode is part of the file format");

class ScanIndex
{
public:
    static constexpr NodeId kNoNode = 0xFFFFFFFFu;
    static constexpr NodeId kRoot = 0;
    static constexpr std::uint32_t kVersion = 2;

    struct Header
    {
        char magic[8]; // "SRVKIDX\0"
        std::uint32_t version;
        std::uint32_t headerSize;
        std::uint64_t nodeCount;
        std::uint64_t nodesOffset;
        std::uint64_t namesOffset;
        std::uint64_t namesSize;
        std::uint64_t reportOffset;
        std::uint64_t reportSize;
        std::uint64_t totalSize;
        std::uint64_t bodyChecksum; // IndexChecksum of bytes [nodesOffset, totalSize)
        std::uint64_t headerChecksum; // XXH3-64 of the header with this field zero
    };

    ~ScanIndex();
    ScanIndex(const ScanIndex &) = delete;
    ScanIndex &operator=(const ScanIndex &) = delete;

    enum class Failure { None, Missing, Damaged, OtherVersion, Unreadable };

    // Maps a file; nullptr (and a reason in *error, its kind in *failure) when it is missing, damaged
    // or of another version.
    static std::unique_ptr<ScanIndex> open(const std::filesystem::path &file, std::string *error = nullptr,
                                           Failure *failure = nullptr);
    // The saved scan of a scope in a data directory.
    static std::unique_ptr<ScanIndex> openForScope(const std::filesystem::path &dataDir, const ScanScope &scope,
                                                   std::string *error = nullptr, Failure *failure = nullptr);
    // The root path of a saved scan from its header and root node alone, without reading the rest; none
    // when the file is not a readable index.
    static std::optional<std::string> peekRoot(const std::filesystem::path &file);
    // Whether a report read back from a file has the keys of a scan report with their types.
    static bool validReport(const Json &report);

    std::size_t size() const { return m_nodeCount; }
    const IndexNode &node(NodeId id) const { return m_nodes[id]; }

    // The root's name is the whole root path ("/" or "/home/me/dir"); other names are one component.
    std::string_view name(NodeId id) const;
    // kNoNode for the root (and for a parent link that points outside the index).
    NodeId parent(NodeId id) const { return m_nodes[id].parent < m_nodeCount ? m_nodes[id].parent : kNoNode; }
    EntryKind kind(NodeId id) const { return m_nodes[id].kind; }
    EntryState state(NodeId id) const { return m_nodes[id].state; }
    std::uint64_t allocatedBytes(NodeId id) const { return m_nodes[id].allocatedBytes; }
    std::uint64_t logicalBytes(NodeId id) const { return m_nodes[id].logicalBytes; }
    bool isRepeatedLink(NodeId id) const { return m_nodes[id].flags & IndexNode::kRepeatedLink; }
    std::int64_t mtimeNs(NodeId id) const { return m_nodes[id].mtimeNs; }
    std::int64_t atimeNs(NodeId id) const { return m_nodes[id].atimeNs; }
    std::uint64_t inode(NodeId id) const { return m_nodes[id].inode; }
    std::uint64_t device(NodeId id) const { return m_nodes[id].device; }
    // Folders: files below; others: 1.
    std::uint64_t files(NodeId id) const { return m_nodes[id].files; }

    // Full path bytes of a node (no trailing slash except for "/").
    std::string path(NodeId id) const;

    struct Children
    {
        NodeId first = 0;
        NodeId count = 0;
        struct Iterator
        {
            NodeId id;
            NodeId operator*() const { return id; }
            Iterator &operator++() { ++id; return *this; }
            bool operator!=(const Iterator &o) const { return id != o.id; }
        };
        Iterator begin() const { return {first}; }
        Iterator end() const { return {first + count}; }
        std::size_t size() const { return count; }
    };
    Children children(NodeId id) const;
    // The child of a folder with exactly this name; kNoNode when there is none.
    NodeId child(NodeId folder, std::string_view name) const;
    // The node of a path given as bytes; "." and ".." are not resolved and a trailing "/" is ignored.
    // kNoNode when the path is not inside the scanned tree.
    NodeId lookup(std::string_view path) const;

    // The scan report (the keys the `scan` and `report` answers carry at the top level).
    const Json &report() const { return m_report; }
    ScanScope scope() const;
    std::uint64_t fileSize() const { return m_size; }

private:
    ScanIndex() = default;
    bool verified(const char *body, std::uint64_t size, std::uint64_t checksum) const;
    bool validNodes(std::size_t from, std::size_t to) const;

    void *m_map = nullptr;
    std::uint64_t m_size = 0;
    const IndexNode *m_nodes = nullptr;
    std::size_t m_nodeCount = 0;
    const char *m_names = nullptr;
    std::uint64_t m_namesSize = 0;
    Json m_report;
};

} // namespace sorvik::engine
