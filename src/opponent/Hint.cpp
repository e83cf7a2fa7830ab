/*
 * Puts the Expert's decision for an observation into one sentence. HintForSeat takes the snapshot,
 * HintFor picks the draw or the discard wording by the seat's step, and that wording asks the
 * Expert once for the move. The cards are then arranged again only to find a reason to show, so
 * the move itself is never changed here.
 */
#include "opponent/Hint.h"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "cards/CardNotation.h"
#include "cards/Deck.h"
#include "cards/Meld.h"
#include "opponent/Expert.h"

namespace {

using Ids = std::vector<int32_t>;

// The table's arrangement of these cards, as the seat would see it.
Arrangement Arrange(const Ids& ids) {
  // Twelve slots hold the eleven cards of a discard step with one to spare. Callers must pass
  // valid IDs, which start at 1, so ID 1 is read from index 0 of the deck.
  std::array<const Card*, 12> cards{};
  size_t n = 0;
  for (int32_t id : ids) cards[n++] = &StandardDeck()[static_cast<size_t>(id - 1)];
  return ArrangeHand(std::span<const Card* const>(cards.data(), n), StandardDeck());
}

// The meld holding `id` in the arrangement, in display order; empty when it is deadwood.
Ids MeldOf(const Arrangement& arrangement, int32_t id) {
  for (const std::vector<Group>& meld : SplitSetAndRunGroup(arrangement.groups)) {
    // The first entry's tag stands for its whole group; skipping loose cards here is what makes a
    // deadwood card end in the empty return.
    if (meld.front().CardGroup == CardGroup::DeadWood) continue;
    if (std::none_of(meld.begin(), meld.end(), [id](const Group& g) { return g.ID == id; })) continue;
    Ids ids;
    for (const Group& g : meld) ids.push_back(g.ID);
    return ids;
  }
  return {};
}

std::string Cards(const Ids& ids) {
  std::string text;
  for (int32_t id : ids) text += FormatCardSymbol(id);
  return text;
}

Ids With(Ids hand, int32_t id) {
  hand.push_back(id);
  return hand;
}

Ids Without(const Ids& hand, int32_t id) {
  Ids out;
  for (int32_t h : hand)
    if (h != id) out.push_back(h);
  return out;
}

// Whether the card stands in a meld of the hand with it, whichever card goes for it.
bool FitsHand(const Ids& hand, int32_t card) {
  const Ids eleven = With(hand, card);
  // Leaves out each card of the hand in turn, because the best arrangement, and so the card's
  // place in it, can change with the card that goes. One fit is enough.
  for (int32_t out : hand)
    if (!MeldOf(Arrange(Without(eleven, out)), card).empty()) return true;
  return false;
}

Hint DrawHint(const Observation& o) {
  const ExpertDrawDecision d = ExpertDecideDraw(o);
  const int32_t up = d.upcard;
  const std::string upName = up ? FormatCardSymbol(up) : std::string();
  if (d.kind == ExpertDrawDecision::Upcard) {
    // For big gin plannedDiscard is still 0, which matches no ID, so all eleven cards stay and the
    // upcard is found in its meld.
    const Ids meld = MeldOf(Arrange(Without(With(o.hand, up), d.plannedDiscard)), up);
    if (!meld.empty()) return {"Take the " + upName + ": it completes " + Cards(meld), up};
    return {"Take the " + upName + ": it brings your deadwood from " + std::to_string(d.deadwoodNow) + " to " +
                std::to_string(d.deadwoodWithUpcard),
            up};
  }
  const std::string move = d.kind == ExpertDrawDecision::Pass ? "Pass" : "Draw from the stock";
  if (!up) return {move + ": the discard pile is empty", 0};
  if (!FitsHand(o.hand, up)) return {move + ": the " + upName + " fits nothing in your hand", 0};
  // Starting from the present deadwood keeps the figure from rising: with 30 now and 27 after the
  // best swap the text says 30 to 27, and when every swap is worse it says 30 to 30.
  int best = d.deadwoodNow;
  const Ids eleven = With(o.hand, up);
  for (int32_t out : o.hand) best = std::min(best, Arrange(Without(eleven, out)).deadwood);
  return {move + ": the " + upName + " would only bring your deadwood from " + std::to_string(d.deadwoodNow) + " to " +
              std::to_string(best),
          0};
}

// How many of this seat's discards the other seat has picked up.
int DiscardsTakenByOther(const Observation& o) {
  int taken = 0;
  const PublicMove* lastDiscard = nullptr;
  for (const PublicMove& m : o.moves) {
    // Keeps the newest discard of either seat, so a pickup counts only if it takes the very card
    // this seat threw last. Taking the first upcard, with no discard before it, does not count.
    if (m.kind == PublicMove::Kind::Discard) lastDiscard = &m;
    if (m.kind == PublicMove::Kind::Upcard && m.seat != o.seat && lastDiscard && lastDiscard->seat == o.seat &&
        lastDiscard->cardId == m.cardId)
      ++taken;
  }
  return taken;
}

std::string CountWord(int n) {
  static const char* const words[] = {"no", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
  return n >= 0 && n < 10 ? words[n] : std::to_string(n);
}

Hint DiscardHint(const Observation& o) {
  const ExpertDiscardDecision d = ExpertDecideDiscard(o);
  // Big gin is answered first because its cardId is 0, which leaves no card to name.
  if (d.kind == ExpertDiscardDecision::BigGin) return {"Big gin: all eleven cards are in melds", 0};
  const std::string name = FormatCardSymbol(d.cardId);
  if (d.kind == ExpertDiscardDecision::Knock) {
    if (d.deadwoodLeft == 0) return {"Gin: discard " + name + " and every card is in a meld", d.cardId};
    std::string why = "Knock now, discarding " + name + ": " + std::to_string(d.deadwoodLeft) + " deadwood";
    if (const int taken = DiscardsTakenByOther(o); taken > 0)
      why += ", the computer has taken " + CountWord(taken) + " of your discards";
    return {why, d.cardId};
  }
  // The value is -1 when no knock was allowed, and a knock that leaves 0 is taken, so a positive
  // one was turned down. With 24 cards in the stock the Expert knocks with one point at most, so a
  // hand that could knock with 5 comes here.
  if (d.knockDeadwood > 0)
    return {"Discard " + name + " and play on: knocking with " + std::to_string(d.knockDeadwood) +
                " deadwood this late risks an undercut",
            d.cardId};
  const Arrangement eleven = Arrange(o.hand);
  // The Expert also weighs future draws and the other seat's needs, so it may give up a card that
  // stands in a meld; "fits nothing" would then be false.
  if (!MeldOf(eleven, d.cardId).empty())
    return {"Discard " + name + ": that leaves " + std::to_string(d.deadwoodLeft) + " deadwood", d.cardId};
  int highest = 0;
  for (const Group& g : eleven.groups)
    if (g.CardGroup == CardGroup::DeadWood) highest = std::max(highest, ValueOfRank(RankOfId(g.ID)));
  // Compared by points, not by ID, so a card that ties with the highest loose one gets this reason
  // too.
  if (ValueOfRank(RankOfId(d.cardId)) == highest)
    return {"Discard " + name + ": your highest card that fits nothing", d.cardId};
  return {"Discard " + name + ": it fits nothing and leaves " + std::to_string(d.deadwoodLeft) + " deadwood", d.cardId};
}

}  // namespace

Hint HintFor(const Observation& observation) {
  if (observation.step == PlayerState::Drawing) return DrawHint(observation);
  if (observation.step == PlayerState::Discarding) return DiscardHint(observation);
  return {};
}

Hint HintForSeat(const GameManger& gm, const Player& seat) { return HintFor(ObserveTable(gm, seat)); }
