#pragma once
#include <string>
#include <vector>

#include "cards/CardRounsScore.h"
#include "engine/Object.h"
#include "engine/UI.h"
#include "storage/Records.h"

class CardItem;

// Both hands of one past round, drawn large, with its deal opened: the stock
// in dealt order, the salt, and the fingerprint recomputed from them beside
// the one shown before the deal. Opened from a row of the round score board,
// whose content stays hidden until this closes. Its Export writes the round
// as a line a replay plays into the data directory.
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
  Text* TxtDeal = nullptr;       // the stock and the salt
  Text* TxtDealCheck = nullptr;  // both fingerprints
  Button* BtnExport = nullptr;
  Text* TxtExport = nullptr;  // where the exported line went, or why none did
  std::string ExportDir;      // the data directory; empty: nowhere to export to

  // The back key closes the popup.
  void Update() override;

  void UpdateCard(const std::vector<CardRounsScore>& cardPlayer1, const std::vector<CardRounsScore>& cardPlayer2);
  // Both hands and the deal of `round`.
  void ShowRound(const RoundWin& round);
  void OnButtonExportPress();
  const RoundWin& ShownRound() const { return round_; }

  // The texts of a round's deal.
  static std::string DealText(const RoundWin& round);
  static std::string DealCheckText(const RoundWin& round);
  // Why the round cannot be exported, or nullptr when it can.
  static const char* ExportProblem(const RoundWin& round);
  void Active();
  void DeActive();
  void OnButtonClosePress();
  void UpdateBackground(const std::string& sprite);

 private:
  RoundWin round_;
};
