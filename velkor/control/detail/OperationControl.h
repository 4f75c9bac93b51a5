// What the check points of a long operation (a load, a save, a flip, a turn, a team conversion) share: when a
// progress event is due, and the stop request that another thread may make at any time.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

#include "velkor/Export.h"
#include "velkor/control/OperationControl.h"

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

// Lets the library take back an object's own request once it has stopped an operation.
void Rearm(OperationControl& control) noexcept;

// A check point on the operation's own thread: runs the control's check hook (and its parents') when due. A
// hook's exception cancels the control instead of passing on.
void AtCheckPoint(const OperationControl& control);

// The stop of one object's operations (a MapFile's, a MirrorTools'): the object's own request (its Abort, or
// an event handler's Abort argument) and the control a client handed it, whichever comes first. The own
// request stays until it has stopped an operation; the client's control stays as the client made it.
class StopRequest {
public:
    // From any thread.
    void Abort() noexcept { own_.Cancel(); }
    // Set while no operation runs.
    void Use(std::shared_ptr<OperationControl> control) noexcept { control_ = std::move(control); }
    const std::shared_ptr<OperationControl>& Control() const noexcept { return control_; }
    bool Requested() const noexcept { return own_.Cancelled() || (control_ && control_->Cancelled()); }
    // Requested, asked at a check point on the operation's own thread: the client's check hook runs first.
    bool RequestedAtCheckPoint() {
        if (control_) AtCheckPoint(*control_);
        return Requested();
    }
    // The request stopped the operation: the object's own is used up, so that the object works again.
    void Honoured() noexcept { Rearm(own_); }
    void Report(std::uint8_t percent) const noexcept {
        if (control_) control_->Report(percent);
    }
    // Runs handler(bool& abort) with the request as it stands; true left there is a request of the object's
    // own. A request already made cannot be taken back.
    template <class Handler>
    void Offer(Handler&& handler) {
        bool abort = Requested();
        struct Keep {
            StopRequest& owner;
            bool& abort;
            ~Keep() {
                if (abort) owner.own_.Cancel();
            }
        } keep{*this, abort};
        handler(abort);
    }

private:
    OperationControl own_;
    std::shared_ptr<OperationControl> control_;
};

}  // namespace velkor::operation
