#pragma once
#include <optional>
#include <vector>

#include "engine/Object.h"
#include "engine/UI.h"
#include "storage/Records.h"

// One row of the round score board's list: the round number, the points each
// side won and both hands as small card pictures. Rows are pooled and refilled.
class RoundItemHUD : public Behaviour {
 public:
  Text* RoundNumberTxt = nullptr;
  Text* PlayerScoreTxt = nullptr;
  Text* ComputerScoreTxt = nullptr;
  RectTransform* Player1CardAnchor = nullptr;
  RectTransform* Player2CardAnchor = nullptr;
  // 21 pictures: two hands hold 20 cards, or 21 after a big gin.
  std::vector<Image*> ListRoundCard;
  float CardSpacing = 10;

  void SetDataSource(const RoundWin& roundWin);
  void SetData(int roundNumber, int playerScore, int playerBonus, int comScore, int comBonus);
  void SetCardRoundScore(const std::vector<CardRounsScore>& cardPlayer1,
                         const std::vector<CardRounsScore>& cardPlayer2);
  void OnShowCardDetailPress();

  const std::optional<RoundWin>& CurrentRoundWin() const { return currentRoundWin; }

 private:
  std::optional<RoundWin> currentRoundWin;
};
