#include "duvra/ui/NewestTaskThread.h"

#include <utility>

namespace duvra::ui {

NewestTaskThread::~NewestTaskThread() {
    Stop();
}

void NewestTaskThread::Post(Task task) {
    const std::lock_guard lock(mutex_);
    if (stopping_) return;
    waiting_ = std::move(task);
    ++posted_;
    // The thread starts with the first task, so that a window that never draws holds no thread.
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    wake_.notify_one();
}

void NewestTaskThread::Stop() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        waiting_ = nullptr;
        wake_.notify_one();
    }
    if (thread_.joinable()) thread_.join();
}

bool NewestTaskThread::Busy() const {
    const std::lock_guard lock(mutex_);
    return running_ || waiting_;
}

void NewestTaskThread::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || waiting_; });
        if (stopping_) return;
        Task task = std::move(waiting_);
        waiting_ = nullptr;
        const std::uint64_t mine = posted_;
        running_ = true;
        lock.unlock();
        try {
            task([this, mine] {
                const std::lock_guard held(mutex_);
                return stopping_ || posted_ != mine;
            });
        } catch (...) {
            // A task tells its own failures; one that escaped only loses that task's outcome.
        }
        // Whatever the task held goes before the next one starts.
        task = nullptr;
        lock.lock();
        running_ = false;
    }
}

}  // namespace duvra::ui
