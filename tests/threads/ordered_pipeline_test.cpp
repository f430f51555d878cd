#include "threads/ordered_pipeline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <stop_token>
#include <thread>
#include <vector>

namespace quorvel::threads {
namespace {

struct Job {
    int number = 0;
    int worked = -1; // number * 10 once the work has run
};

void Times10(Job& job) {
    job.worked = job.number * 10;
}

TEST(OrderedPipeline, JobsComeOutInTheOrderTheyWentInOnAnyNumberOfWorkers) {
    for (const std::size_t workers : {0U, 1U, 4U}) {
        OrderedPipeline<Job> pipeline(workers, Times10);
        std::vector<int> out;
        std::jthread producer([&] {
            for (int i = 0; i < 500; ++i)
                ASSERT_TRUE(pipeline.Push(Job{i}, 8));
            pipeline.Close();
        });
        while (std::optional<Job> job = pipeline.Pop()) {
            EXPECT_EQ(job->worked, job->number * 10);
            out.push_back(job->number);
        }
        producer.join();
        std::vector<int> expected(500);
        for (int i = 0; i < 500; ++i)
            expected[static_cast<std::size_t>(i)] = i;
        EXPECT_EQ(out, expected) << workers << " workers";
    }
}

// The waits here are futures, which stand on a mutex and a condition variable everywhere; the
// atomic waits of C++20 lose wake-ups in the Windows build's runtime (see ordered_pipeline.h).
TEST(OrderedPipeline, ALaterJobDoneFirstWaitsForTheOneBeforeIt) {
    std::promise<void> releaseFirst;
    std::shared_future<void> released = releaseFirst.get_future().share();
    std::promise<void> laterDone[2];
    OrderedPipeline<Job> pipeline(3, [&](Job& job) {
        if (job.number == 0)
            released.wait(); // held until the test has seen the later ones done
        Times10(job);
        if (job.number != 0)
            laterDone[job.number - 1].set_value();
    });
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(pipeline.Push(Job{i}, 8));
    for (std::promise<void>& done : laterDone)
        done.get_future().wait();
    EXPECT_FALSE(pipeline.TryPop().has_value()); // jobs 1 and 2 are done, job 0 is not
    releaseFirst.set_value();
    pipeline.Close();
    std::vector<int> out;
    while (std::optional<Job> job = pipeline.Pop())
        out.push_back(job->number);
    EXPECT_EQ(out, (std::vector<int>{0, 1, 2}));
}

// The one worker is held in job 0 until job 1 is worked, which only the consumer can do then.
TEST(OrderedPipeline, AConsumerThatHelpsWorksAJobNoWorkerHasTakenAndKeepsTheOrder) {
    std::promise<void> firstStarted;
    std::promise<void> releaseFirst;
    std::shared_future<void> released = releaseFirst.get_future().share();
    std::thread::id secondWorkedOn;
    OrderedPipeline<Job> pipeline(1, [&](Job& job) {
        if (job.number == 0) {
            firstStarted.set_value();
            released.wait();
        } else {
            secondWorkedOn = std::this_thread::get_id();
            releaseFirst.set_value();
        }
        Times10(job);
    });
    ASSERT_TRUE(pipeline.Push(Job{0}, 8));
    firstStarted.get_future().wait();
    ASSERT_TRUE(pipeline.Push(Job{1}, 8));
    pipeline.Close();
    std::vector<int> out;
    while (std::optional<Job> job = pipeline.PopHelping()) {
        EXPECT_EQ(job->worked, job->number * 10);
        out.push_back(job->number);
    }
    EXPECT_EQ(out, (std::vector<int>{0, 1}));
    EXPECT_EQ(secondWorkedOn, std::this_thread::get_id());
}

TEST(OrderedPipeline, AProducerRunsNoFurtherAheadThanTheBound) {
    constexpr std::size_t kMost = 3;
    OrderedPipeline<Job> pipeline(2, Times10);
    std::atomic<std::size_t> pushed{0};
    std::jthread producer([&] {
        for (int i = 0; i < 200; ++i) {
            if (!pipeline.Push(Job{i}, kMost))
                return;
            pushed.fetch_add(1);
        }
        pipeline.Close();
    });
    std::size_t popped = 0;
    while (std::optional<Job> job = pipeline.Pop()) {
        ++popped;
        // Each push waits while kMost jobs are in flight, so at most kMost lie beyond those
        // popped, this one among them.
        EXPECT_LE(pushed.load(), popped + kMost) << "at job " << job->number;
        EXPECT_LE(pipeline.InFlight(), kMost);
    }
    EXPECT_EQ(popped, 200U);
}

TEST(OrderedPipeline, AFaultOfTheWorkIsThrownAtItsPlaceInTheOrder) {
    for (const std::size_t workers : {0U, 4U}) {
        OrderedPipeline<Job> pipeline(workers, [](Job& job) {
            if (job.number == 2)
                throw std::runtime_error("no room for job 2");
            Times10(job);
        });
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(pipeline.Push(Job{i}, 8));
        pipeline.Close();
        EXPECT_EQ(pipeline.Pop()->worked, 0);
        EXPECT_EQ(pipeline.Pop()->worked, 10);
        try {
            pipeline.Pop();
            ADD_FAILURE() << "job 2 came out whole on " << workers << " workers";
        } catch (const std::runtime_error& fault) {
            EXPECT_STREQ(fault.what(), "no room for job 2");
        }
        EXPECT_EQ(pipeline.Pop()->worked, 30); // the jobs after it are still there
    }
}

TEST(OrderedPipeline, OnceTheConsumerRefusesNoJobWaitingIsWorkedAndNoPushIsTaken) {
    std::promise<void> releaseFirst;
    std::shared_future<void> released = releaseFirst.get_future().share();
    std::promise<void> firstStarted;
    std::atomic<int> worked{0};
    OrderedPipeline<Job> pipeline(1, [&](Job& job) {
        if (job.number == 0) {
            firstStarted.set_value();
            released.wait();
        }
        worked.fetch_add(1);
    });
    ASSERT_TRUE(pipeline.Push(Job{0}, 8));
    firstStarted.get_future().wait(); // the one worker is busy with job 0
    for (int i = 1; i < 5; ++i)
        ASSERT_TRUE(pipeline.Push(Job{i}, 8));
    pipeline.Refuse();
    EXPECT_FALSE(pipeline.Push(Job{5}, 8));
    releaseFirst.set_value();
    pipeline.Close();
    while (pipeline.Pop()) {
    }
    EXPECT_EQ(worked.load(), 1);
}

TEST(OrderedPipeline, APopWaitingForAJobEndsWhenItsStopIsRequested) {
    OrderedPipeline<Job> pipeline(1, Times10);
    std::stop_source stop;
    stop.request_stop();
    EXPECT_FALSE(pipeline.Pop(stop.get_token()).has_value()); // nothing pushed, not closed
}

// The stop comes from another thread, before the Pop or while it waits; either way the Pop
// ends empty, though nothing was pushed and nothing closed.
TEST(OrderedPipeline, AStopFromAnotherThreadEndsAPopThatWaits) {
    for (int round = 0; round < 20; ++round) {
        OrderedPipeline<Job> pipeline(1, Times10);
        std::stop_source stop;
        std::jthread requester([&] { stop.request_stop(); });
        EXPECT_FALSE(pipeline.Pop(stop.get_token()).has_value()) << "round " << round;
    }
}

// A job worked already is handed over even when the stop has been requested.
TEST(OrderedPipeline, AStopLeavesAJobWorkedAlreadyToBePopped) {
    OrderedPipeline<Job> pipeline(0, Times10);
    ASSERT_TRUE(pipeline.Push(Job{4}, 8));
    std::stop_source stop;
    stop.request_stop();
    const std::optional<Job> job = pipeline.Pop(stop.get_token());
    ASSERT_TRUE(job.has_value());
    EXPECT_EQ(job->worked, 40);
}

} // namespace
} // namespace quorvel::threads
