// A saved scan as the engine opens it, and the accessors its queries use on whatever open accepts.
// The checksums are sealed over the input first, as a deliberate edit of the file would, so the
// fuzzer reaches the checks of the tree, the names and the report behind them. A header claiming more
// than the input makes a sparse file of that length, sealed over what the input holds.
#include "engine/scan/IndexChecksum.h"
#include "engine/scan/ScanIndex.h"
#include "engine/scan/SpaceBreakdown.h"
#include "fuzz/FuzzFiles.h"

#include <xxhash.h>

#include <cstring>
#include <string>
#include <vector>

using namespace sorvik::engine;

namespace {

// A header may claim more than the input holds, up to this: the file is then made that long, the rest a
// hole, as a sparse file passing for a larger scan would be.
constexpr std::uint64_t kMaxClaim = std::uint64_t(4) << 30;

// The file's length.
std::uint64_t seal(std::string &bytes)
{
    ScanIndex::Header h;
    if (bytes.size() < sizeof h)
        return bytes.size();
    std::memcpy(&h, bytes.data(), sizeof h);
    if (h.totalSize <= bytes.size() || h.totalSize > kMaxClaim)
        h.totalSize = bytes.size();
    h.bodyChecksum = IndexChecksum::of(bytes.data() + sizeof h, bytes.size() - sizeof h, 1);
    h.headerChecksum = 0;
    h.headerChecksum = XXH3_64bits(&h, sizeof h);
    std::memcpy(bytes.data(), &h, sizeof h);
    return h.totalSize;
}

void walk(const ScanIndex &index)
{
    std::uint64_t sum = 0;
    ScanIndex::Names names(index, 0);
    for (NodeId id = 0; id < index.size(); ++id) {
        sum += names.next().size() + index.allocatedBytes(id) + index.logicalBytes(id) + index.files(id) +
            index.inode(id) + index.device(id) + static_cast<std::uint64_t>(index.modifiedMs(id)) +
            static_cast<std::uint64_t>(index.openedMs(id)) + static_cast<unsigned>(index.kind(id)) +
            static_cast<unsigned>(index.state(id)) + index.isRepeatedLink(id) + index.isMountPoint(id);
        const std::string path = index.path(id);
        if (index.lookup(path) == ScanIndex::kNoNode)
            sum += 1;
        for (const NodeId child : index.children(id))
            sum += index.parent(child);
    }
    // The used-space breakdown walks the whole tree down from the root.
    const SpaceBreakdown breakdown = SpaceBreakdown::compute(index, { "/home/me", "/root" });
    sum += breakdown.totalAllocatedBytes;
    (void)index.report().dump();
    (void)index.scope();
    if (sum == 42)
        std::memset(&sum, 0, sizeof sum); // keeps the reads from being dropped
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::string bytes(reinterpret_cast<const char *>(data), size);
    const std::uint64_t length = seal(bytes);
    const auto file = sorvik::fuzz::scratchFolder() / "scans" / "drive.idx";
    sorvik::fuzz::writeFile(file, reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size());
    if (length > bytes.size())
        std::filesystem::resize_file(file, length);
    (void)ScanIndex::peekRoot(file);
    if (const auto index = ScanIndex::open(file))
        walk(*index);
    return 0;
}
