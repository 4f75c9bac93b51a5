// How a caller stops long operations and hears how far they have come: one object, shared by the caller and
// every operation it is handed to (a load, a save, a flip, a turn, a team conversion, a merge, a plan's
// geometry pass). A stop, once asked for, stays: an operation that starts afterwards stops at its first
// check point, and no progress handler can take the request back.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "velkor/Export.h"

namespace velkor {

class VELKOR_API OperationControl {
public:
    // Told the running operation's progress, 0 to 100, at its check points (paced by the operation's
    // ProgressInterval) and once more at a successful end; on the operation's thread. An exception it throws
    // stops the operation as Cancel does.
    using ProgressSink = std::function<void(std::uint8_t Percent)>;
    // Run at the check points of the operations this control is handed to, on the thread that reaches the
    // check point, so that the owner can look for a stop of its own making (an interpreter's pending signals)
    // while the operation runs. An exception it throws stops the operation as Cancel does.
    using CheckHook = std::function<void()>;

    OperationControl();
    // parent, when given, stops this control's operations too when it is cancelled (a job and one of its
    // parts); progress goes to this control's sink only.
    explicit OperationControl(ProgressSink progress, std::shared_ptr<const OperationControl> parent = nullptr);
    ~OperationControl();
    OperationControl(const OperationControl&) = delete;
    OperationControl& operator=(const OperationControl&) = delete;

    // From any thread, at any time.
    void Cancel() noexcept;
    bool Cancelled() const noexcept;
    // A check point: runs the check hook when due, then raises the library's error 1003 "Aborted action..."
    // (routine as the source's routine name) once cancelled.
    void Check(const char* routine = "") const;
    // Passes percent to the sink, if any.
    void Report(std::uint8_t percent) const noexcept;

    // Puts hook in place of the one before (null: none), from any thread. It runs at most once per
    // interval, the first time an interval after this call: the clock is read only at every few check points,
    // so that a hook costs the operations next to nothing. Check runs it, and so do the check points of the
    // library's operations; a parent's hook runs at its children's check points too.
    void SetCheckHook(CheckHook hook, std::chrono::milliseconds interval = std::chrono::milliseconds(50));

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    friend struct OperationControlAccess;
};

// A control of one's own, for the common case.
VELKOR_API std::shared_ptr<OperationControl> CreateOperationControl(OperationControl::ProgressSink progress = {});

}  // namespace velkor
