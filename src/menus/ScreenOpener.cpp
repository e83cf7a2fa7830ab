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
#include "menus/PopupStatisticHUD.h"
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

// Screens of the table, and a stored round to continue, need a match first.
bool NeedsMatch(const std::string& target) {
  return target == "table" || target == "settings-game" || target == "restart-round" || target == "board" ||
         target == "card-detail" || target == "score-animation" ||
         (target == "continue" && !DataManager::Instance()->HadSaveGame());
}

// The computer plays the user's seat too (Easy, which never loops), at twenty times the speed.
void ComputerTakesUserSeat() {
  GameManger* gm = GameManger::Instance();
  gm->Player_1->AI = true;
  gm->Player_1->Diff = AiDifficult::Easy;
  gm->Player_1->SetState(gm->Player_1->State());
  Scene::Current()->timeScale = kOpenerTimeScale;
}

// The round board's buttons are unlocked. Until then an advert in the way
// is closed the way a player closes it.
bool BoardReadyClosingAdverts(PopupRoundScoreHUD* board) {
  if (board->BtnContinue->IsInteractable() || board->BtnNewGame->IsInteractable()) return true;
  for (HouseAdvertPanel* ad : Scene::Current()->FindObjectsOfType<HouseAdvertPanel>())
    if (ad->IsOpen() && ad->BtnClose) ad->BtnClose->Invoke();
  return false;
}

// An advert in the way is closed the way a player closes it; true once none is open.
bool NoAdvertOpen() {
  bool none = true;
  for (HouseAdvertPanel* ad : Scene::Current()->FindObjectsOfType<HouseAdvertPanel>())
    if (ad->IsOpen() && ad->BtnClose) {
      ad->BtnClose->Invoke();
      none = false;
    }
  return none;
}

// The screens one press away from where the opener stands; false for the others.
bool PressOnce(const std::string& target) {
  HUDManager* manager = HUDManager::Instance();
  if (target == "quit") {
    Scene::Current()->pendingInput.keysDown.insert(KeyCode::Escape);
  } else if (target == "rating") {
    manager->SecondToShowRatingPopup = 0;
    manager->ResetCountDownRatingPopup();
  } else if (target == "settings") {
    manager->MainMenuHud->OnSettingButtonPress();
  } else if (target == "statistics") {
    manager->MainMenuHud->OnStatisticsButtonPress();
  } else if (target == "settings-game") {
    manager->GameplayHud->OnPressButtonSetting();
  } else {
    return false;
  }
  return true;
}
}  // namespace

const std::vector<std::string>& ScreenOpener::Names() {
  static const std::vector<std::string> names = {
      "menu",         "quit",  "continue",      "rating", "match-settings", "settings",        "help",
      "statistics",   "table", "settings-game", "board",  "card-detail",    "score-animation", "reset-statistics",
      "restart-round"};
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

  const bool needMatch = NeedsMatch(target);
  if (needMatch) {
    // Play, New game when a round is stored, then Start, and the deal.
    menu->OnPlayButtonPress();
    co_await WaitNextFrame{};
    if (menu->AskContinueHud->IsActive) {
      menu->AskContinueHud->OnPressNewGame();
      co_await WaitNextFrame{};
    }
    manager->MatchSettingHud->OnPressStartMatchButton();
    while (GameManger::Instance()->CurrentState() != GameState::Playing || !FadeDone()) co_await WaitNextFrame{};
  }

  if (target == "score-animation") {
    // Fast up to the first round's end; then the score animation runs at its
    // own pace and the picture is held in the middle of it, whatever frame
    // the screenshot is taken at.
    GameManger* gm = GameManger::Instance();
    ComputerTakesUserSeat();
    while (gm->CurrentState() != GameState::LayOff && gm->CurrentState() != GameState::OutOfCard)
      co_await WaitNextFrame{};
    Scene::Current()->timeScale = 1;
    co_await WaitSeconds(kOpenerScoreShotSeconds);  // the losing side's label is on its way
    Scene::Current()->timeScale = kOpenerHeldTimeScale;
  } else if (target == "board" || target == "card-detail") {
    // Three real rounds; Continue is pressed between them like a player would.
    GameManger* gm = GameManger::Instance();
    PopupRoundScoreHUD* board = manager->GameplayHud->PopupRoundScore;
    ComputerTakesUserSeat();
    for (int round = 1; round <= 3; ++round) {
      while (gm->CurrentState() != GameState::EndRound) co_await WaitNextFrame{};
      if (round == 3) break;
      while (!BoardReadyClosingAdverts(board)) co_await WaitNextFrame{};
      if (board->IsFinalRound()) break;
      board->OnPressContinue();
      co_await WaitNextFrame{};
    }
    Scene::Current()->timeScale = 1;
    gm->Player_1->AI = false;
    while (!BoardReadyClosingAdverts(board)) co_await WaitNextFrame{};
    if (target == "card-detail")
      board->Scroll->content->gameObject->GetComponentInChildren<RoundItemHUD>()->OnShowCardDetailPress();
  } else if (target == "continue") {
    if (needMatch) {
      // Back to the menu: the round stays stored.
      manager->GameplayHud->OnPressButtonBack();
      co_await WaitNextFrame{};
      while (!menu->IsActive || !FadeDone()) co_await WaitNextFrame{};
    }
    menu->OnPlayButtonPress();
  } else if (target == "match-settings") {
    menu->OnPlayButtonPress();
    co_await WaitNextFrame{};
    if (menu->AskContinueHud->IsActive) menu->AskContinueHud->OnPressNewGame();
  } else if (target == "reset-statistics" || target == "restart-round") {
    // The question the button asks before it wipes anything.
    const bool reset = target == "reset-statistics";
    if (reset)
      menu->OnStatisticsButtonPress();
    else
      manager->GameplayHud->OnPressButtonSetting();
    while (!(reset ? menu->StatisticHUD->IsActive : manager->SettingHud->IsActive) || !NoAdvertOpen())
      co_await WaitNextFrame{};
    co_await WaitNextFrame{};
    if (reset)
      menu->StatisticHUD->OnPressButtonReset();
    else
      manager->SettingHud->OnButtonRestartPress();
  } else if (target == "help") {
    menu->OnSettingButtonPress();
    co_await WaitNextFrame{};
    manager->SettingHud->OnButtonHelpPress();
  } else if (!PressOnce(target) && target != "menu" && target != "table") {
    Debug::LogWarning("no screen named \"" + target + "\"");
  }
  done_ = true;
}
