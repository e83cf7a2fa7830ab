#pragma once
#include <string>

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
bool OpenURL(const std::string& url);
}  // namespace Application
