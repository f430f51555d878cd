#ifndef _WIN32

#include <cstdint>

#include "threads/prefault.h"

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace quorvel::threads {

bool MapForWriting(void* data, std::size_t bytes) noexcept {
#ifdef __linux__
#ifndef MADV_POPULATE_WRITE
    constexpr int MADV_POPULATE_WRITE = 23; // older headers than the kernels that have it
#endif
    const long page = sysconf(_SC_PAGESIZE);
    if (page <= 0)
        return false;
    const auto size = static_cast<std::uintptr_t>(page);
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    // Whole pages only: the partial ones at either end are shared with other allocations.
    const std::uintptr_t first = (begin + size - 1) / size * size;
    const std::uintptr_t last = (begin + bytes) / size * size;
    if (last <= first)
        return false;
    // A kernel without it says EINVAL, memory already gone says ENOMEM: either way the writes
    // fault as they would have.
    return madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE) == 0;
#else
    (void)data;
    (void)bytes;
    return false;
#endif
}

} // namespace quorvel::threads

#endif
