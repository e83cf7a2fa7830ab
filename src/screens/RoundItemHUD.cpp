#include "screens/RoundItemHUD.h"

#include <string>

#include "round/GameManger.h"
#include "screens/GameplayHUD.h"
#include "screens/HUDManager.h"
#include "screens/PopupCardDetailHUD.h"
#include "screens/PopupRoundScoreHUD.h"
#include "services/SoundManager.h"

namespace {
// Points as "+N" (or "0"), then the bonus in green after them.
std::string ScoreText(int score, int bonus) {
  std::string s = score > 0 ? "+" + std::to_string(score) : "0";
  if (bonus > 0) s += " <color=#00ff00ff>+" + std::to_string(bonus);
  return s;
}
}  // namespace

void RoundItemHUD::SetDataSource(const RoundWin& roundWin) {
  currentRoundWin = roundWin;
  SetCardRoundScore(roundWin.ListCardPlayer_1, roundWin.ListCardPlayer_2);
  const int number = roundWin.RoundID + 1;
  switch (roundWin.PlayerWin) {
    case PlayTurn::Player1:
      SetData(number, roundWin.WinDeadwood, roundWin.Bonus, 0, 0);
      break;
    case PlayTurn::Player2:
      SetData(number, 0, 0, roundWin.WinDeadwood, roundWin.Bonus);
      break;
    default:
      SetData(number, 0, 0, 0, 0);
      break;
  }
}

void RoundItemHUD::SetData(int roundNumber, int playerScore, int playerBonus, int comScore, int comBonus) {
  if (RoundNumberTxt) RoundNumberTxt->text = std::to_string(roundNumber);
  if (PlayerScoreTxt) PlayerScoreTxt->text = ScoreText(playerScore, playerBonus);
  if (ComputerScoreTxt) ComputerScoreTxt->text = ScoreText(comScore, comBonus);
}

void RoundItemHUD::SetCardRoundScore(const std::vector<CardRounsScore>& cardPlayer1,
                                     const std::vector<CardRounsScore>& cardPlayer2) {
  if (ListRoundCard.empty()) return;
  ListRoundCard.back()->enabled = cardPlayer1.size() + cardPlayer2.size() > 20;
  GameManger* gm = GameManger::Instance();
  size_t index = 0;
  // A hand that would run past the pictures shows its first cards only.
  auto lay = [&](const std::vector<CardRounsScore>& cards, const RectTransform* anchor) {
    float x = anchor ? anchor->anchoredPosition.x : 0;
    for (size_t i = 0; i < cards.size() && index < ListRoundCard.size(); ++i, ++index) {
      Image* img = ListRoundCard[index];
      if (i > 0) x += CardSpacing;
      img->sprite = gm->GetSpriteByCardType(cards[i].Suit, cards[i].Rank);
      if (RectTransform* rt = img->rectTransform()) rt->anchoredPosition = {x, 0};
    }
  };
  lay(cardPlayer1, Player1CardAnchor);
  lay(cardPlayer2, Player2CardAnchor);
}

void RoundItemHUD::OnShowCardDetailPress() {
  if (!currentRoundWin) return;
  SoundManager::Instance()->PlaySoundEffect(SoundItem::Click);
  HUDManager* manager = HUDManager::Instance();
  PopupCardDetailHUD* popup = manager->PopupCardDetailHud;
  // Without the popup the board stays as it is: hiding it would leave nothing to close.
  if (!popup) return;
  if (manager->GameplayHud && manager->GameplayHud->PopupRoundScore)
    manager->GameplayHud->PopupRoundScore->EnableRoot(false);
  popup->ShowRound(*currentRoundWin);
  popup->Active();
}
