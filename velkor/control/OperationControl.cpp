#include "velkor/control/OperationControl.h"

#include <atomic>

#include "velkor/control/detail/OperationControl.h"
#include "velkor/model/MessageTable.h"

namespace velkor {

struct OperationControl::Impl {
    std::atomic<bool> cancelled{false};
    ProgressSink progress;
    std::shared_ptr<const OperationControl> parent;
};

struct OperationControlAccess {
    static void Rearm(OperationControl& control) noexcept {
        control.impl_->cancelled.store(false, std::memory_order_release);
    }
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

std::shared_ptr<OperationControl> CreateOperationControl(OperationControl::ProgressSink progress) {
    return std::make_shared<OperationControl>(std::move(progress));
}

namespace operation {

namespace {
std::atomic<ClockReading> replacedClock{nullptr};
}  // namespace

void ReplaceClock(ClockReading reading) noexcept { replacedClock.store(reading, std::memory_order_release); }

Clock::time_point Now() noexcept {
    if (const ClockReading reading = replacedClock.load(std::memory_order_acquire)) return reading();
    return Clock::now();
}

void Rearm(OperationControl& control) noexcept { OperationControlAccess::Rearm(control); }

}  // namespace operation

}  // namespace velkor
