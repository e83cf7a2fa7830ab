#pragma once
#include <functional>
#include <optional>
#include <string>

#include "common/Durations.h"
#include "common/Singleton.h"
#include "engine/UI.h"

class GameplayHUD;
class MainMenuHUD;
class SettingHUD;
class PopupMatchSettingHUD;
class PopupCardDetailHUD;
class PopupRating;

// Holds every screen; all code reaches a screen through it. Also owns the
// black fade between the table and the menu, and the rating prompt timer.
class HUDManager : public Singleton<HUDManager> {
 public:
  GameplayHUD* GameplayHud = nullptr;
  MainMenuHUD* MainMenuHud = nullptr;
  SettingHUD* SettingHud = nullptr;
  PopupMatchSettingHUD* MatchSettingHud = nullptr;
  PopupCardDetailHUD* PopupCardDetailHud = nullptr;
  PopupRating* RatingHud = nullptr;
  bool HadRateMe = false;
  Image* BlackBackground = nullptr;
  float SecondToShowRatingPopup = kRatingPopupSeconds;
  std::string PrivacePolicyLink;
  std::string AndroidLinkAppOrID;

  // Calls into the screens that are built by the menu module. Each one is
  // wired together with its screen; an empty one means the screen is not in
  // this scene, and the call is skipped.
  struct ScreenCalls {
    std::function<void()> settingInit;                          // SettingHud->Init()
    std::function<void()> matchSettingInit;                     // MatchSettingHud->Init()
    std::function<void()> settingActiveInGame;                  // SettingHud->Active(SettingInGame)
    std::function<void(std::function<void()>)> mainMenuActive;  // MainMenuHud->Active(callback)
    std::function<bool()> mainMenuIsActive;                     // MainMenuHud->IsActive
    std::function<void(bool)> setMainMenuIsActive;              // MainMenuHud->IsActive = v
    std::function<void()> ratingActive;                         // RatingHud->Active()
  } Screens;

  void Start() override;
  void Update() override;
  // While the rating prompt is still to come: when its countdown runs out,
  // and at once when it has and the main menu is up.
  std::optional<double> NextUpdateTime() const override;
  void ActiveBlackBackground(std::function<void()> onComplete);
  void DeactiveBlackBackground(std::function<void()> onComplete);
  void ResetCountDownRatingPopup();

  float CurrentTimeToShowRatingPopup() const { return currentTimeToShowRatingPopup; }
  bool HadShowRateMe() const { return hadShowRateMe; }

 private:
  void FadeBlackBackground(float to, std::function<void()> onComplete);
  void SyncBlackBackgroundTouch();
  bool MainMenuIsActive() const { return Screens.mainMenuIsActive && Screens.mainMenuIsActive(); }

  float currentTimeToShowRatingPopup = 0;
  bool hadShowRateMe = false;
};

// The table's HUD, or nullptr in a scene built without one.
inline GameplayHUD* TableHud() {
  HUDManager* m = HUDManager::Instance();
  return m ? m->GameplayHud : nullptr;
}
