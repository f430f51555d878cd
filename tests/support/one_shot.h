// A one-shot signal between two threads: one sets it, the other waits for it. A mutex and a
// condition variable, not std::latch or a condition_variable_any with a stop token: in the
// Windows build's C++ library those wait on atomics whose wake-ups can be lost, and a test
// would hang. For the same reason a stop is looked for, not called back: a stop_callback's
// removal, while its callback runs, waits on one of those atomics.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>

namespace quorvel::test {

class OneShot {
public:
    void Set() {
        {
            const std::lock_guard lock(m_mutex);
            m_set = true;
        }
        m_changed.notify_all();
    }

    void Wait() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_set; });
    }

    // Until a stop is asked for, or the signal is set.
    void WaitForStop(const std::stop_token& stop) {
        std::unique_lock lock(m_mutex);
        while (!m_set && !stop.stop_requested())
            m_changed.wait_for(lock, std::chrono::milliseconds(5));
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_set = false;
};

} // namespace quorvel::test
