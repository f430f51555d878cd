// Work that runs off the window's thread while the window stays live: the window repaints and
// answers, and shows the work's progress as it comes.
#pragma once

#include <cstdint>
#include <functional>
#include <stop_token>
#include <utility>

#include "platform/job_runner.h"

namespace quorvel {

// Called on the window's thread, a few times a second and once more at the end, with the
// latest progress the work told; not before it told any.
using ProgressShown = std::function<void(std::uint64_t done, std::uint64_t total)>;

// Runs work on a thread of its own and takes this thread's events until it has ended. stop is
// the work's stop, which the window's Cancel asks for. The job ends cancelled when a stop was
// asked for at any time before it ended, so that a Cancel that came after the work's last look
// at its stop still counts; a fault the work threw comes back as its text.
JobEnd RunWhileTakingEvents(const BusyWork& work, const std::stop_source& stop, const ProgressShown& shown);

// A window's runner for work that nobody can stop once it began: a job in the background runs
// through RunWhileTakingEvents, its progress to shown; a short one runs here.
class EventLoopJobs final : public JobRunner {
public:
    explicit EventLoopJobs(ProgressShown shown) : m_shown(std::move(shown)) {}
    JobEnd Run(const JobPlan& plan, const BusyWork& work) override;

private:
    ProgressShown m_shown;
};

} // namespace quorvel
