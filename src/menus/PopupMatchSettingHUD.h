#pragma once
#include <string>
#include <vector>

#include "cards/Enums.h"
#include "engine/Object.h"
#include "engine/UI.h"
#include "menus/MatchSettingItems.h"
#include "storage/Records.h"

// The match target and the computer's level before a new match. A row press
// applies the choice to the round controller at once; the choice (as row
// indices) is stored whenever the popup hides.
class PopupMatchSettingHUD : public Behaviour {
 public:
  bool IsActive = false;
  // The stored record names rows by index: entries may be added at the end,
  // never reordered or removed.
  std::vector<int> MatchPoints;
  std::vector<AiDifficult> Difficulties;
  Image* Background = nullptr;
  std::vector<MatchPointItem*> MatchPointList;
  std::vector<DifficultyItem*> DifficultyList;

  void Update() override;

  void Init();
  void Active();
  void DeActive();
  void OnMatchItemPress(int itemIndex);
  void OnDiffItemPress(int itemIndex);
  void LoadMatchSettingData();
  MatchSettingData CreateMatchSettingData();
  void SaveSetting();
  void OnPressStartMatchButton();
  void OnPressCloseButton();
  void UpdateBackground(const std::string& sprite);

  int CurrentMatchPointIndex() const { return currentMatchPointIndex; }
  int CurrentDiffIndex() const { return currentDiffIndex; }

 private:
  void ApplyMatchSetting();

  int currentMatchPointIndex = 0;
  int currentDiffIndex = 0;
};
