// Helpers of the program core's tests.
#pragma once

#include <sys/resource.h>

#include <condition_variable>
#include <csignal>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "duvra/jobs/ConversionJob.h"
#include "support/RecordingObserver.h"

namespace jobstest {

// Makes writes beyond a file size fail (EFBIG) for as long as it lives, even for a user whom file modes do
// not stop: the way to see that a failed write leaves the old file whole.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved_;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = SIG_DFL;
};

// Runs a job on a thread of its own, as the window does, and holds it inside the observer's call of the first
// status the test waits for, so that the test's thread acts (presses Abort) while the job stands there.
class JobOnThread {
public:
    JobOnThread(duvra::ConversionJob& job, testsupport::RecordingObserver& observer,
                std::function<bool(const std::string&)> holdAt)
        : job_(job) {
        observer.onStatus = [this, holdAt = std::move(holdAt)](const std::string& status) {
            std::unique_lock lock(mutex_);
            if (held_ || !holdAt(status)) return;
            held_ = true;
            heldAt_ = status;
            changed_.notify_all();
            changed_.wait(lock, [this] { return resumed_; });
        };
    }
    ~JobOnThread() {
        Resume();
        if (thread_.joinable()) thread_.join();
    }
    JobOnThread(const JobOnThread&) = delete;
    JobOnThread& operator=(const JobOnThread&) = delete;

    void Start(duvra::ConversionRequest request) {
        thread_ = std::thread([this, request = std::move(request)] {
            const duvra::JobResult result = job_.Run(request);
            const std::lock_guard lock(mutex_);
            result_ = result;
            ended_ = true;
            changed_.notify_all();
        });
    }
    // The status the job is held at; empty when it ended without reporting it.
    std::string WaitUntilHeld() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return held_ || ended_; });
        return held_ ? heldAt_ : std::string();
    }
    void Resume() {
        const std::lock_guard lock(mutex_);
        resumed_ = true;
        changed_.notify_all();
    }
    duvra::JobResult Join() {
        Resume();
        thread_.join();
        return result_;
    }

private:
    duvra::ConversionJob& job_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false, resumed_ = false, ended_ = false;
    std::string heldAt_;
    duvra::JobResult result_ = duvra::JobResult::Aborted;
};

}  // namespace jobstest
