/*
 * Handles the choice between resuming the stored round and setting up a new match. IsActive gates
 * the back key and changes together with the object's visibility. Each exit passes control on: to
 * the table, the match settings or the menu.
 */
#include "menus/PopupAskContinueHUD.h"

#include "menus/MainMenuHUD.h"
#include "menus/MenuCommon.h"
#include "menus/PopupMatchSettingHUD.h"
#include "round/GameManger.h"
#include "screens/HUDManager.h"

void PopupAskContinueHUD::Update() {
  if (IsActive && menus::TakeBackKey()) OnPressCloseButton();
}

void PopupAskContinueHUD::Active() {
  gameObject->SetActive(true);
  IsActive = true;
}

void PopupAskContinueHUD::DeActive() {
  gameObject->SetActive(false);
  IsActive = false;
}

void PopupAskContinueHUD::OnPressContinue() {
  menus::PlayClick();
  // The round is rebuilt under the menu, so it is on the table when the fade clears.
  GameManger::Instance()->LoadAndInitGameSave();
  // The popup closes in the callback, once the screen is black, rather than vanishing over the
  // menu.
  HUDManager::Instance()->MainMenuHud->Deactive([this] { DeActive(); });
}

void PopupAskContinueHUD::OnPressNewGame() {
  menus::PlayClick();
  DeActive();
  if (PopupMatchSettingHUD* matchSetting = HUDManager::Instance()->MatchSettingHud) matchSetting->Active();
}

void PopupAskContinueHUD::OnPressCloseButton() {
  DeActive();
  // The menu answers the back key again, but not a press TakeBackKey has already given out this
  // frame.
  HUDManager::Instance()->MainMenuHud->IsActive = true;
  menus::PlayClick();
}

void PopupAskContinueHUD::UpdateBackground(const std::string& sprite) {
  if (Background) Background->sprite = sprite;
}
