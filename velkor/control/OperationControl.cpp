/*
 * Implements the stop-and-progress object, keeping its cancel flag, progress sink, optional parent
 * and paced check hook in Impl behind a pointer. Check first goes through AtCheckPoint, which may
 * run this control's hook and then climbs to the parent's, and only then looks at Cancelled, which
 * consults the parent chain. An exception from the sink or the hook sets the cancel flag instead
 * of propagating. The hook is swapped under a mutex and copied out as a shared_ptr, so it runs
 * outside the lock. A replaceable clock function lets tests drive Now.
 */
#include "velkor/control/OperationControl.h"

#include <atomic>
#include <mutex>

#include "velkor/control/detail/OperationControl.h"
#include "velkor/model/MessageTable.h"

namespace velkor {

namespace {
// Check points come every few microseconds in a load: reading the clock at each would cost more than the
// check itself.
constexpr std::uint32_t kChecksPerClockReading = 16;
}  // namespace

struct OperationControl::Impl {
    std::atomic<bool> cancelled{false};
    ProgressSink progress;
    std::shared_ptr<const OperationControl> parent;

    // The check hook. The count may lose a step when threads share the control: it only paces clock readings.
    std::atomic<bool> hooked{false};
    std::atomic<std::uint32_t> checks{0};
    std::mutex hookMutex;
    std::shared_ptr<const CheckHook> hook;      // by hookMutex; held by a running call too
    operation::Clock::duration hookInterval{};  // by hookMutex
    operation::Clock::time_point hookLast;      // by hookMutex

    void AtCheckPoint() {
        if (hooked.load(std::memory_order_acquire)) {
            // A load and a store rather than one atomic add: a lost count only shifts when the
            // clock is read next.
            const std::uint32_t count = checks.load(std::memory_order_relaxed) + 1;
            checks.store(count, std::memory_order_relaxed);
            // With 16 here, the 16th, 32nd and later calls reach the clock.
            if (count % kChecksPerClockReading == 0) RunHookIfDue();
        }
        if (parent) parent->impl_->AtCheckPoint();
    }

    void RunHookIfDue() {
        const operation::Clock::time_point now = operation::Now();
        std::shared_ptr<const CheckHook> due;
        {
            const std::lock_guard lock(hookMutex);
            // Setting hookLast under the lock keeps two threads from both running the hook in one
            // interval.
            if (!hook || now - hookLast < hookInterval) return;
            hookLast = now;
            // The copy keeps the function alive if SetCheckHook replaces it while it runs.
            due = hook;
        }
        try {
            (*due)();
        } catch (...) {
            // Check reads Cancelled right after this call, so a throwing hook makes that same
            // check point raise Aborted.
            cancelled.store(true, std::memory_order_release);
        }
    }
};

struct OperationControlAccess {
    static void Rearm(OperationControl& control) noexcept {
        // Clears only this control's own flag; a cancelled parent still makes Cancelled true.
        control.impl_->cancelled.store(false, std::memory_order_release);
    }
    static void AtCheckPoint(const OperationControl& control) { control.impl_->AtCheckPoint(); }
};

OperationControl::OperationControl() : impl_(std::make_unique<Impl>()) {}

OperationControl::OperationControl(ProgressSink progress, std::shared_ptr<const OperationControl> parent)
    : impl_(std::make_unique<Impl>()) {
    impl_->progress = std::move(progress);
    impl_->parent = std::move(parent);
}

OperationControl::~OperationControl() = default;

void OperationControl::Cancel() noexcept { impl_->cancelled.store(true, std::memory_order_release); }

bool OperationControl::Cancelled() const noexcept {
    if (impl_->cancelled.load(std::memory_order_acquire)) return true;
    return impl_->parent && impl_->parent->Cancelled();
}

void OperationControl::Check(const char* routine) const {
    impl_->AtCheckPoint();
    if (Cancelled()) messages::RaiseError(messages::msgAborted, routine ? routine : "");
}

void OperationControl::Report(std::uint8_t percent) const noexcept {
    if (!impl_->progress) return;
    try {
        impl_->progress(percent);
    } catch (...) {
        impl_->cancelled.store(true, std::memory_order_release);
    }
}

void OperationControl::SetCheckHook(CheckHook hook, std::chrono::milliseconds interval) {
    const std::lock_guard lock(impl_->hookMutex);
    impl_->hook = hook ? std::make_shared<const CheckHook>(std::move(hook)) : nullptr;
    impl_->hookInterval = interval;
    // Restarting the clock here makes the first run due one interval after the hook is set.
    impl_->hookLast = operation::Now();
    // Stored last, so a check point that sees the flag set also finds the hook and interval
    // already in place.
    impl_->hooked.store(impl_->hook != nullptr, std::memory_order_release);
}

std::shared_ptr<OperationControl> CreateOperationControl(OperationControl::ProgressSink progress) {
    return std::make_shared<OperationControl>(std::move(progress));
}

namespace operation {

namespace {
std::atomic<ClockReading> replacedClock{nullptr};
}  // namespace

void ReplaceClock(ClockReading reading) noexcept { replacedClock.store(reading, std::memory_order_release); }

Clock::time_point Now() noexcept {
    // A null reading falls back to the steady clock.
    if (const ClockReading reading = replacedClock.load(std::memory_order_acquire)) return reading();
    return Clock::now();
}

void Rearm(OperationControl& control) noexcept { OperationControlAccess::Rearm(control); }

void AtCheckPoint(const OperationControl& control) {
    OperationControlAccess::AtCheckPoint(control);
}

}  // namespace operation

}  // namespace velkor
