// A thread of its own for work the window must not wait for, such as drawing a plan: it runs the newest task
// handed to it. A task handed over while another waits replaces the waiting one, and the running one can ask
// whether it was overtaken (a newer task came, or the thread is stopping) to give up early. Tasks never overlap.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace duvra::ui {

class NewestTaskThread {
public:
    // overtaken() tells the task that its outcome is no longer wanted.
    using Task = std::function<void(const std::function<bool()>& overtaken)>;

    NewestTaskThread() = default;
    NewestTaskThread(const NewestTaskThread&) = delete;
    NewestTaskThread& operator=(const NewestTaskThread&) = delete;
    // Stop().
    ~NewestTaskThread();

    void Post(Task task);
    // Tells the running task to give up, drops the waiting one and waits for the thread to end. Posting after
    // this does nothing.
    void Stop();
    // Whether a task runs or waits.
    bool Busy() const;

private:
    void Run();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    Task waiting_;
    std::uint64_t posted_ = 0;  // numbers tasks as they come; the running task is overtaken once it changes
    bool running_ = false, stopping_ = false;
    std::thread thread_;
};

}  // namespace duvra::ui
