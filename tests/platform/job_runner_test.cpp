// The job seam: faults the work throws come back as text, and RunJob carries inputs, result,
// stop and fault between the caller and its runner.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/job_runner.h"

namespace quorvel {
namespace {

// An empty fault means that the work ended well. An exception with an empty text therefore cannot
// pass its text on, or it would look like success, and it gets the general wording instead. The
// thrown 42 is no std::exception and has no text to ask for. A length_error, which containers
// throw when asked to grow past their limit, is told as a lack of memory.
TEST(RunCatchingTest, WhatTheWorkThrowsBecomesTheFaultText) {
    struct Case {
        std::function<void()> thrower;
        std::string fault;
    };
    const std::vector<Case> cases{
        {[] {}, ""},
        {[] { throw std::bad_alloc(); }, "Not enough memory"},
        {[] { throw std::length_error("vector"); }, "Not enough memory"},
        {[] { throw std::runtime_error("Cannot write file"); }, "Cannot write file"},
        {[] { throw std::runtime_error(""); }, "Unexpected fault"},
        {[] { throw 42; }, "Unexpected fault"},
    };
    for (const Case& each : cases) {
        // The case's function takes no arguments, so a lambda gives it the shape of the work. The
        // empty braces are a stop token without a source, which can never ask for a stop.
        const JobEnd end = RunCatching([&](std::stop_token, const ProgressTeller&) { each.thrower(); }, {},
                                       [](std::uint64_t, std::uint64_t) {});
        EXPECT_EQ(end.fault, each.fault);
        EXPECT_FALSE(end.cancelled) << "the runner, not the run, tells a stop";
    }
}

// A runner as a test would make one: it runs the work here with the stop it was given and
// tells what it was asked.
class HereJobs final : public JobRunner {
public:
    explicit HereJobs(bool stopFirst) : m_stopFirst(stopFirst) {}
    // The work is done before Run returns, on the caller's own thread, so a test can read captions
    // and told right after RunJob without waiting or locking.
    JobEnd Run(const JobPlan& plan, const BusyWork& work) override {
        captions.push_back(plan.caption);
        // The stop is asked for before the work starts, so the outcome does not depend on timing.
        std::stop_source stop;
        if (m_stopFirst)
            stop.request_stop();
        JobEnd end = RunCatching(work, stop.get_token(), [this](std::uint64_t done, std::uint64_t total) {
            // Both numbers go into one: 3 done of 6 is kept as 306. This stays readable as long as
            // the total is below 100.
            told.push_back(done * 100 + total);
        });
        // RunCatching leaves this flag false, so the runner, which owns the stop source, has to
        // set it.
        end.cancelled = stop.stop_requested();
        return end;
    }
    std::vector<std::string> captions;
    std::vector<std::uint64_t> told;

private:
    bool m_stopFirst;
};

TEST(RunJobTest, TheWorkGetsItsInputsAndTheCallerItsResult) {
    HereJobs jobs(false);
    std::vector<int> inputs{1, 2, 3};
    const JobResult<int> job =
        RunJob(jobs, JobPlan{"Adding...", true}, inputs,
               [](const std::vector<int>& numbers, std::stop_token, const ProgressTeller& tell) {
                   int sum = 0;
                   for (int n : numbers) {
                       sum += n;
                       tell(static_cast<std::uint64_t>(sum), 6);
                   }
                   return sum;
               });
    ASSERT_TRUE(job.result.has_value());
    EXPECT_EQ(*job.result, 6);
    EXPECT_FALSE(job.cancelled);
    EXPECT_EQ(job.fault, "");
    EXPECT_EQ(jobs.captions, std::vector<std::string>{"Adding..."});
    // The running sums are 1, 3 and 6 of a total of 6, told in that order.
    EXPECT_EQ(jobs.told, (std::vector<std::uint64_t>{106, 306, 606}));
}

// The flag says that a stop was asked for, not that the work gave way to it. The finished result
// is still handed over, and the caller decides by the flag what to do with it.
TEST(RunJobTest, AStopAskedForIsCancelledWhateverTheWorkReturned) {
    HereJobs jobs(true);
    const JobResult<std::string> job =
        RunJob(jobs, JobPlan{"Reading...", true}, std::string("in"),
               [](const std::string& text, std::stop_token, const ProgressTeller&) {
                   return text + " full"; // it never looked at its stop
               });
    EXPECT_TRUE(job.cancelled);
    ASSERT_TRUE(job.result.has_value());
    EXPECT_EQ(*job.result, "in full");
}

TEST(RunJobTest, AFaultLeavesNoResult) {
    HereJobs jobs(false);
    // The return type must be written out: a lambda that only throws would be taken to return
    // void, and the job's result is an int.
    const JobResult<int> job =
        RunJob(jobs, JobPlan{"Saving...", false}, 0,
               [](int, std::stop_token, const ProgressTeller&) -> int { throw std::bad_alloc(); });
    EXPECT_FALSE(job.result.has_value());
    // The text made by RunCatching comes through the runner and RunJob unchanged.
    EXPECT_EQ(job.fault, "Not enough memory");
    EXPECT_FALSE(job.cancelled);
}

} // namespace
} // namespace quorvel
