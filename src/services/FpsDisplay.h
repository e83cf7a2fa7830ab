#pragma once
#include <string>

#include "engine/Object.h"

class Text;

// Debugging aid: the smoothed frame time, the frame rate, whether analytics
// is ready and the advert interval, as "16.7 ms (60 fps)-False-120".
class FpsDisplay : public Behaviour {
 public:
  void Update() override;
  // The label's text for a smoothed frame time and the services' state.
  static std::string Format(float deltaTime, bool isSupported, float adsInterval);

  Text* TxtFps = nullptr;
  float deltaTime = 0;
};
