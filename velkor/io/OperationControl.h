// Kept for code written against 1.4: the operation control now lives in its own layer.
#pragma once

#include "velkor/control/OperationControl.h"
