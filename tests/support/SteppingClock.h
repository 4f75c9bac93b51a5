// The clock of the library's progress events, put in a test's hands while one lives: it moves on by a fixed step
// at every reading (a step of one second makes every check point raise its progress event), and further when
// the test says so. Free of the test framework, so that the benchmarks may use it too.
#pragma once

#include <atomic>
#include <chrono>

#include "velkor/control/detail/OperationControl.h"

namespace testsupport {

class SteppingClock {
public:
    explicit SteppingClock(std::chrono::milliseconds step = std::chrono::seconds(1)) {
        now_.store(0);
        step_.store(step.count());
        velkor::operation::ReplaceClock(&Read);
    }
    ~SteppingClock() { velkor::operation::ReplaceClock(nullptr); }
    SteppingClock(const SteppingClock&) = delete;
    SteppingClock& operator=(const SteppingClock&) = delete;

    void Advance(std::chrono::milliseconds by) { now_ += by.count(); }

private:
    static velkor::operation::Clock::time_point Read() noexcept {
        return velkor::operation::Clock::time_point(std::chrono::milliseconds(now_ += step_.load()));
    }
    static inline std::atomic<long long> now_{0};
    static inline std::atomic<long long> step_{0};
};

}  // namespace testsupport
