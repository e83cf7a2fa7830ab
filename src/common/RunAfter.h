#pragma once
#include <functional>

#include "engine/Routine.h"

// Runs `action` once after `timeDelay` seconds of frame time. With no action
// the routine ends at once. The handle lets the owner cancel it.
RoutineHandle RunAfter(std::function<void()> action, double timeDelay);
