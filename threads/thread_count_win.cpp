#ifdef _WIN32

#include <bit>
#include <optional>
#include <thread>

#include <windows.h>

#include "threads/thread_count.h"

namespace quorvel::threads {

unsigned AffinityCpus() noexcept {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0)
        return static_cast<unsigned>(std::popcount(static_cast<std::uintptr_t>(process)));
    return std::thread::hardware_concurrency();
}

std::optional<unsigned> QuotaCpus() noexcept {
    return std::nullopt; // a job object's CPU rate is not looked at: the affinity decides
}

} // namespace quorvel::threads

#endif
