#pragma once
#include "engine/Object.h"
#include "engine/UI.h"

// The rules of the game, opened from the settings screen.
class PopupHelpHUD : public Behaviour {
 public:
  bool IsActive = false;
  float FontSize_1 = 80;  // wide screens (aspect above 1.6)
  float FontSize_2 = 70;  // the rest
  Text* Text_1 = nullptr;
  Text* Text_2 = nullptr;
  Text* Text_3 = nullptr;
  Text* Text_4 = nullptr;

  void Update() override;
  void Active();
  void DeActive();
  void OnPressButtonClose();

  // The size for a screen of this many pixels.
  float TextSizeFor(int width, int height) const;

 private:
  void ApplyTextSize();
  bool textSizeApplied = false;
};
