/*
 * Two ways lead to the same value: update() and digest() hash a body as it arrives, of() hashes
 * one that is already in memory. They agree only while both cut at kBlock, treat an empty body as
 * one empty block and hash the block hashes in body order.
 */
#include "engine/scan/IndexChecksum.h"

#include <xxhash.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace sorvik::engine {

struct IndexChecksum::State
{
    XXH3_state_t *xxh = XXH3_createState();
};

IndexChecksum::IndexChecksum()
    : m_state(new State)
{
    XXH3_64bits_reset(m_state->xxh);
}

IndexChecksum::~IndexChecksum()
{
    XXH3_freeState(m_state->xxh);
    delete m_state;
}

void IndexChecksum::update(const void *data, std::size_t size)
{
    const char *at = static_cast<const char *>(data);
    while (size > 0) {
        // Never crosses a block's end: with 3 MiB in the block and 2 MiB given, 1 MiB completes it
        // and the other starts the next.
        const std::size_t take = std::min(size, kBlock - m_inBlock);
        XXH3_64bits_update(m_state->xxh, at, take);
        m_inBlock += take;
        at += take;
        size -= take;
        if (m_inBlock == kBlock)
            endBlock();
    }
}

void IndexChecksum::endBlock()
{
    m_blocks.push_back(XXH3_64bits_digest(m_state->xxh));
    XXH3_64bits_reset(m_state->xxh);
    m_inBlock = 0;
}

// Call it last: it closes a partly filled block, so data added later would be cut at other places
// than in of().
std::uint64_t IndexChecksum::digest()
{
    // A body ending exactly on a block boundary gets no extra empty block.
    if (m_inBlock > 0 || m_blocks.empty())
        endBlock();
    return XXH3_64bits(m_blocks.data(), m_blocks.size() * sizeof(std::uint64_t));
}

std::uint64_t IndexChecksum::of(const char *data, std::uint64_t size, unsigned threads,
                                const std::function<void(std::uint64_t, std::uint64_t)> &alongside)
{
    // Rounds up: 9 MiB make 3 blocks, the last of 1 MiB.
    const std::size_t count = std::max<std::size_t>(1, static_cast<std::size_t>((size + kBlock - 1) / kBlock));
    std::vector<std::uint64_t> blocks(count);
    std::atomic<std::size_t> next { 0 };
    const auto work = [&] {
        // The counter gives each block to one thread, which writes only that block's slot, so no
        // lock is needed. With several threads, alongside may run concurrently.
        for (std::size_t b = next++; b < count; b = next++) {
            const std::uint64_t from = std::uint64_t(b) * kBlock;
            const std::uint64_t length = std::min<std::uint64_t>(kBlock, size - from);
            blocks[b] = XXH3_64bits(data + from, static_cast<std::size_t>(length));
            if (alongside)
                alongside(from, from + length);
        }
    };
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread works too: 8 threads and 3 blocks add only 2.
    for (unsigned t = 1; t < std::min<std::size_t>(std::max(1u, threads), count); ++t)
        pool.emplace_back(work);
    work();
    for (auto &t : pool)
        t.join();
    return XXH3_64bits(blocks.data(), blocks.size() * sizeof(std::uint64_t));
}

} // namespace sorvik::engine
