// The project file of the project tests: two entries with every option, in the exact layout the profile
// routines write (no blank lines, CR LF, keys in file order).
#pragma once

#include <string>

#include "support/TestSupport.h"

namespace jobstest {

inline const std::string kProject = testsupport::WithBreaks(
    "[Global]\n"
    "TargetMapfile=/maps/ctf_twin.map\n"
    "[File1]\n"
    "Filename=/maps/half.map\n"
    "SwapTextures=1\n"
    "SwapModels=0\n"
    "AdjustTeamItems=1\n"
    "AdjustRedBlueLighting=1\n"
    "AdjustPowerupSpawnFlags=1\n"
    "Adjust3WAllianceSpawnFlags=0\n"
    "AdjustRedBlueMessage=1\n"
    "HonorDuvraKeyValue=0\n"
    "RotateMap=0\n"
    "RotateAxis=2\n"
    "RotateDegrees=0\n"
    "RotateLockTextures=0\n"
    "RotateOrigin=0 0 0\n"
    "FlipMap=0\n"
    "FlipAxis=0\n"
    "FlipLockTextures=0\n"
    "FlipOrigin=0 0 0\n"
    "[File2]\n"
    "Filename=/maps/half copy.map\n"
    "SwapTextures=0\n"
    "SwapModels=1\n"
    "AdjustTeamItems=0\n"
    "AdjustRedBlueLighting=0\n"
    "AdjustPowerupSpawnFlags=0\n"
    "Adjust3WAllianceSpawnFlags=1\n"
    "AdjustRedBlueMessage=0\n"
    "HonorDuvraKeyValue=1\n"
    "RotateMap=1\n"
    "RotateAxis=1\n"
    "RotateDegrees=22.5\n"
    "RotateLockTextures=1\n"
    "RotateOrigin=-128 64 0.125\n"
    "FlipMap=1\n"
    "FlipAxis=1\n"
    "FlipLockTextures=1\n"
    "FlipOrigin=1E+15 -0.0001 1E-05\n",
    "\r\n");

}  // namespace jobstest
