#pragma once
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "menus/MainMenuHUD.h"
#include "menus/PopupAskContinueHUD.h"
#include "menus/PopupConfirmHUD.h"
#include "menus/PopupHelpHUD.h"
#include "menus/PopupMatchSettingHUD.h"
#include "menus/PopupQuitGameHUD.h"
#include "menus/PopupRating.h"
#include "menus/PopupStatisticHUD.h"
#include "menus/SettingHUD.h"
#include "screens/HUDManager.h"
#include "services/OnlineServicesManager.h"

// Readable failures for the analytics sink.
inline void PrintTo(const AnalyticsEvent& e, std::ostream* os) {
  *os << e.name << " / " << e.parameter << " = ";
  if (const auto* text = std::get_if<std::string>(&e.value))
    *os << '"' << *text << '"';
  else
    *os << std::get<int>(e.value);
}

// The whole scene as a player meets it: on the main menu, with the analytics
// sink ready from the first frame so start-up events can be read.
class MenuFixture : public GameFixture {
 protected:
  void SetUp() override {
    autoBuild = false;
    GameFixture::SetUp();
    BuildMenuScene();
  }

  SceneOptions Options() const override {
    SceneOptions o = GameFixture::Options();
    o.startOnMainMenu = true;
    return o;
  }

  // A fresh scene over the same preference store (a restart of the game).
  void BuildMenuScene() {
    refs = {};
    scene.reset();
    scene = std::make_unique<Scene>();
    for (InputState* in : {&scene->pendingInput, &scene->input}) {
      in->screenWidth = 1920;
      in->screenHeight = 1080;
    }
    refs = BuildGameScene(*scene, Options());
    OnlineServicesManager::instance->SetIsSupported(true);
    scene->Tick(1.0 / 60);
  }

  HUDManager* manager() const { return refs.hud; }
  MainMenuHUD* menu() const { return refs.hud->MainMenuHud; }
  PopupAskContinueHUD* askContinue() const { return menu()->AskContinueHud; }
  PopupQuitGameHUD* quitPopup() const { return menu()->QuitGameHud; }
  PopupStatisticHUD* statistics() const { return menu()->StatisticHUD; }
  PopupMatchSettingHUD* matchSetting() const { return refs.hud->MatchSettingHud; }
  SettingHUD* settings() const { return refs.hud->SettingHud; }
  PopupHelpHUD* help() const { return refs.hud->SettingHud->PopupHelpHud; }
  PopupRating* rating() const { return refs.hud->RatingHud; }
  PopupConfirmHUD* confirm() const { return refs.hud->SettingHud->ConfirmHud; }
  Image* black() const { return refs.hud->BlackBackground; }

  static bool Shown(const Behaviour* screen) { return screen->gameObject->activeInHierarchy(); }
  std::vector<AnalyticsEvent>& Events() const { return OnlineServicesManager::instance->SentEvents; }
  int ClickCount() const {
    auto& played = Platform::Current().played;
    return static_cast<int>(std::count(played.begin(), played.end(), "Click"));
  }
  // The button named `name` anywhere under `root`.
  static Button* FindButton(const Behaviour* root, const std::string& name) {
    return FindButtonIn(&root->gameObject->transform, name);
  }
  // Black fade in, callback, fade out: a little over 1 s in all.
  void StepPastFades() { Step(1.1); }

 private:
  static Button* FindButtonIn(Transform* t, const std::string& name) {
    if (t->gameObject->name == name)
      if (auto* b = t->gameObject->GetComponent<Button>()) return b;
    for (Transform* c : t->children())
      if (Button* b = FindButtonIn(c, name)) return b;
    return nullptr;
  }
};
