// The plan's drawing thread: only the newest task runs, a running task learns it was overtaken, and stopping
// ends the thread without waiting for a task to finish its work.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "duvra/ui/NewestTaskThread.h"

using duvra::ui::NewestTaskThread;

namespace {

// Records which tasks ran, and holds the first one until it is overtaken.
struct Ran {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<int> tasks;
    bool firstRunning = false, firstOvertaken = false;
};

}  // namespace

TEST(NewestTaskThread, TasksHandedOverWhileOneRunsLeaveOnlyTheNewestToRun) {
    Ran ran;
    NewestTaskThread thread;
    thread.Post([&ran](const std::function<bool()>& overtaken) {
        {
            const std::lock_guard held(ran.lock);
            ran.firstRunning = true;
        }
        ran.changed.notify_all();
        while (!overtaken()) std::this_thread::yield();
        const std::lock_guard held(ran.lock);
        ran.firstOvertaken = true;
        ran.tasks.push_back(1);
    });
    {
        std::unique_lock held(ran.lock);
        ran.changed.wait(held, [&ran] { return ran.firstRunning; });
    }
    EXPECT_TRUE(thread.Busy());
    for (int task = 2; task <= 5; ++task) {
        thread.Post([&ran, task](const std::function<bool()>& overtaken) {
            const std::lock_guard held(ran.lock);
            ran.tasks.push_back(overtaken() ? -task : task);
            ran.changed.notify_all();
        });
    }
    std::unique_lock held(ran.lock);
    ran.changed.wait(held, [&ran] { return ran.tasks.size() == 2; });
    EXPECT_TRUE(ran.firstOvertaken);
    EXPECT_EQ(ran.tasks, (std::vector<int>{1, 5}));
}

TEST(NewestTaskThread, StopTellsTheRunningTaskAndDropsTheWaitingOne) {
    std::atomic<bool> running = false, waitingRan = false, stopped = false;
    NewestTaskThread thread;
    thread.Post([&](const std::function<bool()>& overtaken) {
        running = true;
        // Posted while this runs, the next task only waits: it is not what overtakes this one.
        while (!overtaken() || !stopped) std::this_thread::yield();
    });
    while (!running) std::this_thread::yield();
    thread.Post([&](const std::function<bool()>&) { waitingRan = true; });
    stopped = true;
    thread.Stop();
    EXPECT_FALSE(waitingRan);
    EXPECT_FALSE(thread.Busy());
    thread.Post([&](const std::function<bool()>&) { waitingRan = true; });
    EXPECT_FALSE(waitingRan);
}
