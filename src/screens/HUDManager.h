#pragma once
#include <functional>
#include <string>

#include "common/Singleton.h"
#include "engine/UI.h"

class GameplayHUD;
class PopupCardDetailHUD;

// Holds every screen; all code reaches a screen through it.
class HUDManager : public Singleton<HUDManager> {
 public:
  GameplayHUD* GameplayHud = nullptr;
  PopupCardDetailHUD* PopupCardDetailHud = nullptr;
  bool HadRateMe = false;
  Image* BlackBackground = nullptr;
  float SecondToShowRatingPopup = 600;
  std::string PrivacePolicyLink;
  std::string AndroidLinkAppOrID;

  void Start() override;
  void Update() override;
  void ActiveBlackBackground(std::function<void()> onComplete);
  void DeactiveBlackBackground(std::function<void()> onComplete);
  void ResetCountDownRatingPopup();

 private:
  float currentTimeToShowRatingPopup = 0;
  bool hadShowRateMe = false;
};
