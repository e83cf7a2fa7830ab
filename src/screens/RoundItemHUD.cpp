/*
 * Fills one row of the score board's list from a stored round and opens the detail popup for it.
 * SetDataSource drives the filling and keeps a copy of the round for a later press. Both hands
 * share one run of pictures, the first player's cards in front, and the tinting relies on that
 * same order to find the knocker's cards.
 */
#include "screens/RoundItemHUD.h"

#include <string>

#include "round/GameManger.h"
#include "screens/GameplayHUD.h"
#include "screens/HUDManager.h"
#include "screens/PopupCardDetailHUD.h"
#include "screens/PopupRoundScoreHUD.h"
#include "screens/TableStatus.h"
#include "services/SoundManager.h"

namespace {
// Points as "+N" (or "0"), then the bonus in green after them.
std::string ScoreText(int score, int bonus) {
  // A score of 18 with a bonus of 25 reads +18 and then +25 in green; 0 and 0 reads just 0.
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
    // Without a winning side both columns show 0.
    default:
      SetData(number, 0, 0, 0, 0);
      break;
  }
  if (EndingTxt) EndingTxt->text = EndingName(roundWin.Type);
  static const std::vector<int32_t> kNone;
  const GameManger* gm = GameManger::Instance();
  // A round with no entry gets the empty list, and MarkLaidOff then only clears old tints.
  const auto laid = gm->LaidOffByRound.find(roundWin.RoundID);
  MarkLaidOff(roundWin, laid != gm->LaidOffByRound.end() ? laid->second : kNone);
}

void RoundItemHUD::MarkLaidOff(const RoundWin& roundWin, const std::vector<int32_t>& laidOff) {
  // Rows are reused, so the previous round's tints must go before the early return below.
  for (Image* img : ListRoundCard) img->color = Color::White();
  const bool knock = roundWin.Type == WinType::Knock || roundWin.Type == WinType::UnderCut;
  if (!knock || laidOff.empty()) return;
  // The knocker won a knock and lost an undercut; the user's cards come first.
  const PlayTurn knocker = roundWin.Type == WinType::Knock           ? roundWin.PlayerWin
                           : roundWin.PlayerWin == PlayTurn::Player1 ? PlayTurn::Player2
                                                                     : PlayTurn::Player1;
  const std::vector<CardRounsScore>& cards =
      knocker == PlayTurn::Player1 ? roundWin.ListCardPlayer_1 : roundWin.ListCardPlayer_2;
  // The offset must match the order in SetCardRoundScore. An undercut won by Player1 makes Player2
  // the knocker; with 10 cards in the first hand, the knocker's cards then start at picture 10.
  const size_t first = knocker == PlayTurn::Player1 ? 0 : roundWin.ListCardPlayer_1.size();
  const GameManger* gm = GameManger::Instance();
  // The laid-off IDs are resolved to cards and matched by suit and rank; an ID that yields no card
  // is skipped.
  for (size_t i = 0; i < cards.size() && first + i < ListRoundCard.size(); ++i)
    for (int32_t id : laidOff)
      if (const Card* c = gm->GetCardDataById(id); c && c->Suit == cards[i].Suit && c->Rank() == cards[i].Rank)
        ListRoundCard[first + i]->color = LaidOffColor;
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
  // Runs on across both hands, so the second starts at the picture after the first hand's last
  // one.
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
  // A row that was never filled has no round to show, so the press does nothing and makes no
  // sound.
  if (!currentRoundWin) return;
  SoundManager::Instance()->PlaySoundEffect(SoundItem::Click);
  HUDManager* manager = HUDManager::Instance();
  PopupCardDetailHUD* popup = manager->PopupCardDetailHud;
  // Without the popup the board stays as it is: hiding it would leave nothing to close.
  if (!popup) return;
  // The board's root stays hidden until PopupCardDetailHUD::DeActive enables it again.
  if (manager->GameplayHud && manager->GameplayHud->PopupRoundScore)
    manager->GameplayHud->PopupRoundScore->EnableRoot(false);
  // Filled before it is shown. The popup keeps its own copy, so refilling this row later does not
  // change it.
  popup->ShowRound(*currentRoundWin);
  popup->Active();
}
