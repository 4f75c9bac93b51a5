// Scratch file names for the map reader targets.
#pragma once

#include <unistd.h>

#include <string>

namespace fuzzing {

// In memory where the system offers it: a save syncs its file, which on a disk would bound the run rate.
inline std::string ScratchPath(const char* target, const char* what) {
    const char* dir = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(dir) + "/" + target + "-" + std::to_string(::getpid()) + "-" + what + ".map";
}

}  // namespace fuzzing
