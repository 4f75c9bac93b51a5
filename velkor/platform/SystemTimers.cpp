/*
 * Emulates per-thread periodic timers. SetTimer records an id, an interval and a due time in this
 * thread's state, and ProcessPendingMessages calls each due timer's procedure and then the host
 * pump. Time comes from the injected clock when one is set, or else from the steady clock.
 * RefuseTimers makes SetTimer fail.
 */
#include "velkor/platform/SystemTimers.h"

#include <chrono>
#include <vector>

namespace velkor::platform {

namespace {
struct Timer {
    std::uint32_t id;
    std::int32_t interval;
    std::int64_t due;
    TimerProc proc;
};

struct ThreadState {
    std::vector<Timer> timers;
    std::uint32_t nextId = 1;
    std::function<void()> pump;
    Clock clock;
    bool refuse = false;
};

ThreadState& State() {
    thread_local ThreadState state;
    return state;
}
}  // namespace

std::int64_t Now() {
    auto& s = State();
    if (s.clock) return s.clock();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::uint32_t SetTimer(std::int32_t intervalMs, TimerProc proc) {
    auto& s = State();
    if (s.refuse || intervalMs <= 0 || !proc) return 0;
    std::uint32_t id = s.nextId++;
    // 0 is the refused answer, so ids wrap from the largest value back to 1.
    if (s.nextId == 0) s.nextId = 1;
    s.timers.push_back({id, intervalMs, Now() + intervalMs, proc});
    return id;
}

bool KillTimer(std::uint32_t id) {
    auto& timers = State().timers;
    for (auto it = timers.begin(); it != timers.end(); ++it) {
        if (it->id == id) {
            timers.erase(it);
            return true;
        }
    }
    return false;
}

void ProcessPendingMessages() {
    auto& s = State();
    if (!s.timers.empty()) {
        const std::int64_t now = Now();
        // Callbacks may kill or add timers: collect the due ones first.
        std::vector<std::pair<std::uint32_t, TimerProc>> due;
        for (auto& t : s.timers) {
            if (now >= t.due) {
                // The next due time counts from now, so missed periods give a single tick: with
                // interval 50, due 100 and now 230, the timer ticks once and is next due at 280.
                t.due = now + t.interval;
                due.emplace_back(t.id, t.proc);
            }
        }
        for (auto& [id, proc] : due) proc(id);
    }
    if (s.pump) {
        // The copy keeps the pump alive if it replaces itself while it runs.
        auto pump = s.pump;  // the pump may replace itself
        pump();
    }
}

void SetMessagePump(std::function<void()> pump) { State().pump = std::move(pump); }
void SetClock(Clock clock) { State().clock = std::move(clock); }
void RefuseTimers(bool refuse) { State().refuse = refuse; }

}  // namespace velkor::platform
