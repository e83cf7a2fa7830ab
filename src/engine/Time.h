#pragma once
#include <optional>

// Frame clock of the current scene.
namespace Time {
float deltaTime();
float unscaledDeltaTime();
double time();
double unscaledTime();
unsigned long long frameCount();
// The earlier of two optional times or delays (either may be none).
inline std::optional<double> Earliest(std::optional<double> a, std::optional<double> b) {
  if (a && b) return *a < *b ? a : b;
  return a ? a : b;
}
}  // namespace Time

namespace Application {
extern int targetFrameRate;
void Quit();
}  // namespace Application
