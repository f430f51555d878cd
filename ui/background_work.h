// Work that runs off the window's thread while the window stays live: reads and saves of large
// models, with their progress and a Cancel button in the main window's status bar.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <stop_token>

class QLabel;
class QProgressBar;
class QPushButton;

namespace quorvel {

// How far the work has come, written by the work, shown by the window.
struct BusyProgress {
    std::atomic<std::uint64_t> done{0};
    std::atomic<std::uint64_t> total{0};

    // A callback for the core's progress, "done of total", that keeps it here.
    auto Teller() {
        return [this](std::uint64_t doneNow, std::uint64_t totalNow) {
            total = totalNow;
            done = doneNow;
        };
    }
};

// The work: it stops soon after stop is asked for and tells its progress.
using BusyWork = std::function<void(std::stop_token stop, BusyProgress& progress)>;

// Files from this size and saves of this many lines go to the background; smaller ones take
// less time than a thread and a status bar would cost.
inline constexpr std::uint64_t kBusyFromBytes = std::uint64_t{4} << 20;
inline constexpr std::uint64_t kBusyFromLines = 40000;

// Runs work on a thread of its own and takes the window's events until it has ended: the
// window repaints and answers, bar shows the progress, cancel asks the work to stop and
// caption says so. A fault the work throws is thrown here.
void RunOffWindowThread(const BusyWork& work, QLabel& caption, QProgressBar& bar, QPushButton& cancel);

} // namespace quorvel
