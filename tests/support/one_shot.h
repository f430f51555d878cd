// A one-shot signal between two threads: one sets it, the other waits for it. A mutex and a
// condition variable, not std::latch or a condition_variable_any with a stop token: in the
// Windows build's C++ library those wait on atomics whose wake-ups can be lost, and a test
// would hang.
#pragma once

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

    // Until a stop is asked for.
    void WaitForStop(const std::stop_token& stop) {
        const std::stop_callback asked(stop, [this] { Set(); });
        Wait();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_set = false;
};

} // namespace quorvel::test
