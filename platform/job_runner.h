// The seam for work that may take long: windows hand it their work, tests replace it to hold
// the work where they want to act. The work owns its inputs and hands back its result; a stop
// asked for and a fault it threw come back as values, never as an exception through the
// window's event loop.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <type_traits>
#include <utility>

namespace quorvel {

// How far the work has come: called on the work's thread, as often as it likes.
using ProgressTeller = std::function<void(std::uint64_t done, std::uint64_t total)>;

// The work: it ends soon after stop is asked for and tells its progress.
using BusyWork = std::function<void(std::stop_token stop, const ProgressTeller& tell)>;

// What a window says of a job while it runs, and whether it is long enough to run off the
// window's thread with its progress shown; a short job runs where it is asked for.
struct JobPlan {
    std::string caption; // a word or two: "Reading...", "Saving..."
    bool background = false;
};

// How a job ended: whether the user asked it to stop (at any time before it ended, also after
// the work's last look at its stop) and the text of a fault it threw, empty when none.
struct JobEnd {
    bool cancelled = false;
    std::string fault;
};

// The fault texts of work that threw rather than returning a fault of its own.
inline constexpr const char* kJobOutOfMemory = "Not enough memory";
inline constexpr const char* kJobUnexpectedFault = "Unexpected fault";

// Runs work here and now, catching what it throws: memory that ran out is kJobOutOfMemory.
// The stop is not looked at: the runner decides what a stop asked for means.
JobEnd RunCatching(const BusyWork& work, std::stop_token stop, const ProgressTeller& tell);

class JobRunner {
public:
    virtual ~JobRunner() = default;
    // Runs work to its end and says how it ended; returns only once the work has returned.
    virtual JobEnd Run(const JobPlan& plan, const BusyWork& work) = 0;
};

// What a job gave: its result when the work returned one, whether a stop was asked for, and the
// fault it threw. A caller treats cancelled as the user's last word, whatever the result says.
template <typename Result> struct JobResult {
    std::optional<Result> result;
    bool cancelled = false;
    std::string fault;
};

// Runs work(inputs, stop, tell) through runner. The work gets its own copy of the inputs, so it
// shares nothing with the window that the window might change meanwhile; its result is read
// only once the work has ended.
template <typename Inputs, typename Work>
auto RunJob(JobRunner& runner, const JobPlan& plan, Inputs inputs, Work work) {
    using Result = std::invoke_result_t<Work&, const Inputs&, std::stop_token, const ProgressTeller&>;
    JobResult<Result> out;
    const JobEnd end = runner.Run(
        plan, [&out, &work, inputs = std::move(inputs)](std::stop_token stop, const ProgressTeller& tell) {
            out.result.emplace(work(inputs, std::move(stop), tell));
        });
    out.cancelled = end.cancelled;
    out.fault = end.fault;
    if (!out.fault.empty())
        out.result.reset();
    return out;
}

} // namespace quorvel
