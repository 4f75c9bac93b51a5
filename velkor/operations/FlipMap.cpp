#include <cmath>
#include <string>
#include <vector>

#include "velkor/text/MapTextRules.h"
#include "velkor/model/MessageTable.h"
#include "velkor/operations/detail/EntityFacing.h"
#include "velkor/operations/detail/MirrorToolsImpl.h"
#include "velkor/transforms/detail/VectorMath.h"

namespace velkor {

namespace {
constexpr std::int32_t kNoticeTextureNotLocked = 231;

std::string NumberText(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    return maptext::FormatMapNumber(value);
}
}  // namespace

void MirrorTools::Impl::CheckTransformArguments(std::string_view routine, AxisConstants axis, double degrees,
                                                const vec3_t& origin) {
    using namespace messages;
    if (axis != xAxis && axis != yAxis && axis != zAxis)
        RaiseError(msgInvalidAxis, routine, {std::to_string(static_cast<std::int32_t>(axis))});
    if (!std::isfinite(degrees)) RaiseError(msgInvalidNumber, routine, {"Degrees", NumberText(degrees)});
    if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z))
        RaiseError(msgInvalidNumber, routine,
                   {"Origin", NumberText(origin.x) + " " + NumberText(origin.y) + " " + NumberText(origin.z)});
}

void MirrorTools::Impl::TransformMap(MapFile& map, AxisConstants axis, bool rotate, double degrees,
                                     bool TextureLock, const vec3_t& origin) {
    BeginOperation();
    const auto entities = map.Entities();  // refused while the map loads or saves
    itemsDone_ = 0;
    itemsTotal_ = static_cast<std::int64_t>(entities->Count()) + map.TotalBrushCount();
    teleportTargets_ = facing::TeleportTargets(*entities);
    // By position, and holding each entity: handlers run at every check point and may change the collection.
    for (std::int32_t i = 1; i <= entities->Count(); ++i) {
        const std::shared_ptr<Entity> entity = entities->Item(i);
        TransformEntityOrigin(*entity, axis, rotate, degrees, origin);
        TurnEntityFacing(*entity, axis, rotate, degrees);
        if (const Brushes* brushes = entity->BrushesIfAny()) {
            for (std::int32_t j = 1; j <= brushes->Count(); ++j) {
                // No client code runs until the check point, so the item needs no reference of its own. The
                // faces are changed in place: the face functions change all of them or none.
                BrushItem* item = brushes->Item(j).get();
                if (auto* brush = dynamic_cast<Brush*>(item); brush && brush->IsValve220()) {
                    TransformEditorForm(*brush, axis, rotate, degrees, TextureLock, origin);
                } else if (brush) {
                    // Decoded into an array kept between brushes, changed there and stored back whole. The
                    // planes stay as they were, so the store keeps them as given: a plane made from the
                    // points is made once, on the first transform.
                    thread_local std::vector<face_t> faces;
                    brush->Store().ReadAll(faces);
                    const std::vector<std::size_t> unlocked =
                        rotate ? vecmath::RotateBrushFaces(faces, axis, degrees, TextureLock, origin)
                               : vecmath::FlipBrushFaces(faces, axis, TextureLock, origin);
                    brush->Store().Assign(faces, FaceStore::Planes::AsGiven);
                    if (!unlocked.empty()) NotifyUnlockedFaces(*brush, unlocked, i - 1, j - 1);
                } else if (auto* patch = dynamic_cast<PatchDef2*>(item)) {
                    // A patch's texture coordinates sit on its control points; a rotation keeps their order,
                    // so it needs no lock. A mirror reverses the order and takes the pairs along when locked.
                    if (rotate)
                        vecmath::RotateBrushFaces(patch->facesRef(), axis, degrees, false, origin);
                    else
                        vecmath::FlipBrushFaces(patch->facesRef(), axis, TextureLock, origin);
                } else if (auto* def = dynamic_cast<BrushDef*>(item)) {
                    TransformEditorForm(*def, axis, rotate, degrees, TextureLock, origin);
                }
                ItemDone();
            }
        }
        ItemDone();
    }
    Notify("", ntProgressOnly);
}

void MirrorTools::Impl::TransformEntityOrigin(Entity& entity, AxisConstants axis, bool rotate, double degrees,
                                              const vec3_t& origin) {
    const auto key = entity.FindKey("origin");
    if (!key) return;
    // As the game reads it: three numbers apart by any white space; text after the third is dropped. Fewer
    // than three numbers leave the key as it is.
    double xyz[3];
    if (!facing::ReadVectorKey(key->Value(), xyz)) return;
    std::vector<face_t> point(1);
    point[0].planepts.push_back({xyz[0], xyz[1], xyz[2]});
    if (rotate)
        vecmath::RotateBrushFaces(point, axis, degrees, false, origin);
    else
        vecmath::FlipBrushFaces(point, axis, false, origin);
    const vec3_t& p = point[0].planepts[0];
    using maptext::FormatMapNumber;
    key->Value(FormatMapNumber(p.x) + ' ' + FormatMapNumber(p.y) + ' ' + FormatMapNumber(p.z));
}

void MirrorTools::Impl::TurnEntityFacing(Entity& entity, AxisConstants axis, bool rotate, double degrees) {
    const auto change =
        facing::TurnFacing(entity, {!rotate, static_cast<std::int32_t>(axis), degrees, &teleportTargets_});
    if (!change) return;
    if (change->told)
        Notify(change->message, {change->oldText, change->newText, entity.Classname()}, ntChangedEntityAngle);
    // Also an unchanged angle is written: -90 becomes 270. A handler may have changed the keys meanwhile.
    const auto& keys = entity.Keys();
    if (change->removeAngle && keys->Exists("angle")) keys->Remove("angle");
    if (const auto key = keys->Item(change->key))
        key->Value(change->newText);
    else
        keys->Add(change->key, change->newText);
}

void MirrorTools::Impl::NotifyUnlockedFaces(const Brush& brush, const std::vector<std::size_t>& unlocked,
                                            std::int32_t entityNumber, std::int32_t brushNumber) {
    // Every text first: a handler may change the brush.
    std::vector<std::string> texts;
    for (std::size_t face : unlocked) {
        texts.push_back(messages::LibraryMessages().Format(
            kNoticeTextureNotLocked, {brush.Store().TextureName(face), std::to_string(entityNumber),
                                      std::to_string(brushNumber), std::to_string(face)}));
    }
    for (const std::string& text : texts) Notify(text, ntTextureNotLocked);
}

}  // namespace velkor
