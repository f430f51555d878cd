#include "threads/prefault.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#ifdef __linux__
#include <sys/mman.h>
#include <sys/resource.h>
#endif

namespace quorvel::threads {
namespace {

TEST(Prefault, MappingKeepsWhatTheMemoryHolds) {
    std::vector<std::uint8_t> bytes(std::size_t{4} << 20);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
    MapForWriting(bytes.data() + 3, bytes.size() - 5); // ends off the page edges
    std::size_t changed = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        changed += bytes[i] != static_cast<std::uint8_t>(i * 7 + 1) ? 1U : 0U;
    EXPECT_EQ(changed, 0U);
}

#ifdef __linux__
// A sanitizer's shadow memory faults on the first write to each page too, whatever the page.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kShadowedWrites = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kShadowedWrites = true;
#else
constexpr bool kShadowedWrites = false;
#endif
#else
constexpr bool kShadowedWrites = false;
#endif

// Fresh pages straight from the system, so that each first write would fault.
class FreshPages : public ::testing::Test {
protected:
    static constexpr std::size_t kBytes = std::size_t{8} << 20;
    void SetUp() override {
        m_data = mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(m_data, MAP_FAILED);
    }
    void TearDown() override {
        if (m_data != MAP_FAILED)
            munmap(m_data, kBytes);
    }
    // The page faults this thread takes writing one byte a page.
    long FaultsWriting() const {
        rusage before{};
        getrusage(RUSAGE_THREAD, &before);
        auto* bytes = static_cast<volatile std::uint8_t*>(m_data);
        for (std::size_t i = 0; i < kBytes; i += 4096)
            bytes[i] = 1;
        rusage after{};
        getrusage(RUSAGE_THREAD, &after);
        return after.ru_minflt - before.ru_minflt;
    }
    static constexpr long kPages = static_cast<long>(kBytes / 4096);
    void* m_data = MAP_FAILED;
};

TEST_F(FreshPages, MappedPagesAreWrittenWithoutFaults) {
    if (kShadowedWrites)
        GTEST_SKIP() << "the sanitizer's shadow pages fault on these writes too";
    if (!MapForWriting(m_data, kBytes))
        GTEST_SKIP() << "this kernel cannot map pages for writing ahead";
    EXPECT_LT(FaultsWriting(), kPages / 8);
}

TEST_F(FreshPages, UnmappedPagesFaultOnFirstWrite) {
    // The other side of the test above: without the helper the count is one a page.
    EXPECT_GE(FaultsWriting(), kPages / 2);
}

TEST_F(FreshPages, TheHelperMapsWhatItIsAskedFor) {
    if (kShadowedWrites)
        GTEST_SKIP() << "the sanitizer's shadow pages fault on these writes too";
    if (!MapForWriting(m_data, 4096))
        GTEST_SKIP() << "this kernel cannot map pages for writing ahead";
    Prefaulter prefaulter;
    prefaulter.Ask(m_data, kBytes);
    prefaulter.Drain();
    EXPECT_LT(FaultsWriting(), kPages / 8);
}
#endif

} // namespace
} // namespace quorvel::threads
