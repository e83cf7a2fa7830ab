#pragma once

// Frame clock of the current scene.
namespace Time {
float deltaTime();
float unscaledDeltaTime();
double time();
double unscaledTime();
unsigned long long frameCount();
}  // namespace Time

namespace Application {
extern int targetFrameRate;
void Quit();
}  // namespace Application
