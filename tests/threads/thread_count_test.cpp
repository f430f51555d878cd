/*
 * Checks how many threads a piece of work gets and how work is spread over them. The table tests
 * hand block counts and cgroup texts straight to the functions that read them, so their results do
 * not hang on the machine; two others ask the running system for its CPUs. The last two start real
 * work and count the runs of each index in atomics, which are read only once that work has ended.
 */
#include "threads/thread_count.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif

namespace quorvel::threads {
namespace {

TEST(ThreadCount, ThreadsForTakesTheFewestOfEightTheCpusAndTheBlocks) {
    // The last row's block count has 32 zero low bits: cut down to 32 bits it would read as no
    // blocks and give 1 thread, not 8.
    const struct {
        std::uint64_t blocks;
        unsigned cpus;
        unsigned threads;
    } cases[] = {
        {0, 4, 1},    // no work still runs, here
        {1, 15, 1},   // one block: no helper
        {3, 15, 3},   // never more than the blocks
        {100, 4, 4},  // never more than the CPUs
        {100, 15, 8}, // never more than eight
        {100, 0, 1},  // a CPU count that could not be told
        {std::uint64_t{1} << 40, 8, 8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ThreadsFor(c.blocks, c.cpus), c.threads) << c.blocks << " blocks on " << c.cpus << " CPUs";
}

// The text is a quota and a period, and the count is their quotient rounded up: 150000 / 100000 is
// 1.5, so 2 CPUs. No limit, a zero on either side, a missing period and stray letters all give an
// empty optional rather than a count.
TEST(ThreadCount, ACgroupTwoCpuMaxGivesItsQuotaRoundedUp) {
    const struct {
        const char* text;
        std::optional<unsigned> cpus;
    } cases[] = {
        {"max 100000\n", std::nullopt},
        {"100000 100000\n", 1U},
        {"50000 100000\n", 1U}, // half a CPU still runs one thread
        {"150000 100000\n", 2U},
        {"800000 100000", 8U},
        {"2400000 100000\n", 24U},
        {"0 100000\n", std::nullopt},
        {"100000 0\n", std::nullopt},
        {"", std::nullopt},
        {"max", std::nullopt},
        {"12x 100000", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CpusFromCpuMax(c.text), c.cpus) << '"' << c.text << '"';
}

// Here quota and period come as two texts, and -1 stands for no limit. One unit over three whole
// periods, 300001 / 100000, already counts as a fourth CPU.
TEST(ThreadCount, ACgroupOneCfsQuotaGivesItsQuotaRoundedUp) {
    const struct {
        const char* quota;
        const char* period;
        std::optional<unsigned> cpus;
    } cases[] = {
        {"-1\n", "100000\n", std::nullopt},
        {"200000\n", "100000\n", 2U},
        {"25000\n", "50000\n", 1U},
        {"300001\n", "100000\n", 4U},
        {"", "100000", std::nullopt},
        {"100000", "", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CpusFromCfsQuota(c.quota, c.period), c.cpus) << c.quota << " / " << c.period;
}

TEST(ThreadCount, TheProcessCgroupIsFoundInProcSelfCgroup) {
    // Each line reads id:controllers:path. The unified path comes from the line with an empty
    // controller list, the other from a line that lists cpu as a whole name, wherever it stands in
    // the list.
    const struct {
        const char* text;
        std::optional<std::string> unified;
        std::optional<std::string> cpu;
    } cases[] = {
        {"0::/user.slice/user-0.slice/session-3.scope\n", "/user.slice/user-0.slice/session-3.scope", std::nullopt},
        {"0::/\n", "/", std::nullopt},
        {"12:memory:/docker/abc\n11:cpu,cpuacct:/docker/abc\n4:cpuset:/docker/abc\n", std::nullopt, "/docker/abc"},
        {"3:cpuacct,cpu:/k8s/pod1\n0::/\n", "/", "/k8s/pod1"},
        {"5:cpuset:/only-cpuset\n", std::nullopt, std::nullopt}, // cpuset is not the cpu controller
        {"", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UnifiedCgroup(c.text), c.unified) << c.text;
        EXPECT_EQ(CpuControllerCgroup(c.text), c.cpu) << c.text;
    }
}

TEST(ThreadCount, TheUsableCpusAreAtLeastOneAndNoMoreThanTheMachineHas) {
    const unsigned cpus = UsableCpus();
    EXPECT_GE(cpus, 1U);
    // hardware_concurrency may return 0 when it cannot tell, and a count of at least 1 would then
    // fail the upper bound.
    if (std::thread::hardware_concurrency() != 0) {
        EXPECT_LE(cpus, std::thread::hardware_concurrency());
    }
}

#ifdef __linux__
TEST(ThreadCount, AThreadPinnedToOneCpuCountsOneCpu) {
    unsigned counted = 0;
    bool pinned = false;
    // Affinity belongs to a thread, so the pinning is done on one that ends here and the test's
    // own thread keeps its CPUs. The count must be taken on that same thread.
    std::thread([&] {
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(0, sizeof set, &set) != 0)
            return;
        std::size_t first = 0;
        // CPU 0 may be outside the allowed set, so the first allowed one is looked for.
        while (first < CPU_SETSIZE && !CPU_ISSET(first, &set))
            ++first;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        pinned = sched_setaffinity(0, sizeof one, &one) == 0;
        counted = CountUsableCpus();
    }).join();
    ASSERT_TRUE(pinned);
    EXPECT_EQ(counted, 1U);
}
#endif

TEST(ThreadCount, RunSharesRunsEveryShareOnceAndReturnsWhenAllHaveEnded) {
    for (const std::size_t shares : {0U, 1U, 5U, 40U}) {
        std::vector<std::atomic<int>> runs(shares);
        // With 0 shares the vector is empty and the work must not be called at all. The counts are
        // read straight after the call, which is right only if it waits for every share.
        RunShares(shares, [&](std::size_t share) { runs[share].fetch_add(1); });
        for (std::size_t i = 0; i < shares; ++i)
            EXPECT_EQ(runs[i].load(), 1) << "share " << i << " of " << shares;
    }
}

TEST(ThreadCount, StartHelpersGivesEachHelperItsOwnIndexFromOne) {
    std::vector<std::atomic<int>> runs(6);
    {
        // Leaving this scope joins the helpers, so every run is counted before the vector is read.
        std::vector<std::jthread> helpers;
        const std::size_t started =
            StartHelpers(helpers, 5, [&runs](std::size_t index) { runs[index].fetch_add(1); });
        EXPECT_EQ(started, 5U);
    }
    std::vector<int> seen;
    for (const auto& run : runs)
        seen.push_back(run.load());
    // Five helpers take slots 1 to 5; slot 0 must stay untouched.
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 1, 1, 1, 1}));
}

} // namespace
} // namespace quorvel::threads
