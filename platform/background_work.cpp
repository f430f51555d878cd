#include "platform/background_work.h"

#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <atomic>
#include <thread>

namespace quorvel {

JobEnd RunWhileTakingEvents(const BusyWork& work, const std::stop_source& stop, const ProgressShown& shown) {
    // The work writes its progress, the window's timer reads it: two words, each whole.
    std::atomic<std::uint64_t> done{0};
    std::atomic<std::uint64_t> total{0};
    std::atomic<bool> told{false};
    const auto show = [&] {
        if (shown && told)
            shown(done.load(), total.load());
    };
    QEventLoop loop;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &loop, show);
    timer.start(50);

    JobEnd end;
    std::thread worker([&] {
        end = RunCatching(work, stop.get_token(), [&](std::uint64_t doneNow, std::uint64_t totalNow) {
            total = totalNow;
            done = doneNow;
            told = true;
        });
        // Queued: it quits the loop once the loop takes events, even if it has not started yet.
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    timer.stop();
    show();
    // After the join: a stop asked for while the work was ending is the user's last word.
    end.cancelled = stop.stop_requested();
    return end;
}

JobEnd EventLoopJobs::Run(const JobPlan& plan, const BusyWork& work) {
    if (!plan.background)
        return RunCatching(work, {}, [](std::uint64_t, std::uint64_t) {});
    return RunWhileTakingEvents(work, std::stop_source{}, m_shown);
}

} // namespace quorvel
