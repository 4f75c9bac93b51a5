// The per-thread periodic timers and pending-message processing that a desktop platform would provide.
// Ticks are delivered only inside ProcessPendingMessages(), which then runs the host's pump if one is set.
#pragma once

#include <cstdint>
#include <functional>

#include "velkor/Export.h"

namespace velkor::platform {

using TimerProc = void (*)(std::uint32_t id);

// A periodic timer of this thread; 0 when refused.
VELKOR_API std::uint32_t SetTimer(std::int32_t intervalMs, TimerProc proc);
VELKOR_API bool KillTimer(std::uint32_t id);

// Delivers one tick to every due timer of this thread, then runs the host pump.
VELKOR_API void ProcessPendingMessages();

// The host's own event processing (a GUI installs its event loop's one-pass processing here).
VELKOR_API void SetMessagePump(std::function<void()> pump);

// Milliseconds on a monotonic clock; replaceable so that tests drive time without sleeping.
using Clock = std::function<std::int64_t()>;
VELKOR_API void SetClock(Clock clock);  // empty restores the steady clock
VELKOR_API std::int64_t Now();

// The progress timers of the library's operations running on this thread: none once every operation has
// ended, however it ended.
VELKOR_API int OperationTimersRunning();

// Makes SetTimer refuse, as a system out of timers would.
VELKOR_API void RefuseTimers(bool refuse);

}  // namespace velkor::platform
