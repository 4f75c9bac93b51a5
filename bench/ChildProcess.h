// Peak memory measured honestly: the work runs in a fresh child process (this program started again), which
// reports its own high-water resident set, so nothing the parent holds or has freed is counted.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bench {

struct ChildFigures {
    std::int64_t peakBytes = 0;  // the child's VmHWM
    double seconds = 0;          // the wall time of the task itself, as the child timed it
};

// Starts this program with "--child TASK ARGS..." and waits for it; raises std::runtime_error when the child
// fails.
ChildFigures RunChild(const std::string& task, const std::vector<std::string>& args = {});

// A task returns what it built; that stays alive until the figures are taken, so tearing it down costs no time.
using ChildTask = std::function<std::shared_ptr<void>(const std::vector<std::string>& args)>;

// Call first in main: when the program was started as a child, runs the named task, prints its figures for
// the parent and returns the exit code; returns -1 otherwise. The task "idle" (nothing done) is always known.
int ChildMain(int argc, char** argv, const std::map<std::string, ChildTask>& tasks);

}  // namespace bench
