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
  Text* TextKeys = nullptr;      // the keyboard's keys, after the rules
  ScrollRect* Scroll = nullptr;  // the texts' scroll area: the arrows and Page Up/Down move it
  float KeyScrollStep = 90;      // canvas units for one arrow press

  void Update() override;
  void Active();
  void DeActive();
  void OnPressButtonClose();

  // The size for a screen of this many pixels.
  float TextSizeFor(int width, int height) const;

 private:
  void ApplyTextSize();
  void ScrollByKeys();
  bool textSizeApplied = false;
};
