#include "FreeMemory.h"

#include <malloc.h>
#include <mutex>

namespace sorvik {

namespace {

// The C library sets its allocator up on first use and marks it ready before its bins are: a trim racing
// that first one walks empty bins and crashes. That first use is normally a malloc before any thread
// starts, but where another allocator serves malloc (a sanitizer's, a preloaded one) the first trim or
// setting is the first use. Both lock the allocator's arenas anyway, so taking turns costs nothing.
std::mutex &turns()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace

void giveBackFreeMemory()
{
    std::lock_guard lock(turns());
    ::malloc_trim(0);
}

void mapBlocksApartFrom(std::size_t bytes)
{
    std::lock_guard lock(turns());
    ::mallopt(M_MMAP_THRESHOLD, static_cast<int>(bytes));
}

} // namespace sorvik
