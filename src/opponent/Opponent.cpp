// The computer's turn steps and its draw, pass, discard and knock decisions. Every
// evaluation builds a card matrix and runs the meld finders on it.

#include "opponent/OpponentDecisions.h"

#include "opponent/Expert.h"

#include <span>
#include <vector>

#include "cards/Meld.h"
#include "cards/Player.h"
#include "common/Durations.h"
#include "engine/Random.h"
#include "round/GameManger.h"
#include "screens/GameplayHUD.h"
#include "screens/HUDManager.h"
#include "table/CardController.h"

namespace {

// Threshold of the near-melds (pairs and two-card sequences) counted while discarding.
constexpr int kNearMeldThreshold = 2;
constexpr int kKnockLimit = 10;
// Easy takes the upcard when Range(0, 100) falls at or below this.
constexpr int kEasyTakeUpcardMax = 50;

// The hand, and the candidate when there is one, in one matrix.
CardMatrix MatrixWith(std::span<const Card* const> hand, const Card* guessCard) {
  CardMatrix matrix = BuildMatrix(hand);
  if (guessCard) AddCardToMatrix(matrix, *guessCard);
  return matrix;
}

// The arrangement's deadwood split at threshold 2, pairs first: the sets are the
// pairs, the runs the sequences among the rest, the deadwood the loose cards.
MeldPass NearMelds(const Player& player) {
  const GameManger* gm = GameManger::Instance();
  CardMatrix matrix{};
  for (const Group& g : player.currentGroups) {
    if (g.CardGroup != CardGroup::DeadWood) continue;
    if (const Card* card = gm->GetCardDataById(g.ID)) AddCardToMatrix(matrix, *card);
  }
  return FindMelds(matrix, MeldOrder::SetsFirst, kNearMeldThreshold);
}

// Whether to hold out for gin, by the counts of pairs, sequences and loose cards.
bool DecideWaitGin(const MeldPass& near) {
  const size_t pairs = near.sets.size();
  const size_t sequences = near.runs.size();
  const size_t loose = near.deadWood.size();
  return ((pairs == 1 || sequences == 1) && loose < 3) || ((pairs == 2 || sequences == 2) && loose < 2);
}

// The highest loose card (always while waiting for gin, else from seven up), else the
// top of the last sequence, else the last card of the highest pair; -1 for none.
int CardIdToDiscard(const MeldPass& near, bool waitForGin) {
  if (!near.deadWood.empty()) {
    const int32_t x = near.deadWood.back();
    if (waitForGin) return x;
    const Card* card = GameManger::Instance()->GetCardDataById(x);
    if (card && card->Rank() >= CardRank::Seven) return x;
  }
  if (!near.runs.empty()) return near.runs.back().back();
  if (!near.sets.empty()) return near.sets.back().back();
  return -1;
}

// Upcard against the stock's card; ties and a refused upcard go to the stock.
AiDrawChoice Compare(const Player& player, const GameManger& gm, bool checkGuessCardIsLast) {
  const int rc = player.AiCaculateDeadwoodToDrawing(gm.GetLastCardFromStock(StockType::FaceUp), checkGuessCardIsLast);
  if (rc == -1) return AiDrawChoice::Stock;
  const int c = player.AiCaculateDeadwoodToDrawing(gm.GetLastCardFromStock(StockType::FaceDown), false);
  return rc < c ? AiDrawChoice::Upcard : AiDrawChoice::Stock;
}

}  // namespace

AiDrawChoice AiDecideDrawing(const Player& player, const GameManger& gm) {
  switch (player.Diff) {
    case AiDifficult::Easy:
      if (gm.CanPass()) return AiDrawChoice::Upcard;
      return Random::Range(0, 100) <= kEasyTakeUpcardMax ? AiDrawChoice::Upcard : AiDrawChoice::Stock;
    case AiDifficult::Normal:
      return gm.CanPass() ? AiDrawChoice::Upcard : Compare(player, gm, false);
    case AiDifficult::Hard: {
      if (!gm.CanPass()) return Compare(player, gm, true);
      const Card* up = gm.GetLastCardFromStock(StockType::FaceUp);
      if (up && (player.AiCheckCardCanMakeRunOrSet(up) || up->Rank() < CardRank::Eight)) return AiDrawChoice::Upcard;
      return AiDrawChoice::Pass;
    }
    case AiDifficult::Expert:
      return ExpertDrawChoice(ObserveTable(gm, player));
  }
  return AiDrawChoice::None;
}

AiDiscardChoice AiDecideDiscard(Player& player) {
  int id = -1;
  switch (player.Diff) {
    case AiDifficult::Easy:
    case AiDifficult::Normal:
      if (player.AiCheckKnock()) return {AiDiscardChoice::Knock, player.LastCard()->ID};
      break;
    case AiDifficult::Hard: {
      const MeldPass near = NearMelds(player);
      player.WaitForGin = DecideWaitGin(near);
      if (player.WaitForGin ? player.AiCheckGin() : player.AiCheckKnock())
        return {AiDiscardChoice::Knock, player.LastCard()->ID};
      id = CardIdToDiscard(near, player.WaitForGin);
      break;
    }
    case AiDifficult::Expert:
      return ExpertDiscardChoice(ObserveTable(*GameManger::Instance(), player));
    default:
      return {};
  }
  if (id == -1) {
    const Card* last = player.LastCard();
    if (!last) return {};
    id = last->ID;
  }
  return {AiDiscardChoice::Discard, id};
}

Routine Player::AiDrawing() {
  if (!AI) co_return;
  co_await WaitSeconds(kComputerStepSeconds);
  if (state != PlayerState::Drawing) co_return;
  GameManger* gm = GameManger::Instance();
  switch (AiDecideDrawing(*this, *gm)) {
    case AiDrawChoice::Upcard:
      gm->DrawCardToPlayer(StockType::FaceUp);
      break;
    case AiDrawChoice::Stock:
      gm->DrawCardToPlayer(StockType::FaceDown);
      break;
    case AiDrawChoice::Pass: {
      HUDManager* huds = HUDManager::Instance();
      if (GameplayHUD* hud = huds ? huds->GameplayHud : nullptr)
        hud->UpdateStatusPlayer(PlayerName, PlayerHUDStatus::Pass);
      gm->Pass();
      break;
    }
    case AiDrawChoice::None:
      break;
  }
}

Routine Player::AiDiscard() {
  if (!AI) co_return;
  co_await WaitSeconds(kComputerStepSeconds);
  if (state != PlayerState::Discarding) co_return;
  const AiDiscardChoice choice = AiDecideDiscard(*this);
  if (choice.kind == AiDiscardChoice::Knock)
    CallKnock();
  else if (choice.kind == AiDiscardChoice::BigGin)
    CallBigGin();
  else if (choice.kind == AiDiscardChoice::Discard)
    Discard(GetCardControllerByID(choice.cardId), nullptr);
}

bool Player::AiCheckKnock() const {
  if (state != PlayerState::Discarding) return false;
  const Card* last = LastCard();
  return last && deadwoodPoint - last->CardValue() <= kKnockLimit;
}

bool Player::AiCheckGin() const {
  if (state != PlayerState::Discarding) return false;
  const Card* last = LastCard();
  return last && deadwoodPoint == last->CardValue();
}

bool Player::AiCheckCardCanMakeRunOrSet(const Card* guessCard) const {
  // Sets are taken first, then runs among the rest: any meld of the whole hand counts.
  const MeldPass pass = FindMelds(MatrixWith(HandCards(), guessCard), MeldOrder::SetsFirst);
  return !pass.sets.empty() || !pass.runs.empty();
}

int Player::AiCaculateDeadwoodToDrawing(const Card* guessCard, bool checkGuessCardIsLast) const {
  const std::vector<const Card*> hand = HandCards();
  const CardMatrix matrix = MatrixWith(hand, guessCard);
  const DeadWood d1 = FindMelds(matrix, MeldOrder::RunsFirst).deadWood;
  const DeadWood d2 = FindMelds(matrix, MeldOrder::SetsFirst).deadWood;
  // The candidate is not in the hand: it is valued from the card table.
  const int guessId = guessCard ? guessCard->ID : -1;
  const std::vector<Card>& deck = GameManger::Instance()->allCardData;
  const int p1 = ::CaculateDeadwoodPoint(d1, guessId, hand, deck);
  const int p2 = ::CaculateDeadwoodPoint(d2, guessId, hand, deck);
  // Ties keep the sets-first list.
  const bool keepRunsFirst = p1 < p2;
  const DeadWood& kept = keepRunsFirst ? d1 : d2;
  // Taking the candidate would make it the highest loose card of the eleven.
  if (checkGuessCardIsLast && guessCard && !kept.empty() && kept.back() == guessId) return -1;
  return keepRunsFirst ? p1 : p2;
}

bool Player::AiCaculateDecideWaitGinOrNot() const { return DecideWaitGin(NearMelds(*this)); }

int Player::AiCaculateCardIdToDiscard() const { return CardIdToDiscard(NearMelds(*this), WaitForGin); }
