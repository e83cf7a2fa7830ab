// The computer's turn steps and its draw, pass, discard and knock decisions.
//
// The evaluations run many times per simulated round, so they work on a stack copy
// of the hand's card records, never on vectors: on card sets when every card is
// standard (as in any dealt hand), on the matrix and MeldSplit otherwise.

#include <array>
#include <bit>
#include <cstdint>
#include <span>

#include "opponent/OpponentDecisions.h"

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

// The hand's card records in `Cards` order, and their values by ID so that both
// passes of an evaluation are summed without scanning the hand per card.
class HandView {
 public:
  explicit HandView(const std::vector<CardController*>& hand) {
    for (const CardController* c : hand) {
      const Card* card = c->Card();
      if (!card || count == kCardCount) continue;
      cards[count++] = card;
      if (IsStandardCard(*card))
        set |= CardBit(card->ID);
      else
        standard = false;
      const int32_t id = card->ID;
      if (IsValidCardId(id) && !(held >> id & 1u)) {
        held |= uint64_t{1} << id;
        value[static_cast<size_t>(id)] = card->CardValue();
      }
    }
  }

  std::span<const Card* const> Hand() const { return {cards.data(), count}; }
  // Whether every card is standard, so that Set() stands for the hand.
  bool Standard() const { return standard; }
  CardSet Set() const { return set; }
  bool Holds(int32_t id) const { return IsValidCardId(id) && (held >> id & 1u); }

  // The first hand card with this ID, as GetCardControllerByID finds it.
  const Card* Find(int32_t id) const {
    for (size_t i = 0; i < count; ++i) {
      if (cards[i]->ID == id) return cards[i];
    }
    return nullptr;
  }

  // Deadwood points as CaculateDeadwoodPoint counts them: a hand card's value, else
  // the candidate's table value for its ID, else nothing; 0 for an empty hand.
  int Points(std::span<const int32_t> deadWood, int guessId, int guessValue) const {
    if (count == 0) return 0;
    int total = 0;
    for (const int32_t id : deadWood) {
      if (IsValidCardId(id)) {
        if (held >> id & 1u) {
          total += value[static_cast<size_t>(id)];
          continue;
        }
      } else if (const Card* card = Find(id)) {
        total += card->CardValue();
        continue;
      }
      if (id == guessId) total += guessValue;
    }
    return total;
  }

  // Points of a deadwood set drawn from the hand and the candidate, counted as above:
  // a hand card of a standard hand is valued by its rank.
  int Points(CardSet deadWood, CardSet guessBit, int guessValue) const {
    if (count == 0) return 0;
    return PointsOf(deadWood & set) + ((deadWood & guessBit & ~set) != 0 ? guessValue : 0);
  }

  CardMatrix MatrixWith(const Card* guessCard) const {
    CardMatrix matrix = BuildMatrix(Hand());
    if (guessCard) AddCardToMatrix(matrix, *guessCard);
    return matrix;
  }

 private:
  std::array<const Card*, kCardCount> cards;
  size_t count = 0;
  CardSet set = 0;
  bool standard = true;
  uint64_t held = 0;  // bit i: the hand holds a card with ID i
  // Only the entries of held IDs are written and read.
  std::array<int32_t, kCardCount + 1> value;
};

const Card* CardOf(const HandView& view, int32_t id) {
  if (const Card* card = view.Find(id)) return card;
  return GameManger::Instance()->GetCardDataById(id);
}

// What the discard reads of the near-melds: counts and the card ending each list.
struct NearMelds {
  int pairs = 0;
  int sequences = 0;
  int loose = 0;
  int32_t lastLoose = -1;     // the highest loose card
  int32_t lastSequence = -1;  // last card of the last sequence
  int32_t lastPair = -1;      // last card of the last pair

  explicit NearMelds(const MeldSplit& split)
      : pairs(split.SetCount()), sequences(split.RunCount()), loose(static_cast<int>(split.DeadWood().size())) {
    if (loose > 0) lastLoose = split.DeadWood().back();
    if (sequences > 0) lastSequence = split.Run(sequences - 1).back();
    if (pairs > 0) lastPair = split.Set(pairs - 1).back();
  }

  // The same from a card-set pass, whose lists end with their highest cards and
  // whose last sequence lies in the highest suit holding one.
  explicit NearMelds(const MeldMasks& masks)
      : pairs(std::popcount((masks.sets | masks.sets >> 1 | masks.sets >> 2 | masks.sets >> 3) & kRankBase)),
        sequences(std::popcount(masks.runs & ~(masks.runs << 4))),
        loose(std::popcount(masks.deadWood)) {
    if (masks.deadWood != 0) lastLoose = static_cast<int32_t>(std::bit_width(masks.deadWood));
    for (int s = 3; s >= 0 && lastSequence < 0; --s) {
      if (const CardSet suit = masks.runs & (kRankBase << s)) lastSequence = static_cast<int32_t>(std::bit_width(suit));
    }
    if (masks.sets != 0) lastPair = static_cast<int32_t>(std::bit_width(masks.sets));
  }
};

// Pairs (the sets), two-card or longer sequences (the runs) and loose cards (the
// deadwood) among the arrangement's deadwood cards; pairs are taken first.
NearMelds NearMeldsOf(const std::vector<Group>& groups, const HandView& view) {
  CardSet set = 0;
  bool standard = true;
  for (const Group& g : groups) {
    if (g.CardGroup != CardGroup::DeadWood) continue;
    // In a standard hand the first card holding the ID is the standard card of it.
    if (view.Standard() && view.Holds(g.ID)) {
      set |= CardBit(g.ID);
      continue;
    }
    const Card* card = CardOf(view, g.ID);
    if (!card) continue;
    if (!IsStandardCard(*card)) {
      standard = false;
      break;
    }
    set |= CardBit(card->ID);
  }
  if (standard) return NearMelds(SplitMasks(set, MeldOrder::SetsFirst, kNearMeldThreshold));
  CardMatrix matrix{};
  for (const Group& g : groups) {
    if (g.CardGroup != CardGroup::DeadWood) continue;
    if (const Card* card = CardOf(view, g.ID)) AddCardToMatrix(matrix, *card);
  }
  return NearMelds(SplitMelds(matrix, MeldOrder::SetsFirst, kNearMeldThreshold));
}

bool DecideWaitGin(const NearMelds& near) {
  const int pairs = near.pairs;
  const int sequences = near.sequences;
  const int loose = near.loose;
  return ((pairs == 1 || sequences == 1) && loose < 3) || ((pairs == 2 || sequences == 2) && loose < 2);
}

int CardIdToDiscard(const NearMelds& near, bool waitForGin, const HandView& view) {
  if (near.loose > 0) {
    const int32_t x = near.lastLoose;
    if (waitForGin) return x;
    const Card* card = CardOf(view, x);
    if (card && card->Rank() >= CardRank::Seven) return x;
  }
  if (near.sequences > 0) return near.lastSequence;
  if (near.pairs > 0) return near.lastPair;
  return -1;
}

// Eleven-card deadwood of the hand with the candidate, or -1 when asked to refuse a
// candidate that would end the kept deadwood list.
int DeadwoodToDrawing(const HandView& view, const GameManger& gm, const Card* guessCard, bool checkGuessCardIsLast) {
  const int guessId = guessCard ? guessCard->ID : -1;
  // The candidate is not in the hand: it is valued from the card table.
  const Card* guessData = guessCard ? gm.GetCardDataById(guessId) : nullptr;
  const int guessValue = guessData ? guessData->CardValue() : 0;
  if (view.Standard() && (!guessCard || IsStandardCard(*guessCard))) {
    const CardSet guessBit = guessCard ? CardBit(guessId) : 0;
    const CardSet cards = view.Set() | guessBit;
    const CardSet runsFirst = SplitMasks(cards, MeldOrder::RunsFirst).deadWood;
    const CardSet setsFirst = SplitMasks(cards, MeldOrder::SetsFirst).deadWood;
    const int p1 = view.Points(runsFirst, guessBit, guessValue);
    const int p2 = view.Points(setsFirst, guessBit, guessValue);
    // Ties keep the sets-first list.
    const bool keepRunsFirst = p1 < p2;
    // The kept list ends with its highest card.
    const CardSet kept = keepRunsFirst ? runsFirst : setsFirst;
    if (checkGuessCardIsLast && guessCard && kept != 0 && static_cast<int>(std::bit_width(kept)) == guessId) return -1;
    return keepRunsFirst ? p1 : p2;
  }
  const CardMatrix matrix = view.MatrixWith(guessCard);
  const MeldSplit runsFirst = SplitMelds(matrix, MeldOrder::RunsFirst);
  const MeldSplit setsFirst = SplitMelds(matrix, MeldOrder::SetsFirst);
  const int p1 = view.Points(runsFirst.DeadWood(), guessId, guessValue);
  const int p2 = view.Points(setsFirst.DeadWood(), guessId, guessValue);
  // Ties keep the sets-first list.
  const bool keepRunsFirst = p1 < p2;
  const auto kept = keepRunsFirst ? runsFirst.DeadWood() : setsFirst.DeadWood();
  if (checkGuessCardIsLast && guessCard && !kept.empty() && kept.back() == guessId) return -1;
  return keepRunsFirst ? p1 : p2;
}

// Upcard against the stock's card; ties and a refused upcard go to the stock.
AiDrawChoice Compare(const Player& player, const GameManger& gm, bool checkGuessCardIsLast) {
  const HandView view(player.Cards);
  const int rc = DeadwoodToDrawing(view, gm, gm.GetLastCardFromStock(StockType::FaceUp), checkGuessCardIsLast);
  if (rc == -1) return AiDrawChoice::Stock;
  const int c = DeadwoodToDrawing(view, gm, gm.GetLastCardFromStock(StockType::FaceDown), false);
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
      const HandView view(player.Cards);
      const NearMelds near = NearMeldsOf(player.currentGroups, view);
      player.WaitForGin = DecideWaitGin(near);
      if (player.WaitForGin ? player.AiCheckGin() : player.AiCheckKnock())
        return {AiDiscardChoice::Knock, player.LastCard()->ID};
      id = CardIdToDiscard(near, player.WaitForGin, view);
      break;
    }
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
  const HandView view(Cards);
  // Sets are taken first, then runs among the rest: any meld of the whole hand counts.
  if (view.Standard() && (!guessCard || IsStandardCard(*guessCard))) {
    const MeldMasks masks = SplitMasks(view.Set() | (guessCard ? CardBit(guessCard->ID) : 0), MeldOrder::SetsFirst);
    return (masks.runs | masks.sets) != 0;
  }
  const MeldSplit split = SplitMelds(view.MatrixWith(guessCard), MeldOrder::SetsFirst);
  return split.SetCount() > 0 || split.RunCount() > 0;
}

int Player::AiCaculateDeadwoodToDrawing(const Card* guessCard, bool checkGuessCardIsLast) const {
  return DeadwoodToDrawing(HandView(Cards), *GameManger::Instance(), guessCard, checkGuessCardIsLast);
}

bool Player::AiCaculateDecideWaitGinOrNot() const {
  const HandView view(Cards);
  return DecideWaitGin(NearMeldsOf(currentGroups, view));
}

int Player::AiCaculateCardIdToDiscard() const {
  const HandView view(Cards);
  return CardIdToDiscard(NearMeldsOf(currentGroups, view), WaitForGin, view);
}
