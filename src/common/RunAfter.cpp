/*
 * Delays a call by running it as a routine of the current scene; without a scene nothing starts
 * and the handle is 0.
 */
#include "common/RunAfter.h"

#include "engine/Scene.h"

namespace {
Routine RunAfterRoutine(std::function<void()> action, double timeDelay) {
  if (!action) co_return;
  co_await WaitSeconds(timeDelay);
  action();
}
}  // namespace

RoutineHandle RunAfter(std::function<void()> action, double timeDelay) {
  Scene* scene = Scene::Current();
  if (!scene) return 0;
  return scene->StartRoutine(RunAfterRoutine(std::move(action), timeDelay));
}
