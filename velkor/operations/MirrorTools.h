// Transforms and converts a loaded map in place: flip, rotate, team conversion. Reports progress and every
// change through Notification, and can be aborted at its check points.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "velkor/Export.h"
#include "velkor/ctf/ConversionProperties.h"
#include "velkor/io/MapFile.h"
#include "velkor/model/Records.h"

namespace velkor {

class CTimer;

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

    void Abort() noexcept { abort_ = true; }
    std::int32_t ProgressInterval() const noexcept { return progressInterval_; }
    void ProgressInterval(std::int32_t value) noexcept { progressInterval_ = value; }

    void FlipMap(MapFile& map, AxisConstants axis, bool TextureLock, const vec3_t& Origin);
    void RotateMap(MapFile& map, AxisConstants axis, double Degrees, bool TextureLock, const vec3_t& Origin);
    void CTFConversion(MapFile& map, const ConversionProperties& cp);

    // The only event: a notice's text, the operation's progress, its kind, and the object's own abort flag.
    std::function<void(const std::string& Changed, std::uint8_t Percent, NotificationType nt, bool& Abort)>
        Notification;

private:
    // Operation frame shared by all operations.
    void BeginOperation();
    void EndOperation() noexcept;
    void CheckAbort();
    void Notify(const std::string& text, NotificationType nt);
    // The library's message with its placeholders filled, as a notice.
    void Notify(std::int32_t message, const std::vector<std::string>& args, NotificationType nt);

    // ---- flip and rotate
    // Refuses an axis other than 0 to 2 and non-finite numbers before an operation begins.
    static void CheckTransformArguments(std::string_view routine, AxisConstants axis, double degrees,
                                        const vec3_t& origin);
    // The walk shared by FlipMap and RotateMap: entity origins and angles, then every brush and patch.
    void TransformMap(MapFile& map, AxisConstants axis, bool rotate, double degrees, bool TextureLock,
                      const vec3_t& origin);
    // Valve 220 brushes and brush-primitive items (MirrorToolsForms.cpp).
    static void TransformEditorForm(Brush& brush, AxisConstants axis, bool rotate, double degrees, bool TextureLock,
                                    const vec3_t& origin);
    static void TransformEditorForm(BrushDef& item, AxisConstants axis, bool rotate, double degrees,
                                    bool TextureLock, const vec3_t& origin);
    void TransformEntityOrigin(Entity& entity, AxisConstants axis, bool rotate, double degrees,
                               const vec3_t& origin);
    void FlipEntityAngle(Entity& entity, AxisConstants axis);
    void RotateEntityAngle(Entity& entity, AxisConstants axis, double degrees);
    void NotifyAngleChange(const Entity& entity, const std::string& oldText, const std::string& newText);
    // Names each face a brush transform left unlocked, by the numbers of the written file's comments.
    void NotifyUnlockedFaces(const Brush& brush, const std::vector<std::size_t>& unlocked,
                             std::int32_t entityNumber, std::int32_t brushNumber);

    // ---- team conversion
    // The entity rules, in the order a conversion runs them; a rule leaves an entity it does not fit alone.
    void Apply3WAllianceFlags(Entity& entity);
    void SwapItemSpawnFlags(Entity& entity);
    void SwapPowerupFlags(Entity& entity);
    void SwapTargetPrintFlags(Entity& entity);
    void SwapLightColor(Entity& entity);
    void SwapTeamItem(Entity& entity);
    void SwapMessageColors(Entity& entity);
    void ApplyOverrideKeys(Entity& entity);
    // The substitution passes and what they do to one entity or brush item.
    void SwapModelsPass(velkor::Entities& entities);
    void SwapTexturesPass(velkor::Entities& entities);
    bool SwapEntityModel(Entity& entity, const SubstitutionTable& table);
    void SwapBrushItemTextures(BrushItem& item, const SubstitutionTable& table);

    std::int32_t progressInterval_ = 50;
    bool abort_ = false;
    std::int64_t itemsDone_ = 0;
    std::int64_t itemsTotal_ = 0;
    std::unique_ptr<CTimer> objTimer_;
    ConversionProperties cp_;
};

// The creatable class's factory.
VELKOR_API std::shared_ptr<MirrorTools> CreateMirrorTools();

}  // namespace velkor
