#pragma once
#include <string>

#include "engine/Object.h"
#include "engine/UI.h"

// "Quit?" over the main menu. It takes no key itself: as every dialog, it
// is answered by the keyboard's dialog keys (Escape presses No, Enter Yes).
class PopupQuitGameHUD : public Behaviour {
 public:
  Image* Background = nullptr;

  void Active();
  void DeActive();
  void OnPressYes();
  void OnPressNo();
  void UpdateBackground(const std::string& sprite);
};
