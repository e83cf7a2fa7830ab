#pragma once
#include <string>

#include "engine/Object.h"
#include "engine/UI.h"

// Asked by Play when a round is stored: continue it, or start a new match.
class PopupAskContinueHUD : public Behaviour {
 public:
  bool IsActive = false;
  Image* Background = nullptr;

  void Update() override;
  void Active();
  void DeActive();
  void OnPressContinue();
  void OnPressNewGame();
  void OnPressCloseButton();
  void UpdateBackground(const std::string& sprite);
};
