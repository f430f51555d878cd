/*
 * Queues large memory ranges and has one helper thread, started on first need, map them oldest
 * first. Ask adds a range and wakes the helper, Loop takes it and maps it with the lock let go,
 * and Drain waits on the same condition variable until nothing is queued or in hand.
 */
#include "threads/prefault.h"

#include <system_error>

namespace quorvel::threads {

namespace {
// Below this a range faults in fewer pages than the hand-off costs.
constexpr std::size_t kWorthMapping = std::size_t{256} << 10;
} // namespace

Prefaulter::~Prefaulter() {
    if (m_helper.joinable()) {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        m_helper.join();
    }
}

void Prefaulter::Ask(void* data, std::size_t bytes) {
    if (bytes < kWorthMapping || data == nullptr)
        return;
    {
        const std::lock_guard lock(m_mutex);
        if (m_failed)
            return;
        m_ranges.emplace_back(data, bytes);
    }
    if (!m_helper.joinable()) {
        try {
            m_helper = std::thread([this] { Loop(); });
        } catch (const std::system_error&) {
            // With no helper to empty the queue, a range left in it would keep Drain waiting for
            // good; m_failed makes later calls return before they queue anything.
            const std::lock_guard lock(m_mutex);
            m_failed = true;
            m_ranges.clear();
            return;
        }
    }
    m_changed.notify_all();
}

void Prefaulter::Drain() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_ranges.empty() && !m_busy; });
}

void Prefaulter::Loop() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [&] { return m_stopping || !m_ranges.empty(); });
        if (m_stopping)
            break;
        const auto [data, bytes] = m_ranges.front();
        m_ranges.pop_front();
        // Covers the range that has left the queue but is not mapped yet, so Drain does not return
        // in between.
        m_busy = true;
        lock.unlock();
        MapForWriting(data, bytes);
        lock.lock();
        m_busy = false;
        m_changed.notify_all();
    }
    m_ranges.clear();
    m_busy = false;
    m_changed.notify_all();
}

} // namespace quorvel::threads
