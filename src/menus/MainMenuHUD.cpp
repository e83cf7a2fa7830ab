/*
 * Runs the menu's buttons and its back key, which asks about quitting. IsActive is cleared when a
 * popup or fade takes over, while the object itself is hidden only in Deactive's black callback.
 * Whatever returns to the menu must set IsActive again, directly or through Active().
 */
#include "menus/MainMenuHUD.h"

#include <utility>

#include "menus/MenuCommon.h"
#include "menus/PopupAskContinueHUD.h"
#include "menus/PopupMatchSettingHUD.h"
#include "menus/PopupQuitGameHUD.h"
#include "menus/PopupStatisticHUD.h"
#include "menus/SettingHUD.h"
#include "round/GameManger.h"
#include "screens/HUDManager.h"
#include "services/AdNetworksManager.h"
#include "services/OnlineServicesManager.h"
#include "storage/DataManager.h"

void MainMenuHUD::Update() {
  if (IsActive && menus::TakeBackKey()) {
    menus::PlayClick();
    if (QuitGameHud) QuitGameHud->Active();
    IsActive = false;
  }
}

void MainMenuHUD::OnPlayButtonPress() {
  menus::PlayClick();
  menus::LogEvent(T::MAINMENU, T::CLICK_ACTION, "play");
  // A stored game leads to the continue question; otherwise the match settings open at once.
  if (DataManager::Instance()->HadSaveGame()) {
    if (AskContinueHud) AskContinueHud->Active();
  } else if (PopupMatchSettingHUD* matchSetting = HUDManager::Instance()->MatchSettingHud) {
    matchSetting->Active();
  }
  IsActive = false;
}

void MainMenuHUD::OnSettingButtonPress() {
  menus::PlayClick();
  IsActive = false;
  // The settings open from the callback, and the menu already ignores the back key while that is
  // pending.
  AdNetworksManager::Instance()->showInterstitialA([] {
    menus::LogEvent(T::MAINMENU, T::CLICK_ACTION, "settings");
    if (SettingHUD* settings = HUDManager::Instance()->SettingHud) settings->Active(SettingType::Setting);
  });
}

void MainMenuHUD::OnStatisticsButtonPress() {
  menus::PlayClick();
  IsActive = false;
  AdNetworksManager::Instance()->showInterstitialA([this] {
    menus::LogEvent(T::MAINMENU, T::CLICK_ACTION, "statistics");
    if (StatisticHUD) StatisticHUD->Active();
  });
}

void MainMenuHUD::UpdateBackground(const std::string& sprite) {
  if (Background) Background->sprite = sprite;
}

void MainMenuHUD::Deactive(std::function<void()> callback) {
  IsActive = false;
  HUDManager* manager = HUDManager::Instance();
  // The object is hidden in the black callback, so the switch isn't seen. Lifting the fade comes
  // last, after the caller's callback has prepared what appears.
  manager->ActiveBlackBackground([this, manager, callback = std::move(callback)] {
    gameObject->SetActive(false);
    if (callback) callback();
    manager->DeactiveBlackBackground(nullptr);
  });
}

void MainMenuHUD::Active(std::function<void()> callback) {
  HUDManager* manager = HUDManager::Instance();
  manager->ActiveBlackBackground([this, manager, callback = std::move(callback)] {
    gameObject->SetActive(true);
    IsActive = true;
    if (callback) callback();
    // Set after the callback, which therefore runs before the state becomes Quit.
    GameManger::Instance()->SetCurrentState(GameState::Quit);
    manager->DeactiveBlackBackground(nullptr);
  });
}
