/*
 * Moves a round from turn to turn: it hands the turn over, checks whether the stock still allows
 * play, and carries out draws, passes and a discard's arrival on its pile. Both piles are vectors
 * with the top card at the back. A draw or a pass is noted, added to publicMoves and reported
 * through onDraw or onPass before the player object takes over.
 */
#include "cards/Player.h"
#include "round/GameManger.h"
#include "screens/GameplayHUD.h"
#include "screens/HUDManager.h"
#include "services/SoundManager.h"
#include "table/CardController.h"
#include "table/StockController.h"

void GameManger::ChangeTurnTo(PlayTurn turn) {
  SetCurrentTurn(turn);
  // The turn is set even when the stock has run down, but then turnNumber stays and no player
  // enters Drawing. With a threshold of 2, three cards play on and two end it.
  if (!CheckRunOutOfCard()) {
    ++turnNumber;
    CurrentPlayerCanPlay()->SetState(PlayerState::Drawing);
  }
  SaveData();
}

bool GameManger::CheckRunOutOfCard() {
  if (static_cast<int>(faceDownCards.size()) > ThresholdCardToDraw) return false;
  SetCurrentState(GameState::OutOfCard);
  return true;
}

void GameManger::DrawCardToPlayer(StockType type) {
  Player* player = CurrentPlayerCanPlay();
  if (!player || player->State() != PlayerState::Drawing || isPauseGame) return;
  std::vector<const Card*>& pile = type == StockType::FaceUp ? faceUpCards : faceDownCards;
  if (pile.empty()) return;  // cannot be asked for by the rules; never index an empty pile
  SoundManager::Instance()->PlaySoundEffect(SoundItem::TouchCard);
  const Card* drawn = pile.back();
  // Recorded before pop_back, while faceUpCards still ends with the card on show: taking card 17
  // stores 17 and 17, a stock draw beside it 0 and 17.
  publicMoves.push_back({player->PlayerName,
                         type == StockType::FaceUp ? PublicMove::Kind::Upcard : PublicMove::Kind::Stock,
                         type == StockType::FaceUp ? drawn->ID : 0, faceUpCards.empty() ? 0 : faceUpCards.back()->ID});
  CardController* cc = CreateCard(drawn);
  pile.pop_back();
  if (type == StockType::FaceUp) {
    if (TotalPassCount > 0) TotalPassCount = 0;
    if (cc) cc->transform().SetPosition(DiscardRoot->transform().position());
    if (faceUpCards.empty())
      DiscardRoot->UpdateCardSprite("");
    else
      DiscardRoot->UpdateCardSprite(GetSpriteByCardType(faceUpCards.back()->Suit, faceUpCards.back()->Rank()));
  } else {
    if (cc) cc->transform().SetPosition(Stock->transform().position());
    if (faceDownCards.empty()) Stock->EnableCardBackSprite(false);
  }
  NoteMove(player, type == StockType::FaceUp ? "U" : "S", drawn);
  if (onDraw) onDraw(player, type, drawn);
  if (cc) {
    cc->SetCardStatus(player->PlayerName == PlayTurn::Player1 ? CardStatus::FaceUp : CardStatus::FaceDown);
    player->RecieveCard(
        cc, [player] { player->SetState(PlayerState::Discarding); }, true);
  }
  if (GameplayHUD* hud = TableHud()) hud->UpdateNumberCardLeft(static_cast<int>(faceDownCards.size()));
  SaveData();
  // Idle makes the check at the top refuse another draw. The callback given to RecieveCard has to
  // run after this line, or Idle would overwrite its Discarding.
  player->SetState(PlayerState::Idle);
}

const Card* GameManger::GetLastCardFromStock(StockType type) const {
  const auto& pile = type == StockType::FaceUp ? faceUpCards : faceDownCards;
  return pile.empty() ? nullptr : pile.back();
}

void GameManger::Pass() {
  Player* player = CurrentPlayerCanPlay();
  NoteMove(player, "P", nullptr);
  if (onPass) onPass(player);
  publicMoves.push_back(
      {player->PlayerName, PublicMove::Kind::Pass, 0, faceUpCards.empty() ? 0 : faceUpCards.back()->ID});
  TotalPassCount = TotalPassCount - 1;
  player->CompleteTurn();
}

void GameManger::RecieveCardToFaceupStock(CardController* cardController, std::function<void()> onComplete) {
  if (!cardController) return;
  // Pushed before onComplete is handed on, so GetLastCardFromStock already returns this card when
  // it runs.
  if (cardController->Card()) faceUpCards.push_back(cardController->Card());
  DiscardRoot->RecieveCard(cardController, std::move(onComplete));
}
