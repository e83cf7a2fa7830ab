#pragma once
#include <functional>
#include <string>
#include <vector>

#include "cards/Enums.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/UI.h"
#include "storage/Records.h"

class SimpleScrollView;

// The board shown after every round: the rounds of the match with both
// hands, each side's total towards the target, and at the match end the line
// bonuses, the game bonus and the winner. Reached through
// GameplayHUD::PopupRoundScore.
class PopupRoundScoreHUD : public Behaviour {
 public:
  static constexpr int LineBonus = 25;   // per round won
  static constexpr int GameBonus = 100;  // for the match winner

  GameObject* Root = nullptr;  // hidden while the card detail popup is open
  SimpleScrollView* Scroll = nullptr;
  Text* LineBonusPlayerTxt = nullptr;
  Text* LineBonusCOMTxt = nullptr;
  Text* GameBonusPlayerTxt = nullptr;
  Text* GameBonusCOMTxt = nullptr;
  Text* PlayToWinPlayerTxt = nullptr;
  Text* PlayToWinCOMTxt = nullptr;
  Text* PlayToWinTitleTxt = nullptr;
  Button* BtnMainMenu = nullptr;
  Button* BtnContinue = nullptr;
  Button* BtnNewGame = nullptr;
  Image* Background = nullptr;
  RectTransform* PlayerWinPanel = nullptr;
  RectTransform* COMWinPanel = nullptr;
  const std::string playToWinTitleFormat = "PLAY TO <color=#ff0000ff>{0}";

  // Opens the match settings popup; wired with that popup. While it is
  // empty, New game starts the next match at once with the settings in force.
  std::function<void()> matchSettingActive;

  void SetDataToRoundScore(const std::vector<RoundWin>& data);
  void Active();
  void DeActive();
  void EnableRoot(bool value);
  void UpdateBackground(const std::string& sprite);
  void OnPressBackToMenu();
  void OnPressContinue();
  void OnPressNewGame();
  RoutineHandle RunAfter(std::function<void()> action, double delayTime);

  const std::vector<RoundWin>& RoundWins() const { return roundWins; }
  PlayTurn FirstTurnNextRound() const { return firstTurnNextRound; }
  const StatisticsData& Statistics() const { return statisticsData; }
  bool IsFinalRound() const { return isFinalRound; }

 private:
  void GrowWinPanel(RectTransform* panel);
  void UnlockMatchEndButtons();

  std::vector<RoundWin> roundWins;
  PlayTurn firstTurnNextRound = PlayTurn::Prepare;
  StatisticsData statisticsData;
  bool isFinalRound = false;
};
