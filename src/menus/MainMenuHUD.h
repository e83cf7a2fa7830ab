#pragma once
#include <functional>
#include <string>

#include "engine/Object.h"
#include "engine/UI.h"

class PopupAskContinueHUD;
class PopupStatisticHUD;
class PopupQuitGameHUD;

// The screen seen at start and whenever a match is left: Play, Settings,
// Statistics, and the back key to quit. IsActive says whether the menu
// itself answers the back key; it stays visible under its popups.
class MainMenuHUD : public Behaviour {
 public:
  bool IsActive = true;
  PopupAskContinueHUD* AskContinueHud = nullptr;
  PopupStatisticHUD* StatisticHUD = nullptr;
  PopupQuitGameHUD* QuitGameHud = nullptr;
  Image* Background = nullptr;

  void Update() override;

  void OnPlayButtonPress();
  void OnSettingButtonPress();
  void OnStatisticsButtonPress();
  void UpdateBackground(const std::string& sprite);
  // Leaves the menu behind the black fade; the callback runs while the screen is black.
  void Deactive(std::function<void()> callback);
  // Comes back behind the black fade and ends any round on the table.
  void Active(std::function<void()> callback);
};
