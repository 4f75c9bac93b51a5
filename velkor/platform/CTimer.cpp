/*
 * Runs CTimer objects on this thread's system timers. Starting one takes a system id and a slot in
 * the thread's table of kSlots entries, and TimerTick finds the CTimer whose id matches a tick and
 * raises its ThatTime. Stopping kills the system timer and frees its slot, and the destructor
 * stops the timer while ignoring any error.
 */
#include "velkor/platform/detail/CTimer.h"

#include <array>
#include <string>

#include "velkor/platform/SystemTimers.h"
#include "velkor/model/Error.h"

namespace velkor {

CTimer::~CTimer() {
    try {
        Interval(0);
    } catch (...) {
    }
}

void CTimer::Interval(std::int32_t value) {
    // Zero or less stops a running timer and is otherwise ignored.
    if (value <= 0) {
        if (interval_ > 0) {
            interval_ = 0;
            MTimer::StopSystemTimer(*this);
        }
        return;
    }
    // An unchanged positive value leaves the running timer alone.
    if (value == interval_) return;
    // A new interval restarts the system timer, since its period is fixed when it is set.
    if (interval_ > 0) MTimer::StopSystemTimer(*this);
    interval_ = value;
    if (!MTimer::StartSystemTimer(*this)) RaiseTimerError(errCantCreateTimer);
}

void CTimer::PulseTimer() {
    if (ThatTime) ThatTime();
}

void CTimer::RaiseTimerError(std::int32_t code) {
    // The limit said is the table's own size.
    std::string text = code == errTooManyTimers
                           ? "No more than " + std::to_string(MTimer::kSlots) + " timers allowed per class"
                           : "Can't create system timer";
    throw Error(static_cast<std::int32_t>(0x80040000u | static_cast<std::uint32_t>(code)), "Velkor.WindowProc",
                std::move(text));
}

namespace MTimer {

namespace {
struct Table {
    // Slot 0 stays empty. highest only grows, so it bounds the stop and tick scans to slots that
    // have ever been used.
    std::array<CTimer*, kSlots + 1> slots{};  // 1-based
    int highest = 0;
};
// Ticks are thread messages, so each thread keeps its own table.
Table& TheTable() {
    thread_local Table table;
    return table;
}
}  // namespace

bool StartSystemTimer(CTimer& timer) {
    std::uint32_t id = platform::SetTimer(timer.Interval(), &TimerTick);
    timer.SystemTimerId(id);
    // A refused system timer leaves the CTimer stopped with interval 0; the caller then raises the
    // error.
    if (id == 0) {
        timer.SetIntervalSilently(0);
        return false;
    }
    auto& t = TheTable();
    for (int i = 1; i <= kSlots; ++i) {
        if (!t.slots[static_cast<std::size_t>(i)]) {
            t.slots[static_cast<std::size_t>(i)] = &timer;
            if (i > t.highest) t.highest = i;
            return true;
        }
    }
    // Leave nothing running that no slot can reach.
    platform::KillTimer(id);
    timer.SystemTimerId(0);
    timer.SetIntervalSilently(0);
    CTimer::RaiseTimerError(CTimer::errTooManyTimers);
}

bool StopSystemTimer(CTimer& timer) {
    auto& t = TheTable();
    for (int i = 1; i <= t.highest; ++i) {
        CTimer*& slot = t.slots[static_cast<std::size_t>(i)];
        // Matched by system id, not by pointer; a timer that is not found is left alone and false
        // is returned.
        if (slot && slot->SystemTimerId() == timer.SystemTimerId()) {
            platform::KillTimer(timer.SystemTimerId());
            slot = nullptr;
            return true;
        }
    }
    return false;
}

void TimerTick(std::uint32_t identifier) {
    auto& t = TheTable();
    for (int i = 1; i <= t.highest; ++i) {
        CTimer* slot = t.slots[static_cast<std::size_t>(i)];
        if (slot && slot->SystemTimerId() == identifier) {
            slot->PulseTimer();
            return;
        }
    }
}

}  // namespace MTimer

int platform::OperationTimersRunning() {
    int n = 0;
    // Counts every slot, not only those up to highest.
    for (CTimer* slot : MTimer::TheTable().slots) n += slot != nullptr;
    return n;
}
}  // namespace velkor
