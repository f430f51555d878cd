// Fresh memory costs a page fault per page on its first write, taken by whichever thread writes
// it. For the large arrays of a model that thread is the one reader placing the items, so the
// faults are moved to a helper that maps the pages ahead of it.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace quorvel::threads {

// Maps the whole pages of [data, data + bytes) for writing without changing what they hold,
// where the system can (Linux 5.14 and later); elsewhere it does nothing. Memory that is no
// longer mapped is passed over. True when the pages are mapped now.
bool MapForWriting(void* data, std::size_t bytes) noexcept;

// One helper thread that maps the ranges handed to it, oldest first. Ranges below a few pages
// are not worth the hand-off and are left to fault as usual.
class Prefaulter {
public:
    Prefaulter() = default;
    ~Prefaulter();
    Prefaulter(const Prefaulter&) = delete;
    Prefaulter& operator=(const Prefaulter&) = delete;

    // Asks for [data, data + bytes) to be mapped soon; starts the helper on first use. Without
    // a thread to be had, nothing is done: the writes fault as they would have.
    void Ask(void* data, std::size_t bytes);

    // Waits until every range asked for so far is mapped, for tests.
    void Drain();

private:
    void Loop();

    // A plain condition variable and a stop flag of its own, as in ordered_pipeline.h: a
    // stoppable wait would lose its wake-up now and then in the Windows build's runtime.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::pair<void*, std::size_t>> m_ranges;
    bool m_busy = false;
    bool m_failed = false;
    bool m_stopping = false;
    std::thread m_helper; // last: it stops and joins before the queue goes
};

} // namespace quorvel::threads
