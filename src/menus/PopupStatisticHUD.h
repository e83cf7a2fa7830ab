/*
 * Declares the statistics popup: optional label pointers, the text formats that fill them, and one
 * cached record that loading and resetting replace.
 */
#pragma once
#include <optional>
#include <string>

#include "engine/Object.h"
#include "engine/UI.h"
#include "storage/Records.h"

class PopupConfirmHUD;

// The user's lifetime totals, with a reset that asks first.
class PopupStatisticHUD : public Behaviour {
 public:
  bool IsActive = false;
  Text* TxtRound = nullptr;
  Text* TxtKnock = nullptr;
  Text* TxtGin = nullptr;
  Text* TxtUndercut = nullptr;
  Text* TxtPlayed = nullptr;
  Text* TxtWon = nullptr;
  Text* TxtHintsUsed = nullptr;
  Image* Background = nullptr;
  PopupConfirmHUD* ConfirmHud = nullptr;  // asks before the reset
  const std::string resetQuestion = "Reset all statistics?";

  void Update() override;
  void Active();
  void LoadData();
  void RefeshUI();
  void DeActive();
  void OnPressCloseButton();
  // Asks first; the totals are wiped only on YES.
  void OnPressButtonReset();
  // Wipes without asking: it stores a default record over the old one, then redraws.
  void ResetStatistics();
  void UpdateBackground(const std::string& sprite);

  const std::optional<StatisticsData>& Statistics() const { return statisticsData; }

 private:
  // Empty before the first load and when the store has no record; RefeshUI then puts in a default
  // record, so it holds a value after a refresh.
  std::optional<StatisticsData> statisticsData;
  const std::string roundFormat = "ROUNDS: {0}";
  const std::string knockFormat = "KNOCKS: {0}";
  const std::string ginFormat = "GINS: {0}";
  const std::string undercutFormat = "UNDERCUTS: {0}";
  const std::string playedFormat = "PLAYED: {0}";
  // {0} takes the won count, {1} the played count.
  const std::string wonFormat = "WON: {0}/{1}";
  const std::string hintsUsedFormat = "HINTS USED: {0}";
};
