#pragma once
// The checksum over a saved scan's body (nodes, names and report): XXH3-64 over the XXH3-64 of each
// 4 MiB block. The writer feeds the body as it writes it; a reader checks the blocks on several
// threads, so verifying a large index at every open stays cheap.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace sorvik::engine {

class IndexChecksum
{
public:
    static constexpr std::size_t kBlock = std::size_t(4) << 20;

    IndexChecksum();
    ~IndexChecksum();
    IndexChecksum(const IndexChecksum &) = delete;
    IndexChecksum &operator=(const IndexChecksum &) = delete;

    void update(const void *data, std::size_t size);
    std::uint64_t digest();

    // The checksum of a whole body in memory, blocks hashed on up to `threads` threads. alongside, when
    // given, is called with each block's byte range right after the block is hashed, on the same thread,
    // so that other checks of the block read it while it is still in the cache.
    static std::uint64_t of(const char *data, std::uint64_t size, unsigned threads,
                            const std::function<void(std::uint64_t from, std::uint64_t to)> &alongside = {});

private:
    void endBlock();

    struct State;
    State *m_state;
    std::size_t m_inBlock = 0;
    std::vector<std::uint64_t> m_blocks;
};

} // namespace sorvik::engine
