// What the check points of a long operation (a load, a save, a flip, a turn, a team conversion) share: when a
// progress event is due, and the abort request that another thread may make while the operation runs.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "velkor/Export.h"

namespace velkor::operation {

using Clock = std::chrono::steady_clock;
using ClockReading = Clock::time_point (*)() noexcept;

// The time the progress events are paced by: the steady clock, or the reading a test put in its place so that
// it drives time without waiting. Null puts the steady clock back. For tests only.
VELKOR_API void ReplaceClock(ClockReading reading) noexcept;
Clock::time_point Now() noexcept;

// Tells a check point whether a progress event is due: once the interval has passed since the operation began
// or since the last event. An interval of 0 or less is never due.
class ProgressPace {
public:
    void Start(std::int32_t intervalMs) noexcept {
        interval_ = std::chrono::milliseconds(intervalMs);
        if (intervalMs > 0) last_ = Now();
    }
    bool Due() noexcept {
        if (interval_.count() <= 0) return false;
        const Clock::time_point now = Now();
        if (now - last_ < interval_) return false;
        last_ = now;
        return true;
    }

private:
    std::chrono::milliseconds interval_{0};
    Clock::time_point last_;
};

// An operation's abort request. Request may come from any thread; the check points, on the operation's thread,
// read it. While an event handler runs, its Abort argument stands for the request: what the handler leaves
// there becomes the request, and a Request made by the handler's own code shows there at once, so that it can
// still withdraw it. A request from another thread meanwhile is never lost to a handler that left the
// argument alone.
class AbortRequest {
public:
    void Request() noexcept {
        if (handlerThread_.load(std::memory_order_acquire) == std::this_thread::get_id()) {
            *handlerView_ = true;
            return;
        }
        requested_.store(true, std::memory_order_release);
    }
    void Clear() noexcept { requested_.store(false, std::memory_order_relaxed); }
    bool IsRequested() const noexcept { return requested_.load(std::memory_order_acquire); }

    // Runs handler(bool& abort); handlers may nest (a handler that starts another operation of the same object).
    template <class Handler>
    void Offer(Handler&& handler) {
        struct Frame {
            AbortRequest& owner;
            bool before;
            bool view;
            bool* outerView;
            std::thread::id outerThread;
            ~Frame() {
                owner.handlerThread_.store(outerThread, std::memory_order_release);
                owner.handlerView_ = outerView;
                if (view != before) owner.requested_.store(view, std::memory_order_release);
            }
        };
        const bool before = IsRequested();
        Frame frame{*this, before, before, handlerView_, handlerThread_.load(std::memory_order_relaxed)};
        handlerView_ = &frame.view;
        handlerThread_.store(std::this_thread::get_id(), std::memory_order_release);
        handler(frame.view);
    }

private:
    std::atomic<bool> requested_{false};
    // The thread whose event handler runs, and that handler's argument; only that thread touches the argument.
    std::atomic<std::thread::id> handlerThread_{};
    bool* handlerView_ = nullptr;
};

}  // namespace velkor::operation
