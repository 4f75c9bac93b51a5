/*
 * Holds the clock that progress pacing reads: Now calls a test's replacement function when one is
 * set, otherwise the steady clock.
 */
#include "velkor/io/detail/OperationControl.h"

namespace velkor::operation {

namespace {
std::atomic<ClockReading> replacedClock{nullptr};
}  // namespace

void ReplaceClock(ClockReading reading) noexcept { replacedClock.store(reading, std::memory_order_release); }

Clock::time_point Now() noexcept {
    if (const ClockReading reading = replacedClock.load(std::memory_order_acquire)) return reading();
    return Clock::now();
}

}  // namespace velkor::operation
