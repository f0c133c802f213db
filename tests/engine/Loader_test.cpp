/*
 * Checks Loader's state handling without a window: the 20-line message log, progress, the worker
 * thread that start runs, the reset a second start makes, joining on destruction and the single
 * shared instance. The worker tests block the job with promises so the state can be observed
 * mid-run, then wait for the loader's own closing line.
 */
#include <gtest/gtest.h>

#include "engine/Loader.h"

#include <chrono>
#include <future>
#include <string>
#include <thread>

namespace {

// Waits (bounded) until the worker has appended its last line; the done flag
// is raised just before that line.
bool waitForLine(const Loader& loader, const std::string& line)
{
    // Generous: a loaded machine can keep the worker from running for seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Polls once a millisecond. Only the last log line is compared, so an earlier match does not
    // count.
    while (std::chrono::steady_clock::now() < deadline) {
        const auto log = loader.getMessages();
        if (!log.empty() && log.back() == line) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

} // namespace

TEST(Loader, LogKeepsTheLastTwentyLines)
{
    Loader loader;
    for (int i = 1; i <= 25; ++i) loader.addMessage("message " + std::to_string(i));
    const auto log = loader.getMessages();
    ASSERT_EQ(log.size(), 20u);
    // Entries 1 to 5 are dropped, so position i holds message i + 6.
    for (size_t i = 0; i < log.size(); ++i) EXPECT_EQ(log[i], "message " + std::to_string(i + 6));
}

TEST(Loader, FreshLoaderIsIdle)
{
    Loader loader;
    EXPECT_FALSE(loader.isDone());
    EXPECT_EQ(loader.getProgress(), 0.0f);
    EXPECT_TRUE(loader.getMessages().empty());
    loader.setProgress(37.6f);
    EXPECT_FLOAT_EQ(loader.getProgress(), 37.6f);
}

TEST(Loader, JobRunsOnItsOwnThreadAndDoneFollowsIt)
{
    Loader loader;
    std::promise<void> release;
    // Shared so the job's lambda can wait on it while the test keeps the promise that releases it.
    std::shared_future<void> released = release.get_future().share();
    std::promise<std::thread::id> jobThread;
    Loader* seen = nullptr;

    loader.start([&](Loader* l) {
        seen = l;
        l->setProgress(50.0f);
        l->addMessage("working");
        jobThread.set_value(std::this_thread::get_id());
        released.wait();
        l->setProgress(100.0f);
    });

    // Blocks until the job has reported its thread; by then it has already set 50 and logged its
    // line.
    const std::thread::id id = jobThread.get_future().get();
    EXPECT_NE(id, std::this_thread::get_id());
    EXPECT_FALSE(loader.isDone());  // the job is still blocked
    EXPECT_FLOAT_EQ(loader.getProgress(), 50.0f);

    release.set_value();
    ASSERT_TRUE(waitForLine(loader, "Finished loading."));
    EXPECT_TRUE(loader.isDone());
    EXPECT_EQ(seen, &loader);
    EXPECT_FLOAT_EQ(loader.getProgress(), 100.0f);
    // The log holds only the job's line and the loader's closing line, so start itself adds
    // nothing before the job runs.
    EXPECT_EQ(loader.getMessages(), (std::vector<std::string>{"working", "Finished loading."}));
}

TEST(Loader, StartAgainJoinsTheOldWorkerAndResets)
{
    Loader loader;
    int runs = 0;
    loader.start([&](Loader* l) { ++runs; l->setProgress(100.0f); l->addMessage("first"); });
    ASSERT_TRUE(waitForLine(loader, "Finished loading."));

    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> entered;
    loader.start([&](Loader*) { ++runs; entered.set_value(); released.wait(); });
    // Waiting here makes sure the second job is running, so the reset checked below happened in
    // start and not later.
    entered.get_future().wait();
    // The second start cleared what the first run left.
    EXPECT_FALSE(loader.isDone());
    EXPECT_EQ(loader.getProgress(), 0.0f);
    EXPECT_TRUE(loader.getMessages().empty());
    release.set_value();
    ASSERT_TRUE(waitForLine(loader, "Finished loading."));
    EXPECT_EQ(runs, 2);
}

TEST(Loader, DestructorJoinsARunningWorker)
{
    std::atomic<bool> finished{false};
    {
        Loader loader;
        loader.start([&](Loader*) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            // Written from the worker. The check after the scope passes only if the destructor
            // waited out the 20 ms sleep.
            finished = true;
        });
    }
    EXPECT_TRUE(finished);
}

TEST(Loader, InstanceIsCreatedOnceForTheProcess)
{
    Loader* a = Loader::instance();
    ASSERT_NE(a, nullptr);
    // Repeated calls return the same pointer.
    EXPECT_EQ(Loader::instance(), a);
}
