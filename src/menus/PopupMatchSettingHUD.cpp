/*
 * Lets the player choose a match target and a difficulty and starts a new match with them. Init
 * ties values to rows and restores the stored choice; each press then marks a row and passes the
 * pair to the game manager at once. DeActive writes the choice to storage, so closing keeps it
 * just as starting does. The two index fields are the shared state: loading and pressing set them,
 * applying and saving read them.
 */
#include "menus/PopupMatchSettingHUD.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Prefs.h"
#include "menus/MainMenuHUD.h"
#include "menus/MenuCommon.h"
#include "round/GameManger.h"
#include "screens/HUDManager.h"
#include "services/OnlineServicesManager.h"
#include "storage/DataManager.h"

namespace {
// A stored index that names no row (the lists changed, or the store was
// edited) falls back to the first row rather than reading past the list.
int StoredRow(int index, size_t count, const char* what) {
  // With three rows, index 2 is kept, while 3 and -1 both give row 0.
  if (index >= 0 && static_cast<size_t>(index) < count) return index;
  Debug::LogWarning(std::string("Match settings: stored ") + what + " index " + std::to_string(index) +
                    " is outside the list, using row 0");
  return 0;
}
}  // namespace

void PopupMatchSettingHUD::Update() {
  if (IsActive && menus::TakeBackKey()) OnPressCloseButton();
}

void PopupMatchSettingHUD::Init() {
  // Values and rows pair up by index as far as the shorter list goes: four values and three rows
  // set up three.
  const size_t points = std::min(MatchPoints.size(), MatchPointList.size());
  for (size_t i = 0; i < points; ++i)
    MatchPointList[i]->InitData(static_cast<int>(i), MatchPoints[i], [this](int index) { OnMatchItemPress(index); });
  const size_t levels = std::min(Difficulties.size(), DifficultyList.size());
  for (size_t i = 0; i < levels; ++i)
    DifficultyList[i]->InitData(static_cast<int>(i), Difficulties[i], [this](int index) { OnDiffItemPress(index); });
  LoadMatchSettingData();
  ApplyMatchSetting();
}

void PopupMatchSettingHUD::Active() {
  IsActive = true;
  gameObject->SetActive(true);
  menus::LogEvent(T::MATCH_SETTING, T::CLICK_ACTION, "show");
}

void PopupMatchSettingHUD::DeActive() {
  IsActive = false;
  SaveSetting();
  gameObject->SetActive(false);
  menus::LogEvent(T::MATCH_SETTING, T::CLICK_ACTION, "hide");
}

void PopupMatchSettingHUD::OnMatchItemPress(int itemIndex) {
  // Clearing each row first leaves at most one border lit. The list must hold no null entries.
  for (MatchPointItem* item : MatchPointList) item->SetStatus(SettingItemStatus::UnChoose);
  if (itemIndex >= 0 && static_cast<size_t>(itemIndex) < MatchPointList.size())
    MatchPointList[static_cast<size_t>(itemIndex)]->SetStatus(SettingItemStatus::Choose);
  currentMatchPointIndex = itemIndex;
  ApplyMatchSetting();
}

void PopupMatchSettingHUD::OnDiffItemPress(int itemIndex) {
  for (DifficultyItem* item : DifficultyList) item->SetStatus(SettingItemStatus::UnChoose);
  // An index without a row lights nothing, but it is still kept and applied if it names a value.
  if (itemIndex >= 0 && static_cast<size_t>(itemIndex) < DifficultyList.size())
    DifficultyList[static_cast<size_t>(itemIndex)]->SetStatus(SettingItemStatus::Choose);
  currentDiffIndex = itemIndex;
  ApplyMatchSetting();
}

void PopupMatchSettingHUD::LoadMatchSettingData() {
  std::optional<MatchSettingData> stored = DataManager::Instance()->LoadMatchSettingData();
  if (stored) {
    // Going through the press handlers marks the row as well as setting the index. The target
    // comes second, so its call is the one that applies the full loaded pair.
    OnDiffItemPress(StoredRow(stored->AiDiffIndex, Difficulties.size(), "difficulty"));
    OnMatchItemPress(StoredRow(stored->MatchPointIndex, MatchPoints.size(), "match target"));
  } else {
    OnDiffItemPress(0);
    OnMatchItemPress(0);
  }
}

// Logs both indexes as well as packing them, so each save reports the choice.
MatchSettingData PopupMatchSettingHUD::CreateMatchSettingData() {
  MatchSettingData data;
  data.MatchPointIndex = currentMatchPointIndex;
  data.AiDiffIndex = currentDiffIndex;
  menus::LogEvent(T::MATCH_SETTING, "MatchPointItemIndex", currentMatchPointIndex);
  menus::LogEvent(T::MATCH_SETTING, "DifficultyItemIndex", currentDiffIndex);
  return data;
}

void PopupMatchSettingHUD::SaveSetting() { DataManager::Instance()->SaveMatchSettingData(CreateMatchSettingData()); }

void PopupMatchSettingHUD::OnPressStartMatchButton() {
  menus::PlayClick();
  GameManger* gm = GameManger::Instance();
  {
    // The stored round belongs to the match just given up: erased together
    // with its history, in one write, so no quit or crash before the new deal
    // can pair the two.
    Preferences::Batch oneWrite;
    gm->ClearRoundWins();
    gm->ClearGameData();
  }
  menus::LogEvent(T::MATCH_SETTING, "click_button", "start");
  // Both steps wait for the black screen. DeActive goes first, so the settings are saved before
  // the match starts.
  HUDManager::Instance()->MainMenuHud->Deactive([this, gm] {
    DeActive();
    gm->ResetAndStartGame(PlayTurn::Prepare);
  });
}

void PopupMatchSettingHUD::OnPressCloseButton() {
  menus::PlayClick();
  MainMenuHUD* menu = HUDManager::Instance()->MainMenuHud;
  // A menu that isn't live has to come back through the fade, and the popup closes while the
  // screen is black. Active() sets the menu's IsActive itself; the other branch must do so by
  // hand.
  if (!menu->IsLive()) {
    menu->Active([this] { DeActive(); });
  } else {
    DeActive();
    menu->IsActive = true;
  }
}

void PopupMatchSettingHUD::UpdateBackground(const std::string& sprite) {
  if (Background) Background->sprite = sprite;
}

// Both lists are checked: a row index outside one list applies nothing.
void PopupMatchSettingHUD::ApplyMatchSetting() {
  // Negative indexes are ruled out before the cast, which would turn them into huge unsigned
  // numbers.
  if (currentMatchPointIndex < 0 || static_cast<size_t>(currentMatchPointIndex) >= MatchPoints.size()) return;
  if (currentDiffIndex < 0 || static_cast<size_t>(currentDiffIndex) >= Difficulties.size()) return;
  GameManger::Instance()->UpdateMatchSetting(MatchPoints[static_cast<size_t>(currentMatchPointIndex)],
                                             Difficulties[static_cast<size_t>(currentDiffIndex)]);
}
