// The state of a MirrorTools and the steps of its operations, kept out of the installed header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "velkor/control/detail/OperationControl.h"
#include "velkor/ctf/detail/TeamConversion.h"
#include "velkor/operations/MirrorTools.h"

namespace velkor {

// Hosts the team conversion of the ctf layer: its notices and check points are the operation's.
class MirrorTools::Impl final : private teamrules::ConversionHost {
public:
    explicit Impl(MirrorTools& owner) noexcept : owner_(owner) {}

    // Refuses an axis other than 0 to 2 and non-finite numbers before an operation begins.
    static void CheckTransformArguments(std::string_view routine, AxisConstants axis, double degrees,
                                        const vec3_t& origin);
    // The walk shared by FlipMap and RotateMap: entity origins and angles, then every brush and patch.
    void TransformMap(MapFile& map, AxisConstants axis, bool rotate, double degrees, bool TextureLock,
                      const vec3_t& origin);
    void CTFConversion(MapFile& map, const ConversionProperties& cp);

    std::int32_t progressInterval_ = 50;
    operation::StopRequest stop_;

private:
    // Operation frame shared by all operations.
    void BeginOperation();
    void CountItems(std::int64_t total) override { itemsTotal_ = total; }
    void Tell(teamrules::NoticeKind kind, const std::string& text) override;
    void CheckPoint() override;
    void ItemDone() override {
        ++itemsDone_;
        CheckPoint();
    }
    void Notify(const std::string& text, NotificationType nt);
    // The library's message with its placeholders filled, as a notice.
    void Notify(std::int32_t message, const std::vector<std::string>& args, NotificationType nt);

    // ---- flip and rotate
    // Valve 220 brushes and brush-primitive items (MirrorToolsForms.cpp).
    static void TransformEditorForm(Brush& brush, AxisConstants axis, bool rotate, double degrees, bool TextureLock,
                                    const vec3_t& origin);
    static void TransformEditorForm(BrushDef& item, AxisConstants axis, bool rotate, double degrees,
                                    bool TextureLock, const vec3_t& origin);
    static void TransformEntityOrigin(Entity& entity, AxisConstants axis, bool rotate, double degrees,
                                      const vec3_t& origin);
    // Turns the entity's "angle" or "angles" with the map, telling the change before it is stored.
    void TurnEntityFacing(Entity& entity, AxisConstants axis, bool rotate, double degrees);
    // Names each face a brush transform left unlocked, by the numbers of the written file's comments.
    void NotifyUnlockedFaces(const Brush& brush, const std::vector<std::size_t>& unlocked,
                             std::int32_t entityNumber, std::int32_t brushNumber);

    MirrorTools& owner_;  // whose Notification is raised
    operation::ProgressPace pace_;
    std::int64_t itemsDone_ = 0;
    std::int64_t itemsTotal_ = 0;
    std::unordered_set<std::string> teleportTargets_;  // of the map being transformed
};

}  // namespace velkor
