#include "services/FpsDisplay.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/UI.h"
#include "services/OnlineServicesManager.h"

namespace {
// The shortest text that reads back as the same float ("120", "0.5").
std::string ShortestFloat(float v) {
  char buf[32];
#if defined(__cpp_lib_to_chars)
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::string("?");
#else
  // A standard library without floating-point to_chars: the fewest digits that read back.
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(v));
    if (std::strtof(buf, nullptr) == v) break;
  }
  return buf;
#endif
}
}  // namespace

std::string FpsDisplay::Format(float dt, bool isSupported, float adsInterval) {
  char line[64];
  const double ms = static_cast<double>(dt) * 1000.0;
  const double fps = dt > 0 ? 1.0 / static_cast<double>(dt) : 0.0;
  // Halves round away from zero, as the label's format does.
  std::snprintf(line, sizeof line, "%.1f ms (%.0f fps)", std::round(ms * 10) / 10, std::round(fps));
  return std::string(line) + "-" + (isSupported ? "True" : "False") + "-" + ShortestFloat(adsInterval);
}

std::optional<double> FpsDisplay::NextUpdateTime() const {
  Scene* scene = gameObject->scene();
  if (!TxtFps || !scene) return std::nullopt;
  if (shownAt_ < 0) return scene->time;
  // The refresh counts real time; the scene's clock may run at another rate.
  return scene->time + (shownAt_ + kRefreshSeconds - scene->unscaledTime) * scene->timeScale;
}

void FpsDisplay::Update() {
  deltaTime += (Time::unscaledDeltaTime() - deltaTime) * 0.1f;
  if (!TxtFps) return;
  OnlineServicesManager* services = OnlineServicesManager::instance;
  const bool ready = services && services->IsSupported();
  const float interval = services ? services->TimeAdsIntertital() : OnlineServicesManager::kDefaultAdsInterval;
  const double now = Time::unscaledTime();
  if (shownAt_ >= 0 && now - shownAt_ < kRefreshSeconds && ready == shownReady_ && interval == shownInterval_) return;
  shownAt_ = now;
  shownReady_ = ready;
  shownInterval_ = interval;
  std::string text = Format(deltaTime, ready, interval);
  if (text != TxtFps->text) {
    TxtFps->text = std::move(text);
    if (Scene* s = gameObject->scene()) s->dirty = true;
  }
}
