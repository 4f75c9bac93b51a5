/*
 * Forwards the public MirrorTools calls to its Impl, which hosts the team conversion and turns its
 * notices into the Notification event. BeginOperation starts the progress pace. Each ItemDone
 * raises the done count and reaches CheckPoint, which tells progress when it is due and throws the
 * aborted error once a stop is requested. Notify works out the percent from the done and total
 * counts and passes the client's handler through the stop request.
 */
#include "velkor/operations/MirrorTools.h"

#include <cmath>

#include "velkor/model/MessageTable.h"
#include "velkor/operations/detail/MirrorToolsImpl.h"

namespace velkor {

// Impl keeps a reference back to this object so that it can raise Notification.
MirrorTools::MirrorTools() : impl_(std::make_unique<Impl>(*this)) {}
MirrorTools::~MirrorTools() = default;

std::shared_ptr<MirrorTools> CreateMirrorTools() { return std::make_shared<MirrorTools>(); }

void MirrorTools::Abort() noexcept { impl_->stop_.Abort(); }
const std::shared_ptr<OperationControl>& MirrorTools::Control() const noexcept { return impl_->stop_.Control(); }
void MirrorTools::Control(std::shared_ptr<OperationControl> value) noexcept { impl_->stop_.Use(std::move(value)); }
std::int32_t MirrorTools::ProgressInterval() const noexcept { return impl_->progressInterval_; }
void MirrorTools::ProgressInterval(std::int32_t value) noexcept { impl_->progressInterval_ = value; }

void MirrorTools::FlipMap(MapFile& map, AxisConstants axis, bool TextureLock, const vec3_t& Origin) {
    // A flip has no angle, so 0 degrees is passed only to satisfy the finiteness check.
    Impl::CheckTransformArguments("FlipMap", axis, 0, Origin);
    impl_->TransformMap(map, axis, false, 0, TextureLock, Origin);
}

void MirrorTools::RotateMap(MapFile& map, AxisConstants axis, double Degrees, bool TextureLock,
                            const vec3_t& Origin) {
    Impl::CheckTransformArguments("RotateMap", axis, Degrees, Origin);
    impl_->TransformMap(map, axis, true, Degrees, TextureLock, Origin);
}

void MirrorTools::CTFConversion(MapFile& map, const ConversionProperties& cp) { impl_->CTFConversion(map, cp); }

namespace {

// The ctf layer names what it tells in its own terms; the kinds of the public event are this layer's.
NotificationType NotificationOf(teamrules::NoticeKind kind) noexcept {
    using enum teamrules::NoticeKind;
    switch (kind) {
        case ProgressOnly: return ntProgressOnly;
        case Status: return ntStatus;
        case ChangedTeamItem: return ntChangedTeamItem;
        case ChangedSpawnFlag: return ntChangedSpawnFlag;
        case ChangedRedBlueLighting: return ntChangedRedBlueLighting;
        case SwappedTexture: return ntSwappedTexture;
        case SwappedModel: return ntSwappedModel;
        case HonoredDuvraKeyValue: return ntHonoredDuvraKeyValue;
        case ChangedValue: return ntChangedValue;
        case ChangedRedBlueMessage: return ntChangedRedBlueMessage;
    }
    // Reached only for a value outside the enumerators, such as one cast from a number; it is told
    // as a plain status.
    return ntStatus;
}
}  // namespace

void MirrorTools::Impl::CTFConversion(MapFile& map, const ConversionProperties& cp) {
    BeginOperation();
    teamrules::TeamConversion conversion(cp, *this);
    // The done count restarts at zero for this operation, and the total is whatever the conversion
    // gives through CountItems.
    itemsDone_ = 0;
    conversion.Run(map);
}

void MirrorTools::Impl::BeginOperation() {
    // A stop requested before this point stands: the first check point honours it.
    pace_.Start(progressInterval_);
}

void MirrorTools::Impl::CheckPoint() {
    // Progress goes out before the stop check, so a due progress notice still reaches the client
    // on the check point that stops the operation.
    if (pace_.Due()) Notify("", ntProgressOnly);
    if (stop_.RequestedAtCheckPoint()) {
        stop_.Honoured();
        // Throws, which ends the operation; Honoured has already used up the request, so the next
        // operation starts clear.
        messages::RaiseError(messages::msgAborted, "");
    }
}

void MirrorTools::Impl::Notify(const std::string& text, NotificationType nt) {
    // With no total counted, no notice is told at all, not even a status one.
    if (itemsTotal_ == 0) return;
    // For example, 3 of 8 items gives 37.5, which nearbyint rounds to 38 in the default
    // round-to-even mode.
    const double percent =
        std::nearbyint(static_cast<double>(itemsDone_) / static_cast<double>(itemsTotal_) * 100);
    // Keeps the byte cast below in range.
    if (!(percent >= 0 && percent <= 255)) return;
    // Only plain progress is reported to the shared control.
    if (nt == ntProgressOnly) stop_.Report(static_cast<std::uint8_t>(percent));
    try {
        stop_.Offer([&](bool& abort) {
            if (owner_.Notification) owner_.Notification(text, static_cast<std::uint8_t>(percent), nt, abort);
        });
    } catch (...) {
        // A client's handler cannot break the operation.
    }
}

void MirrorTools::Impl::Notify(std::int32_t message, const std::vector<std::string>& args, NotificationType nt) {
    Notify(messages::LibraryMessages().Format(message, args), nt);
}

void MirrorTools::Impl::Tell(teamrules::NoticeKind kind, const std::string& text) {
    Notify(text, NotificationOf(kind));
}

}  // namespace velkor
