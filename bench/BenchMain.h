// Child tasks a benchmark file registers for measurements in a fresh process (see ChildProcess.h).
#pragma once

#include <map>
#include <string>

#include "ChildProcess.h"

namespace bench {

bool AddChildTask(const std::string& name, ChildTask task);
std::map<std::string, ChildTask>& ChildTasks();

}  // namespace bench
