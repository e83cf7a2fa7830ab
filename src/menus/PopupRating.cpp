#include "menus/PopupRating.h"

#include "menus/MainMenuHUD.h"
#include "menus/MenuCommon.h"
#include "screens/HUDManager.h"
#include "services/OnlineServicesManager.h"
#include "storage/DataManager.h"

void PopupRating::Update() {
  if (IsActive && menus::TakeBackKey()) OnPressNotNow();
}

void PopupRating::OnApplicationPause(bool paused) {
  if (paused) HideAsPaused();
}

void PopupRating::Active() {
  IsActive = true;
  gameObject->SetActive(true);
}

void PopupRating::DeActive() {
  IsActive = false;
  gameObject->SetActive(false);
}

void PopupRating::OnPressNotNow() {
  HUDManager::Instance()->ResetCountDownRatingPopup();
  DeActive();
}

void PopupRating::OnPressClose() { OnPressNotNow(); }

void PopupRating::OnPressRateMe() {
  menus::OpenStorePage();
  menus::LogEvent(T::SETTING_SCENE, "click_button", "rate");
  DataManager::Instance()->SaveRateMe();
  HUDManager::Instance()->HadRateMe = true;
  // On a phone the store page pauses the game and the pause hides the
  // prompt; a desktop browser pauses nothing, so the prompt goes the same way here.
  HideAsPaused();
}

void PopupRating::UpdateBackground(const std::string& sprite) {
  if (Background) Background->sprite = sprite;
}

// The prompt was covering the menu: the menu takes the back key again.
void PopupRating::HideAsPaused() {
  if (!IsActive) return;
  DeActive();
  if (MainMenuHUD* menu = HUDManager::Instance()->MainMenuHud) menu->IsActive = true;
}
