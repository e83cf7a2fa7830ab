#pragma once
#include <cstdint>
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
  Text* EndingTxt = nullptr;  // the kind of ending: "KNOCK", "UNDERCUT", "GIN", "BIG GIN", "DRAW"
  RectTransform* Player1CardAnchor = nullptr;
  RectTransform* Player2CardAnchor = nullptr;
  // 21 pictures: two hands hold 20 cards, or 21 after a big gin.
  std::vector<Image*> ListRoundCard;
  float CardSpacing = 10;
  // The tint of a card laid off onto the knocker's melds.
  Color LaidOffColor{0.6f, 0.8f, 1, 1};

  void SetDataSource(const RoundWin& roundWin);
  void SetData(int roundNumber, int playerScore, int playerBonus, int comScore, int comBonus);
  void SetCardRoundScore(const std::vector<CardRounsScore>& cardPlayer1,
                         const std::vector<CardRounsScore>& cardPlayer2);
  // Tints the knocker's cards that the defender laid off (IDs), and no others.
  void MarkLaidOff(const RoundWin& roundWin, const std::vector<int32_t>& laidOff);
  void OnShowCardDetailPress();

  const std::optional<RoundWin>& CurrentRoundWin() const { return currentRoundWin; }

 private:
  std::optional<RoundWin> currentRoundWin;
};
