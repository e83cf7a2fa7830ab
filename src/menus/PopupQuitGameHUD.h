#pragma once
#include <string>

#include "engine/Object.h"
#include "engine/UI.h"

// "Quit?" over the main menu. It does not answer the back key: a second
// press while it is up does nothing.
class PopupQuitGameHUD : public Behaviour {
 public:
  Image* Background = nullptr;

  void Active();
  void DeActive();
  void OnPressYes();
  void OnPressNo();
  void UpdateBackground(const std::string& sprite);
};
