/*
 * Shows and hides the quit question: Yes plays the click and quits through the platform, No hides
 * the popup and sets the menu's IsActive again so the menu resumes.
 */
#include "menus/PopupQuitGameHUD.h"

#include "engine/Platform.h"
#include "menus/MainMenuHUD.h"
#include "menus/MenuCommon.h"
#include "screens/HUDManager.h"

void PopupQuitGameHUD::Active() { gameObject->SetActive(true); }
void PopupQuitGameHUD::DeActive() { gameObject->SetActive(false); }

void PopupQuitGameHUD::OnPressYes() {
  menus::PlayClick();
  Platform::Current().Quit();
}

void PopupQuitGameHUD::OnPressNo() {
  menus::PlayClick();
  DeActive();
  HUDManager::Instance()->MainMenuHud->IsActive = true;
}

void PopupQuitGameHUD::UpdateBackground(const std::string& sprite) {
  if (Background) Background->sprite = sprite;
}
