#pragma once
#include <optional>
#include <string>

#include "engine/Object.h"

class Text;

// Debugging aid: the smoothed frame time, the frame rate, whether analytics
// is ready and the advert interval, as "16.7 ms (60 fps)-False-120". The
// time is smoothed every frame but shown afresh only every kRefreshSeconds
// (the services' part at once): a label changing every frame would itself
// keep an idle window drawing at the full frame rate.
class FpsDisplay : public Behaviour {
 public:
  void Update() override;
  // The next refresh of the frame time, kRefreshSeconds of real time after the last.
  std::optional<double> NextUpdateTime() const override;
  // The label's text for a smoothed frame time and the services' state.
  static std::string Format(float deltaTime, bool isSupported, float adsInterval);

  static constexpr float kRefreshSeconds = 0.5f;

  Text* TxtFps = nullptr;
  float deltaTime = 0;

 private:
  double shownAt_ = -1;  // unscaled time the frame time was last shown
  bool shownReady_ = false;
  float shownInterval_ = 0;
};
