#include "menus/ScreenOpener.h"

#include <algorithm>

#include "cards/Player.h"
#include "common/Durations.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "menus/MainMenuHUD.h"
#include "menus/PopupAskContinueHUD.h"
#include "menus/PopupMatchSettingHUD.h"
#include "menus/SettingHUD.h"
#include "round/GameManger.h"
#include "screens/GameplayHUD.h"
#include "screens/HUDManager.h"
#include "screens/PopupRoundScoreHUD.h"
#include "screens/RoundItemHUD.h"
#include "screens/SimpleScrollView.h"
#include "services/HouseAdvert.h"
#include "storage/DataManager.h"

namespace {
// Nothing is fading: the black image is clear again.
bool FadeDone() {
  Image* black = HUDManager::Instance()->BlackBackground;
  return !black || black->color.a <= 0;
}
}  // namespace

const std::vector<std::string>& ScreenOpener::Names() {
  static const std::vector<std::string> names = {
      "menu",       "quit",  "continue",      "rating", "match-settings", "settings",       "help",
      "statistics", "table", "settings-game", "board",  "card-detail",    "score-animation"};
  return names;
}

bool ScreenOpener::IsKnown(const std::string& name) {
  const auto& names = Names();
  return std::find(names.begin(), names.end(), name) != names.end();
}

void ScreenOpener::Start() { StartRoutine(Open()); }

Routine ScreenOpener::Open() {
  HUDManager* manager = HUDManager::Instance();
  MainMenuHUD* menu = manager->MainMenuHud;
  const std::string target = Target;
  co_await WaitNextFrame{};  // every screen has started

  // Screens of the table, and a stored round to continue, need a match:
  // Play, New game when a round is stored, then Start, and the deal.
  const bool playRounds = target == "board" || target == "card-detail";
  const bool toRoundEnd = target == "score-animation";
  const bool needTable = target == "table" || target == "settings-game" || playRounds || toRoundEnd ||
                         (target == "continue" && !DataManager::Instance()->HadSaveGame());
  if (needTable) {
    menu->OnPlayButtonPress();
    co_await WaitNextFrame{};
    if (menu->AskContinueHud->IsActive) {
      menu->AskContinueHud->OnPressNewGame();
      co_await WaitNextFrame{};
    }
    manager->MatchSettingHud->OnPressStartMatchButton();
    while (GameManger::Instance()->CurrentState() != GameState::Playing || !FadeDone()) co_await WaitNextFrame{};
  }

  if (toRoundEnd) {
    // The computer plays the user's seat too, fast, up to the first round's
    // end; then the score animation runs at its own pace and the picture is
    // held in the middle of it, whatever frame the screenshot is taken at.
    GameManger* gm = GameManger::Instance();
    Scene* scene = Scene::Current();
    gm->Player_1->AI = true;
    gm->Player_1->Diff = AiDifficult::Easy;
    gm->Player_1->SetState(gm->Player_1->State());
    scene->timeScale = kOpenerTimeScale;
    while (gm->CurrentState() != GameState::LayOff && gm->CurrentState() != GameState::OutOfCard)
      co_await WaitNextFrame{};
    scene->timeScale = 1;
    co_await WaitSeconds(kOpenerScoreShotSeconds);  // the losing side's label is on its way
    scene->timeScale = kOpenerHeldTimeScale;
  } else if (playRounds) {
    // Three real rounds, the computer playing the user's seat too, at twenty
    // times the speed; Continue is pressed between them like a player would.
    GameManger* gm = GameManger::Instance();
    Scene* scene = Scene::Current();
    gm->Player_1->AI = true;
    gm->Player_1->Diff = AiDifficult::Easy;  // an Easy seat never loops
    gm->Player_1->SetState(gm->Player_1->State());
    scene->timeScale = kOpenerTimeScale;
    PopupRoundScoreHUD* board = manager->GameplayHud->PopupRoundScore;
    // An advert at the end of a round is closed the way a player closes it.
    auto closeAdvert = [] {
      for (HouseAdvertPanel* ad : Scene::Current()->FindObjectsOfType<HouseAdvertPanel>())
        if (ad->IsOpen() && ad->BtnClose) ad->BtnClose->Invoke();
    };
    auto boardReady = [&] { return board->BtnContinue->IsInteractable() || board->BtnNewGame->IsInteractable(); };
    for (int round = 1; round <= 3; ++round) {
      while (gm->CurrentState() != GameState::EndRound) co_await WaitNextFrame{};
      if (round == 3) break;
      while (!boardReady()) {
        closeAdvert();
        co_await WaitNextFrame{};
      }
      if (board->IsFinalRound()) break;
      board->OnPressContinue();
      co_await WaitNextFrame{};
    }
    scene->timeScale = 1;
    gm->Player_1->AI = false;
    while (!boardReady()) {
      closeAdvert();
      co_await WaitNextFrame{};
    }
    if (target == "card-detail")
      board->Scroll->content->gameObject->GetComponentInChildren<RoundItemHUD>()->OnShowCardDetailPress();
  } else if (target == "quit") {
    Scene::Current()->pendingInput.keysDown.insert(KeyCode::Escape);
  } else if (target == "continue") {
    if (needTable) {
      // Back to the menu: the round stays stored.
      manager->GameplayHud->OnPressButtonBack();
      co_await WaitNextFrame{};
      while (!menu->IsActive || !FadeDone()) co_await WaitNextFrame{};
    }
    menu->OnPlayButtonPress();
  } else if (target == "rating") {
    manager->SecondToShowRatingPopup = 0;
    manager->ResetCountDownRatingPopup();
  } else if (target == "match-settings") {
    menu->OnPlayButtonPress();
    co_await WaitNextFrame{};
    if (menu->AskContinueHud->IsActive) menu->AskContinueHud->OnPressNewGame();
  } else if (target == "settings") {
    menu->OnSettingButtonPress();
  } else if (target == "help") {
    menu->OnSettingButtonPress();
    co_await WaitNextFrame{};
    manager->SettingHud->OnButtonHelpPress();
  } else if (target == "statistics") {
    menu->OnStatisticsButtonPress();
  } else if (target == "settings-game") {
    manager->GameplayHud->OnPressButtonSetting();
  } else if (target != "menu" && target != "table") {
    Debug::LogWarning("no screen named \"" + target + "\"");
  }
  done_ = true;
}
