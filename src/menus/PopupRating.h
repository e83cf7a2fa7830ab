#pragma once
#include <string>

#include "engine/Object.h"
#include "engine/UI.h"

// The rate-the-game prompt, opened on the main menu by the screen manager's countdown.
class PopupRating : public Behaviour {
 public:
  bool IsActive = false;
  Image* Background = nullptr;

  void Update() override;
  // A pause hides the prompt without restarting the countdown.
  void OnApplicationPause(bool paused) override;

  void Active();
  void DeActive();
  void OnPressNotNow();
  void OnPressClose();
  void OnPressRateMe();
  void UpdateBackground(const std::string& sprite);

 private:
  void HideAsPaused();
};
