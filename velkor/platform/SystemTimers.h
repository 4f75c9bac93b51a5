// The per-thread periodic timers and pending-message processing that a desktop platform would provide.
// Ticks are delivered only inside ProcessPendingMessages(), which then runs the host's pump if one is set.
#pragma once

#include <cstdint>
#include <functional>

namespace velkor::platform {

using TimerProc = void (*)(std::uint32_t id);

// A periodic timer of this thread; 0 when refused.
std::uint32_t SetTimer(std::int32_t intervalMs, TimerProc proc);
bool KillTimer(std::uint32_t id);

// Delivers one tick to every due timer of this thread, then runs the host pump.
void ProcessPendingMessages();

// The host's own event processing (a GUI installs its event loop's one-pass processing here).
void SetMessagePump(std::function<void()> pump);

// Milliseconds on a monotonic clock; replaceable so that tests drive time without sleeping.
using Clock = std::function<std::int64_t()>;
void SetClock(Clock clock);  // empty restores the steady clock
std::int64_t Now();

// Makes SetTimer refuse, as a system out of timers would.
void RefuseTimers(bool refuse);

}  // namespace velkor::platform
