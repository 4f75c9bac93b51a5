#include "velkor/operations/detail/EntityFacing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "velkor/text/MapTextRules.h"
#include "velkor/model/KeyedCollection.h"
#include "velkor/transforms/detail/VectorMath.h"

namespace velkor::facing {

namespace {

using K = FacingKind;

// From the game's spawn table and spawn functions and the compiler's model code: each reads the class's
// "angle"/"angles" and takes a missing one as 0.
constexpr std::array<FacingClass, 23> kFacingClasses{{
    // Movers and shooters: G_SetMovedir turns the angle into the direction of travel or fire.
    {"func_door", K::Travel, false},
    {"func_button", K::Travel, false},
    {"shooter_rocket", K::Travel, true},
    {"shooter_grenade", K::Travel, true},
    {"shooter_plasma", K::Travel, true},
    {"target_push", K::Travel, true},
    {"target_laser", K::Travel, true},
    // Where players appear and look: spawn points and starts of every game type, teleporter destinations.
    {"info_player_start", K::View, false},
    {"info_player_deathmatch", K::View, false},
    {"info_player_dd", K::View, false},
    {"info_player_dd_red", K::View, false},
    {"info_player_dd_blue", K::View, false},
    {"info_player_dom_red", K::View, false},
    {"info_player_dom_blue", K::View, false},
    {"team_CTF_redplayer", K::View, false},
    {"team_CTF_blueplayer", K::View, false},
    {"team_CTF_redspawn", K::View, false},
    {"team_CTF_bluespawn", K::View, false},
    {"misc_teleporter_dest", K::View, false},
    // Views aimed at their target when they have one.
    {"info_player_intermission", K::View, true},
    {"misc_portal_camera", K::View, true},
    // Models the compiler places by "angle" or "angles".
    {"misc_model", K::Model, false},
    {"misc_gamemodel", K::Model, false},
}};

constexpr double kDegrees = 180 / std::numbers::pi;

// Degrees as a key holds them: rounded to the written precision first, so that a float error just below 0
// does not become 360.
double Written(double degrees) noexcept {
    const double r = std::round(degrees * 1e8) / 1e8;
    return r + 0.0;  // no "-0"
}

double WrittenYaw(double degrees) noexcept { return Written(vecmath::NormalizeDegrees(Written(degrees))); }

std::string Text(double value) { return maptext::FormatMapNumber(value + 0.0); }

std::string AnglesText(double pitch, double yaw, double roll) {
    return Text(pitch) + ' ' + Text(yaw) + ' ' + Text(roll);
}

// The linear part of the transform, applied to a direction.
vec3_t Apply(const FacingTransform& t, const vec3_t& v) noexcept {
    if (t.mirror) {
        vec3_t r = v;
        (t.axis == 0 ? r.x : t.axis == 1 ? r.y : r.z) *= -1;
        return r;
    }
    // A positive turn is clockwise seen from the axis's positive end: the right-handed turn by -degrees.
    double c = 0, s = 0;
    if (t.degrees == 180) {
        c = -1;
    } else {
        const double theta = -t.degrees / kDegrees;
        c = std::cos(theta);
        s = std::sin(theta);
    }
    switch (t.axis) {
        case 0: return {v.x, c * v.y - s * v.z, s * v.y + c * v.z};
        case 1: return {c * v.x + s * v.z, v.y, -s * v.x + c * v.z};
        default: return {c * v.x - s * v.y, s * v.x + c * v.y, v.z};
    }
}

struct Orientation {
    double pitch = 0, yaw = 0, roll = 0;
};

// Pitch and yaw of a direction; roll 0.
Orientation FromForward(const vec3_t& f) noexcept {
    Orientation o;
    o.pitch = -std::asin(std::clamp(f.z, -1.0, 1.0)) * kDegrees;
    o.yaw = std::hypot(f.x, f.y) < 1e-12 ? 0 : std::atan2(f.y, f.x) * kDegrees;
    return o;
}

// Pitch, yaw and roll of the rotation with these forward and up directions.
Orientation FromAxes(const vec3_t& f, const vec3_t& u) noexcept {
    const vec3_t left = vecmath::VecCross(u, f);
    Orientation o;
    o.pitch = -std::asin(std::clamp(f.z, -1.0, 1.0)) * kDegrees;
    if (std::hypot(f.x, f.y) < 1e-9) {
        // Looking straight up or down: yaw and roll turn about one line; all of it is taken as yaw.
        o.yaw = std::atan2(-left.x, left.y) * kDegrees;
        o.roll = 0;
    } else {
        o.yaw = std::atan2(f.y, f.x) * kDegrees;
        o.roll = std::atan2(left.z, u.z) * kDegrees;
    }
    return o;
}

bool ReadNumber(std::string_view& rest, double& value) noexcept {
    const auto start = rest.find_first_not_of(" \t\n\r\f\v");
    if (start == std::string_view::npos) return false;
    rest.remove_prefix(start);
    const auto end = std::min(rest.find_first_of(" \t\n\r\f\v"), rest.size());
    if (!maptext::TryParseMapNumber(rest.substr(0, end), value)) return false;
    rest.remove_prefix(end);
    return true;
}

}  // namespace

std::span<const FacingClass> FacingClasses() noexcept { return kFacingClasses; }

const FacingClass* FindFacingClass(std::string_view classname) noexcept {
    for (const auto& c : kFacingClasses)
        if (text::EqualsIgnoreCase(classname, c.classname)) return &c;
    return nullptr;
}

bool ReadVectorKey(std::string_view text, double (&xyz)[3]) noexcept {
    for (double& v : xyz)
        if (!ReadNumber(text, v)) return false;
    return true;
}

void OrientationAxes(double pitch, double yaw, double roll, vec3_t& forward, vec3_t& up) noexcept {
    const double p = pitch / kDegrees, y = yaw / kDegrees, r = roll / kDegrees;
    const double sp = std::sin(p), cp = std::cos(p), sy = std::sin(y), cy = std::cos(y), sr = std::sin(r),
                 cr = std::cos(r);
    forward = {cp * cy, cp * sy, -sp};
    up = {cr * sp * cy + sr * sy, cr * sp * sy - sr * cy, cr * cp};
}

std::unordered_set<std::string> TeleportTargets(const Entities& entities) {
    std::unordered_set<std::string> targets;
    for (const auto& entity : entities) {
        const auto key = entity->FindKey("classname");
        const std::string_view classname = key ? std::string_view(key->Value()) : std::string_view();
        if (!text::EqualsIgnoreCase(classname, "trigger_teleport") &&
            !text::EqualsIgnoreCase(classname, "target_teleporter"))
            continue;
        if (const auto target = entity->FindKey("target"); target && !target->Value().empty())
            targets.insert(text::ToLowerAscii(target->Value()));
    }
    return targets;
}

namespace {

// The facing an entity holds, as read from its keys.
struct HeldFacing {
    Orientation source;
    std::string oldText;
    bool fromAngles = false;
    bool vertical = false;  // "angle" -1 or -2 of a mover
    bool present = false;   // "angle" or "angles" is there
    bool hasAngle = false;
};

// The row of the class table that tells how the game reads the entity's facing; teleport destinations by
// the name a teleporter targets.
const FacingClass* RowOf(const Entity& entity, const FacingTransform& t) {
    static constexpr FacingClass kTeleportDestination{"", K::View, false};
    // The classname as stored: no copy per entity on the transforms' path.
    const auto classKey = entity.FindKey("classname");
    const FacingClass* row = FindFacingClass(classKey ? std::string_view(classKey->Value()) : std::string_view());
    if (!row && t.teleportTargets && !t.teleportTargets->empty()) {
        const auto name = entity.FindKey("targetname");
        if (name && t.teleportTargets->count(text::ToLowerAscii(name->Value()))) row = &kTeleportDestination;
    }
    return row;
}

// Nothing when a key does not read as numbers, or when a missing key is not one the game reads.
std::optional<HeldFacing> ReadHeldFacing(const Entity& entity, const FacingClass* row, FacingKind kind) {
    const auto anglesKey = entity.FindKey("angles");
    const auto angleKey = entity.FindKey("angle");
    HeldFacing held;
    held.present = anglesKey || angleKey;
    held.hasAngle = static_cast<bool>(angleKey);
    if (anglesKey) {
        double pyr[3];
        if (!ReadVectorKey(anglesKey->Value(), pyr)) return std::nullopt;
        held.source = {pyr[0], pyr[1], pyr[2]};
        held.oldText = anglesKey->Value();
        held.fromAngles = true;
    } else if (angleKey) {
        double a = 0;
        if (!maptext::TryParseMapNumber(angleKey->Value(), a)) return std::nullopt;
        held.oldText = angleKey->Value();
        held.source.yaw = a;
        if (kind == K::Travel && (a == -1 || a == -2)) {
            held.vertical = true;
            held.source = {a == -1 ? -90.0 : 90.0, 0, 0};
        }
    } else {
        // A missing key faces +x: written only for a class the game turns by it.
        if (!row) return std::nullopt;
        if (row->onlyWithoutTarget) {
            const auto target = entity.FindKey("target");
            if (target && !target->Value().empty()) return std::nullopt;
        }
    }
    return held;
}

// A level yaw turned about z or mirrored in x or y stays a level yaw: the exact rules of the key.
std::optional<FacingChange> TurnLevelYaw(const HeldFacing& held, const FacingTransform& t, bool mirroredModel) {
    FacingChange change{"angle", held.oldText, {}, mirroredModel ? msgChangedMirroredModelAngle : msgChangedAngle};
    const double current = vecmath::NormalizeDegrees(held.source.yaw);
    double angle = current;
    if (!t.mirror)
        angle = current - t.degrees;
    else if (t.axis == 0)
        angle = (current <= 180 ? 180.0 : -180.0) - current;
    else
        angle = -current;
    change.newText = maptext::FormatMapNumber(vecmath::NormalizeDegrees(angle));
    double written = 0;
    maptext::TryParseMapNumber(change.newText, written);
    // A turn about z tells every angle it reads; a mirror tells a change only.
    change.told = written != current || (!t.mirror && held.present);
    if (!held.present && !change.told) return std::nullopt;
    return change;
}

// Every other case: the facing's directions turned, and read back as the game reads them.
std::optional<FacingChange> TurnDirections(const HeldFacing& held, const FacingTransform& t, FacingKind kind,
                                           bool mirroredModel) {
    const Orientation& source = held.source;
    vec3_t forward, up;
    OrientationAxes(source.pitch, source.yaw, source.roll, forward, up);
    forward = Apply(t, forward);
    Orientation turned;
    const bool wholeOrientation = kind == K::Model || Written(source.roll) != 0;
    if (wholeOrientation) {
        turned = FromAxes(forward, Apply(t, up));
    } else {
        turned = FromForward(forward);
        turned.roll = source.roll;
    }
    const double pitch = Written(turned.pitch), yaw = WrittenYaw(turned.yaw),
                 roll = Written(vecmath::NormalizeDegrees(Written(turned.roll)));
    const double rollText = roll == 360 ? 0 : roll;

    FacingChange change;
    change.oldText = held.oldText;
    if (!held.fromAngles && kind == K::Travel && std::fabs(pitch) == 90) {
        change.key = "angle";
        change.newText = pitch < 0 ? "-1" : "-2";
    } else if (!held.fromAngles && pitch == 0 && rollText == 0) {
        change.key = "angle";
        change.newText = Text(yaw == 360 ? 0 : yaw);
    } else {
        change.key = "angles";
        change.newText = AnglesText(pitch, yaw == 360 ? 0 : yaw, rollText);
        // Both keys set the same facing in the game, the later one winning: only "angles" stays.
        change.removeAngle = held.hasAngle;
    }
    if (change.key == "angle")
        change.message = mirroredModel ? msgChangedMirroredModelAngle : msgChangedAngle;
    else
        change.message = mirroredModel ? msgChangedMirroredModelAngles : msgChangedAngles;
    const bool sameKey = held.fromAngles ? change.key == "angles" : change.key == "angle";
    if (held.present && sameKey && change.newText == held.oldText) return std::nullopt;
    if (!held.present && change.key == "angle" && change.newText == "0") return std::nullopt;
    change.told = true;
    return change;
}

}  // namespace

std::optional<FacingChange> TurnFacing(const Entity& entity, const FacingTransform& t) {
    const FacingClass* row = RowOf(entity, t);
    // Classes outside the table keep the rule movers follow: -1 and -2 are up and down.
    const FacingKind kind = row ? row->kind : K::Travel;
    const bool mirroredModel = t.mirror && kind == K::Model;
    const auto held = ReadHeldFacing(entity, row, kind);
    if (!held) return std::nullopt;
    const bool levelYaw = !held->fromAngles && !held->vertical;
    if (levelYaw && (t.mirror ? t.axis != 2 : t.axis == 2)) return TurnLevelYaw(*held, t, mirroredModel);
    if (levelYaw && t.mirror && t.axis == 2 && kind != K::Model) return std::nullopt;
    return TurnDirections(*held, t, kind, mirroredModel);
}

}  // namespace velkor::facing
