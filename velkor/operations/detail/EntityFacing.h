// How a flip or a rotation turns an entity's facing as the game and the map compiler read it: "angle" (a yaw,
// or -1 up and -2 down for a mover's travel, 0 when missing) and "angles" (pitch, yaw, roll).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>

#include "velkor/model/Entities.h"
#include "velkor/model/Entity.h"
#include "velkor/model/Records.h"

namespace velkor::facing {

// Notice texts in the library's message table.
inline constexpr std::int32_t msgChangedAngle = 212;
inline constexpr std::int32_t msgChangedAngles = 232;
inline constexpr std::int32_t msgChangedMirroredModelAngle = 233;
inline constexpr std::int32_t msgChangedMirroredModelAngles = 234;

enum class FacingKind {
    Travel,  // a direction of travel or fire (the game's G_SetMovedir): "angle" -1 is up, -2 is down
    View,    // where a player or a camera looks: a yaw and a pitch
    Model,   // a model's whole orientation (forward and up), which the compiler reads
};

struct FacingClass {
    std::string_view classname;
    FacingKind kind;
    bool onlyWithoutTarget;  // the game aims it at its target when it has one
};

// Every class whose facing the game or the compiler reads, a missing "angle" taken as 0.
std::span<const FacingClass> FacingClasses() noexcept;
// The class's row (letter case ignored); null for a class the table does not hold.
const FacingClass* FindFacingClass(std::string_view classname) noexcept;

// One transform of the whole map: a rotation by degrees (the map's clockwise sense) or a mirror, on an axis.
struct FacingTransform {
    bool mirror = false;
    std::int32_t axis = 2;
    double degrees = 0;
    // The names (in lower case) that teleporters target: an entity of another class that carries one is a
    // teleporter destination, whose facing is the view of the player it receives.
    const std::unordered_set<std::string>* teleportTargets = nullptr;
};

// The lower-cased "target" of every trigger_teleport and target_teleporter.
std::unordered_set<std::string> TeleportTargets(const Entities& entities);

// What the transform makes of the entity's facing. The notice (message with old text, new text and the
// classname) is raised when told; then key is set to newText, and "angle" is removed when removeAngle.
struct FacingChange {
    std::string key;      // "angle" or "angles"
    std::string oldText;  // the text read ("" when the key was missing)
    std::string newText;
    std::int32_t message = msgChangedAngle;
    bool told = false;
    bool removeAngle = false;  // "angles" is written and an "angle" beside it would contradict it
};

// None when the entity's facing stays as it is (or it has none the game reads, or its keys are not numbers).
std::optional<FacingChange> TurnFacing(const Entity& entity, const FacingTransform& transform);

// The three numbers of a vector key as the game reads it: separated by any white space; text after the third
// is ignored. False when there are fewer than three numbers.
bool ReadVectorKey(std::string_view text, double (&xyz)[3]) noexcept;

// Forward and up of a pitch/yaw/roll orientation, as the game's AngleVectors and the compiler's misc_model
// transform build them (pitch down positive, then yaw about z, roll about forward).
void OrientationAxes(double pitch, double yaw, double roll, vec3_t& forward, vec3_t& up) noexcept;

}  // namespace velkor::facing
