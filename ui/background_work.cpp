/*
 * Runs work on a second thread while a nested event loop keeps the window answering. The worker
 * reports through the atomics in progress, which a timer on the window's thread copies to the bar,
 * and Cancel reaches it through the stop source. Its last act is to queue the loop's quit; the
 * thread is then joined and its exception, if any, is thrown again here.
 */
#include "ui/background_work.h"

#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <exception>
#include <thread>

namespace quorvel {

void RunOffWindowThread(const BusyWork& work, QLabel& caption, QProgressBar& bar, QPushButton& cancel) {
    constexpr int kSteps = 1000;
    std::stop_source stop;
    BusyProgress progress;
    QEventLoop loop;
    std::exception_ptr fault;

    bar.setRange(0, kSteps);
    bar.setValue(0);
    QTimer shown;
    QObject::connect(&shown, &QTimer::timeout, &bar, [&] {
        const std::uint64_t total = progress.total;
        // The total is 0 until the work tells it. After that, 30 of 120 sets the bar to 250 of
        // 1000.
        if (total != 0)
            bar.setValue(static_cast<int>(std::min<std::uint64_t>(progress.done, total) * kSteps / total));
    });
    shown.start(50);
    const QMetaObject::Connection stopOnCancel =
        QObject::connect(&cancel, &QPushButton::clicked, &cancel, [&] {
            stop.request_stop();
            cancel.setEnabled(false);
            caption.setText(QStringLiteral("Cancelling..."));
        });

    std::thread worker([&] {
        try {
            work(stop.get_token(), progress);
        } catch (...) {
            fault = std::current_exception();
        }
        // Queued: it quits the loop once the loop takes events, even if it has not started yet.
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    loop.exec();
    // Joined before fault is read and before the locals that the worker refers to go away.
    worker.join();
    // The button outlives this call, and a later click would otherwise reach locals that are gone.
    QObject::disconnect(stopOnCancel);
    if (fault)
        std::rethrow_exception(fault);
}

} // namespace quorvel
