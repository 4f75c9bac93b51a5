// A periodic timer whose ticks raise ThatTime during pending-message processing; stops when destroyed.
#pragma once

#include <cstdint>
#include <functional>

namespace velkor {

class CTimer {
public:
    CTimer() = default;
    CTimer(const CTimer&) = delete;
    CTimer& operator=(const CTimer&) = delete;
    ~CTimer();

    std::int32_t Interval() const noexcept { return interval_; }
    // Zero or less stops the timer. Raises the timer error 13652 when the system refuses a timer.
    void Interval(std::int32_t value);

    // Raised when the timer fires.
    std::function<void()> ThatTime;

    std::uint32_t SystemTimerId() const noexcept { return systemTimerId_; }
    void SystemTimerId(std::uint32_t value) noexcept { systemTimerId_ = value; }
    void SetIntervalSilently(std::int32_t value) noexcept { interval_ = value; }
    void PulseTimer();

    static constexpr std::int32_t errTooManyTimers = 13651;
    static constexpr std::int32_t errCantCreateTimer = 13652;
    [[noreturn]] static void RaiseTimerError(std::int32_t code);

private:
    std::int32_t interval_ = 0;
    std::uint32_t systemTimerId_ = 0;
};

// The table of running timers through which system ticks find their CTimer.
namespace MTimer {
inline constexpr int kSlots = 100;
bool StartSystemTimer(CTimer& timer);
bool StopSystemTimer(CTimer& timer);
void TimerTick(std::uint32_t identifier);
}  // namespace MTimer

}  // namespace velkor
