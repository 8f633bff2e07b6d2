#pragma once
// Hands the allocator's free memory back to the system, for threads that have just freed a lot of it.

namespace sorvik {

#include <cstddef>

// Both are safe to call from any number of threads at once.
void giveBackFreeMemory();
// Blocks of at least `bytes` get mappings of their own, returned to the system as soon as they are freed.
void mapBlocksApartFrom(std::size_t bytes);

} // namespace sorvik
