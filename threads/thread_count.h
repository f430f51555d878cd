// How many threads a piece of work gets, and starting them. One policy for every part of the
// program that splits work over threads: at most eight; no more than the CPUs this process may
// run on (its affinity and any CPU quota of its control group, not the machine's count); never
// more than the work has blocks; and when no thread can be had, the work is done on the
// calling thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace quorvel::threads {

// Beyond this, more threads share the memory bandwidth that the work already uses up.
inline constexpr unsigned kMostThreads = 8;

// The CPUs this process may run on: the fewer of its affinity mask and its control group's
// CPU quota, at least 1. Told by the system once and kept.
unsigned UsableCpus() noexcept;
// The same, asked of the system now (the affinity is the calling thread's).
unsigned CountUsableCpus() noexcept;

// The threads for work of `blocks` independent blocks on `cpus` CPUs, the calling thread
// among them: the fewest of the three limits, at least 1.
unsigned ThreadsFor(std::uint64_t blocks, unsigned cpus) noexcept;
inline unsigned ThreadsFor(std::uint64_t blocks) noexcept {
    return ThreadsFor(blocks, UsableCpus());
}

// The CPUs a quota allows: a cgroup v2 cpu.max text ("max 100000" for none, "150000 100000"
// for one and a half CPUs, rounded up), or nothing when it sets none or cannot be read.
std::optional<unsigned> CpusFromCpuMax(std::string_view cpuMax);
// The same from cgroup v1's cpu.cfs_quota_us and cpu.cfs_period_us texts (-1: none).
std::optional<unsigned> CpusFromCfsQuota(std::string_view quota, std::string_view period);
// The process's cgroup v2 path ("0::/a/b" gives "/a/b") from the text of /proc/self/cgroup.
std::optional<std::string> UnifiedCgroup(std::string_view procSelfCgroup);
// The path of the cgroup v1 hierarchy that holds the "cpu" controller, from the same text.
std::optional<std::string> CpuControllerCgroup(std::string_view procSelfCgroup);

// Starts up to `count` threads, each running work(index) for index 1 to count, and returns
// how many started: the system may have no more threads to give, and the indexes not
// started are then the caller's to run (see RunShares).
// Each thread runs a copy of work.
template <class Work>
std::size_t StartHelpers(std::vector<std::jthread>& helpers, std::size_t count, const Work& work) {
    std::size_t started = 0;
    try {
        for (; started < count; ++started)
            helpers.emplace_back([work, index = started + 1] { work(index); });
    } catch (const std::system_error&) {
        // No thread to be had: fewer helpers, or none.
    }
    return started;
}

// Runs share(0) to share(shares - 1), each on a thread of its own where one can be had, share 0
// and any that found no thread on the calling thread; returns when all have ended. share must
// not throw: a fault is carried back by the caller's own means.
template <class Share> void RunShares(std::size_t shares, Share share) {
    if (shares == 0)
        return;
    std::vector<std::jthread> helpers;
    helpers.reserve(shares - 1);
    const std::size_t started = StartHelpers(helpers, shares - 1, [&share](std::size_t index) { share(index); });
    share(std::size_t{0});
    for (std::size_t index = started + 1; index < shares; ++index)
        share(index);
    helpers.clear(); // joined here, before what the shares write is used
}

} // namespace quorvel::threads
