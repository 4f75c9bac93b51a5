#include "velkor/operations/MirrorTools.h"

#include <cmath>

#include "velkor/platform/SystemTimers.h"
#include "velkor/platform/detail/CTimer.h"
#include "velkor/model/MessageTable.h"

namespace velkor {

MirrorTools::MirrorTools() = default;
MirrorTools::~MirrorTools() = default;

void MirrorTools::EndOperation() noexcept { objTimer_.reset(); }

std::shared_ptr<MirrorTools> CreateMirrorTools() { return std::make_shared<MirrorTools>(); }

void MirrorTools::BeginOperation() {
    auto timer = std::make_unique<CTimer>();
    timer->ThatTime = [this] { Notify("", ntProgressOnly); };
    timer->Interval(progressInterval_);  // a refusal raises here and the operation does not start
    objTimer_ = std::move(timer);
    abort_ = false;
}

void MirrorTools::CheckAbort() {
    platform::ProcessPendingMessages();
    if (abort_) {
        EndOperation();
        messages::RaiseError(messages::msgAborted, "");
    }
}

void MirrorTools::Notify(const std::string& text, NotificationType nt) {
    if (itemsTotal_ == 0) return;
    const double percent =
        std::nearbyint(static_cast<double>(itemsDone_) / static_cast<double>(itemsTotal_) * 100);
    if (!(percent >= 0 && percent <= 255)) return;
    try {
        if (Notification) Notification(text, static_cast<std::uint8_t>(percent), nt, abort_);
    } catch (...) {
        // A client's handler cannot break the operation.
    }
}

void MirrorTools::Notify(std::int32_t message, const std::vector<std::string>& args, NotificationType nt) {
    Notify(messages::LibraryMessages().Format(message, args), nt);
}

}  // namespace velkor
