// Checks every one of the 2^32 bit patterns of a single: the writer's text must be the former
// text byte for byte. Too slow for the test command (minutes on a few cores); run it by hand
// after a change to the number text:
//   build/tests/single_text_exhaustive [threads]
#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "model/number_text.h"
#include "tests/support/reference_single_text.h"

int main(int argc, char** argv) {
    const unsigned threads = argc > 1 ? static_cast<unsigned>(std::atoi(argv[1]))
                                      : std::max(1U, std::thread::hardware_concurrency());
    constexpr std::uint64_t kPatterns = std::uint64_t{1} << 32;
    constexpr std::uint64_t kSlice = std::uint64_t{1} << 20;
    std::atomic<std::uint64_t> next{0};
    std::atomic<std::uint64_t> differ{0};
    std::atomic<std::uint64_t> checked{0};
    std::mutex print;
    auto work = [&] {
        for (std::uint64_t from = next.fetch_add(kSlice); from < kPatterns; from = next.fetch_add(kSlice)) {
            for (std::uint64_t bits = from; bits < from + kSlice; ++bits) {
                const auto value = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
                if (!std::isfinite(value))
                    continue;
                const std::string text = quorvel::SingleText(value);
                const std::string expected = quorvel::test::ReferenceSingleText(value);
                if (text != expected && differ.fetch_add(1) < 20) {
                    const std::lock_guard lock(print);
                    std::printf("%08llx: %s against %s\n", static_cast<unsigned long long>(bits),
                                text.c_str(), expected.c_str());
                }
            }
            if (checked.fetch_add(kSlice) % (kSlice * 256) == 0) {
                const std::lock_guard lock(print);
                std::fprintf(stderr, "%.0f %%\n", 100.0 * static_cast<double>(checked) / kPatterns);
            }
        }
    };
    std::vector<std::jthread> workers;
    for (unsigned i = 0; i < threads; ++i)
        workers.emplace_back(work);
    workers.clear();
    std::printf("%llu of 2^32 patterns differ\n", static_cast<unsigned long long>(differ.load()));
    return differ == 0 ? 0 : 1;
}
