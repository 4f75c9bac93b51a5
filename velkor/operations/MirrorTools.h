// Transforms and converts a loaded map in place: flip, rotate, team conversion. Reports progress and every
// change through Notification, and can be aborted at its check points.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "velkor/Export.h"
#include "velkor/ctf/ConversionProperties.h"
#include "velkor/io/MapFile.h"
#include "velkor/model/Records.h"

namespace velkor {

// Fixed to 32 bits: a client may pass any number, which the transforms refuse unless it is one of these.
enum AxisConstants : std::int32_t { xAxis = 0, yAxis = 1, zAxis = 2 };

enum NotificationType {
    ntProgressOnly = -1,
    ntStatus = 0,
    ntChangedTeamItem = 1,
    ntChangedSpawnFlag = 2,
    ntChangedRedBlueLighting = 3,
    ntChangedEntityAngle = 4,
    ntSwappedTexture = 5,
    ntSwappedModel = 6,
    ntHonoredDuvraKeyValue = 7,
    ntChangedValue = 8,
    ntChangedRedBlueMessage = 9,
    // A brush face kept its texture values through a locked transform, since they cannot be locked.
    ntTextureNotLocked = 10,
};

class VELKOR_API MirrorTools {
public:
    MirrorTools();
    ~MirrorTools();
    MirrorTools(const MirrorTools&) = delete;
    MirrorTools& operator=(const MirrorTools&) = delete;

    // May be called from any thread: the running operation stops at its next check point, or, when none runs,
    // the next one stops at its first. A request is used up by the operation it stops.
    void Abort() noexcept;
    // A control shared with other work, stopping the operations as Abort does and told their progress; null
    // for none. Set it while no operation runs.
    const std::shared_ptr<OperationControl>& Control() const noexcept;
    void Control(std::shared_ptr<OperationControl> value) noexcept;
    std::int32_t ProgressInterval() const noexcept;
    void ProgressInterval(std::int32_t value) noexcept;

    void FlipMap(MapFile& map, AxisConstants axis, bool TextureLock, const vec3_t& Origin);
    void RotateMap(MapFile& map, AxisConstants axis, double Degrees, bool TextureLock, const vec3_t& Origin);
    void CTFConversion(MapFile& map, const ConversionProperties& cp);

    // The only event: a notice's text, the operation's progress, its kind, and whether a stop is requested
    // (set true to request one; a request cannot be taken back).
    // Progress alone (ntProgressOnly) is told at check points once ProgressInterval milliseconds have passed
    // since the last time.
    std::function<void(const std::string& Changed, std::uint8_t Percent, NotificationType nt, bool& Abort)>
        Notification;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

// The creatable class's factory.
VELKOR_API std::shared_ptr<MirrorTools> CreateMirrorTools();

}  // namespace velkor
