// An ordered, bounded, fault-carrying pipeline: producer and consumer with a bounded pool of
// worker threads between them and an in-order hand-off at the end.
//
// The producer pushes jobs in order; the workers each take the oldest job nobody has taken and
// run the work on it; the consumer pops the jobs in the order they were pushed, each once its
// work is done, however the workers raced. At most `most` jobs are in flight (pushed and not
// yet popped): a producer that runs ahead waits for the consumer, so memory stays bounded. A
// fault the work throws is carried to the consumer, thrown by the pop of that job, at its
// place in the order: the jobs before it arrive whole. A consumer that wants no more refuses:
// the producer's next push says so, and the jobs still waiting are not worked on.
//
// With no worker threads (none asked for, or none to be had) a push runs the work itself,
// on the producer's thread, so that callers need no second path.
//
// The waits are on plain std::condition_variables under one std::mutex, with nothing else:
// one for the workers (a job to work on), one for the consumer (the oldest job worked) and
// one for the producer (room), each woken only by what it waits for, so that a step wakes
// one thread rather than all of them. The
// waits of C++20 (atomic wait, semaphores, latches, and the stop callback that a stoppable
// condition_variable_any wait registers, whose removal waits on a semaphore) rest, in
// libstdc++ 12 built for Windows, on a shared pool that loses wake-ups: a waiter reads the
// pool's counter before it takes the pool's mutex, and a notifier bumps the counter and
// notifies without taking it, so a wake-up that falls between the two is never seen and the
// waiter sleeps for good. A consumer's stop is therefore looked for by the consumer itself,
// every few milliseconds while it waits, rather than handed to it by a callback.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <utility>
#include <vector>

#include "threads/thread_count.h"

namespace quorvel::threads {

template <class Job> class OrderedPipeline {
public:
    using Work = std::function<void(Job&)>;

    // work(job) runs on up to `workers` threads.
    OrderedPipeline(std::size_t workers, Work work) : m_work(std::move(work)) {
        StartHelpers(m_workers, workers, [this](std::size_t) { WorkerLoop(); });
    }
    ~OrderedPipeline() {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_jobReady.notify_all();
        m_frontReady.notify_all();
        m_room.notify_all();
        m_workers.clear();
    }
    OrderedPipeline(const OrderedPipeline&) = delete;
    OrderedPipeline& operator=(const OrderedPipeline&) = delete;

    std::size_t Workers() const noexcept { return m_workers.size(); }

    // Producer: hands job on, after waiting while `most` jobs are in flight. False, and the
    // job dropped, once the consumer has refused.
    bool Push(Job job, std::size_t most) {
        std::unique_lock lock(m_mutex);
        m_room.wait(lock, [&] { return m_refused || m_slots.size() < most; });
        if (m_refused)
            return false;
        m_slots.emplace_back(std::move(job));
        ++m_pushed;
        if (m_workers.empty()) {
            // No worker: the work is done here, so the slot is ready as soon as it is in.
            WorkOnNext(lock);
            lock.unlock();
            m_frontReady.notify_one();
            return true;
        }
        lock.unlock();
        m_jobReady.notify_one();
        return true;
    }

    // Producer: no more jobs will come.
    void Close() {
        {
            const std::lock_guard lock(m_mutex);
            m_closed = true;
        }
        m_frontReady.notify_all();
    }

    // Consumer: the next job in order once it is worked, waiting for it; nothing once the
    // producer has closed and every job has been popped, or when stop is requested (a job
    // worked already is still handed over). The fault of the job's work is thrown here instead.
    std::optional<Job> Pop(const std::stop_token& stop = {}) { return PopOnceDone(stop, false); }

    // Consumer: as Pop, but while the next job in order is still being worked on, the
    // consumer works on the oldest job that no worker has taken yet, so that it is one of
    // the threads that work rather than one that waits. With few workers this is most of
    // the gain: a consumer with one worker beside it would otherwise wait half the time.
    std::optional<Job> PopHelping(const std::stop_token& stop = {}) { return PopOnceDone(stop, true); }

    // Consumer: the next job in order when it is worked already; else nothing.
    std::optional<Job> TryPop() {
        std::unique_lock lock(m_mutex);
        if (!FrontDone())
            return std::nullopt;
        return TakeFront(lock);
    }

    // Consumer: wants no more. Jobs not yet worked on are left alone.
    void Refuse() {
        {
            const std::lock_guard lock(m_mutex);
            m_refused = true;
        }
        m_room.notify_all();
    }

    std::size_t InFlight() {
        const std::lock_guard lock(m_mutex);
        return m_slots.size();
    }

private:
    // How long a stoppable Pop waits before it looks at its stop again: short next to what a
    // user notices, long next to a wake-up.
    static constexpr std::chrono::milliseconds kStopLook{10};

    struct Slot {
        explicit Slot(Job&& made) : job(std::move(made)) {}
        Job job;
        std::exception_ptr fault;
        bool done = false;
    };

    bool FrontDone() const noexcept { return !m_slots.empty() && m_slots.front().done; }

    std::optional<Job> PopOnceDone(const std::stop_token& stop, bool help) {
        std::unique_lock lock(m_mutex);
        for (;;) {
            if (FrontDone())
                return TakeFront(lock);
            if (m_slots.empty() && m_closed)
                return std::nullopt;
            if (stop.stop_requested())
                return std::nullopt;
            if (help && !m_refused && m_nextToWork < m_pushed) {
                WorkOnNext(lock);
                continue;
            }
            if (stop.stop_possible())
                m_frontReady.wait_for(lock, kStopLook);
            else
                m_frontReady.wait(lock);
        }
    }

    // Takes the oldest job nobody has taken and works on it, unless the consumer has refused,
    // with the lock let go meanwhile: its number.
    std::uint64_t WorkOnNext(std::unique_lock<std::mutex>& lock) {
        // A slot's place in the deque is its number less the ones popped; the deque keeps it
        // where it is while others come and go at the ends.
        const std::uint64_t number = m_nextToWork++;
        Slot& slot = m_slots[static_cast<std::size_t>(number - m_popped)];
        if (!m_refused) {
            lock.unlock();
            Run(slot);
            lock.lock();
        }
        slot.done = true;
        return number;
    }

    std::optional<Job> TakeFront(std::unique_lock<std::mutex>& lock) {
        Slot slot = std::move(m_slots.front());
        m_slots.pop_front();
        ++m_popped;
        lock.unlock();
        m_room.notify_one();
        if (slot.fault)
            std::rethrow_exception(slot.fault);
        return std::move(slot.job);
    }

    void Run(Slot& slot) {
        try {
            m_work(slot.job);
        } catch (...) {
            slot.fault = std::current_exception();
        }
    }

    void WorkerLoop() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_jobReady.wait(lock, [this] { return m_stopping || m_nextToWork < m_pushed; });
            if (m_stopping)
                return;
            const std::uint64_t number = WorkOnNext(lock);
            // The consumer waits for the oldest job alone; a later one is found done when
            // the ones before it have been popped.
            if (number == m_popped) {
                lock.unlock();
                m_frontReady.notify_one();
                lock.lock();
            }
        }
    }

    Work m_work;
    std::mutex m_mutex;
    std::condition_variable m_jobReady;
    std::condition_variable m_frontReady;
    std::condition_variable m_room;
    std::deque<Slot> m_slots; // in flight, oldest first
    std::uint64_t m_pushed = 0;
    std::uint64_t m_popped = 0;
    std::uint64_t m_nextToWork = 0; // the number of the next job to give a worker
    bool m_closed = false;
    bool m_refused = false;
    bool m_stopping = false;
    std::vector<std::jthread> m_workers; // last, so that they stop before the rest goes
};

} // namespace quorvel::threads
