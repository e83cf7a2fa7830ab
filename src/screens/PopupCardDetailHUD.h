#pragma once
#include <string>
#include <vector>

#include "cards/CardRounsScore.h"
#include "engine/Object.h"
#include "engine/UI.h"

class CardItem;

// Both hands of one past round, drawn large. Opened from a row of the round
// score board, whose content stays hidden until this closes.
class PopupCardDetailHUD : public Behaviour {
 public:
  Image* Background = nullptr;
  // 21 items: two hands hold 20 cards, or 21 after a big gin.
  std::vector<CardItem*> Cards;
  RectTransform* AnchorPlayer1 = nullptr;
  RectTransform* AnchorPlayer2 = nullptr;
  RectTransform* PlayerCardPanel = nullptr;
  RectTransform* COMCardPanel = nullptr;
  bool IsActive = false;

  // The back key closes the popup.
  void Update() override;

  void UpdateCard(const std::vector<CardRounsScore>& cardPlayer1, const std::vector<CardRounsScore>& cardPlayer2);
  void Active();
  void DeActive();
  void OnButtonClosePress();
  void UpdateBackground(const std::string& sprite);
};
