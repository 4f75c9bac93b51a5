// An entity's facing as the game reads it, written from the game's spawn code for the tests: "angle" sets the
// yaw alone, "angles" pitch, yaw and roll, the later key winning; a mover whose angles are (0, -1, 0) or
// (0, -2, 0) travels up or down; otherwise AngleVectors gives forward and up. The compiler builds a model's
// orientation from the same numbers in the same sense.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "velkor/model/Entity.h"
#include "velkor/model/Keys.h"
#include "velkor/model/Records.h"

namespace facingreader {

struct Facing {
    velkor::vec3_t forward{1, 0, 0};
    velkor::vec3_t up{0, 0, 1};
    double pitch = 0, yaw = 0, roll = 0;
};

inline bool IsMover(const std::string& classname) {
    for (const char* c : {"func_door", "func_button", "shooter_rocket", "shooter_grenade", "shooter_plasma",
                          "target_push", "target_laser"})
        if (classname == c) return true;
    return false;
}

inline Facing Read(const std::string& classname, const std::vector<std::pair<std::string, std::string>>& keys) {
    float angles[3] = {0, 0, 0};
    for (const auto& [key, value] : keys) {
        if (key == "angle") {
            angles[0] = 0;
            angles[1] = static_cast<float>(std::atof(value.c_str()));
            angles[2] = 0;
        } else if (key == "angles") {
            std::sscanf(value.c_str(), "%f %f %f", &angles[0], &angles[1], &angles[2]);
        }
    }
    Facing f;
    f.pitch = static_cast<double>(angles[0]);
    f.yaw = static_cast<double>(angles[1]);
    f.roll = static_cast<double>(angles[2]);
    if (IsMover(classname) && angles[0] == 0 && angles[2] == 0 && (angles[1] == -1 || angles[1] == -2)) {
        f.forward = {0, 0, angles[1] == -1 ? 1.0 : -1.0};
        return f;
    }
    const double k = std::numbers::pi / 180;
    const double sp = std::sin(f.pitch * k), cp = std::cos(f.pitch * k), sy = std::sin(f.yaw * k),
                 cy = std::cos(f.yaw * k), sr = std::sin(f.roll * k), cr = std::cos(f.roll * k);
    f.forward = {cp * cy, cp * sy, -sp};
    f.up = {cr * sp * cy + -sr * -sy, cr * sp * sy + -sr * cy, cr * cp};
    return f;
}

inline Facing Read(const velkor::Entity& entity) {
    std::vector<std::pair<std::string, std::string>> keys;
    if (const auto* all = entity.KeysIfAny())
        for (const auto& key : *all) keys.emplace_back(key->Name(), key->Value());
    return Read(entity.Classname(), keys);
}

}  // namespace facingreader
