#include "opponent/Expert.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <span>
#include <vector>

#include "cards/Deck.h"
#include "cards/Meld.h"
#include "opponent/OpponentDecisions.h"

namespace {

// Tunables, found by simulated matches against the other levels (points of deadwood).
constexpr double kKnockBonus = 10;  // a hand that may knock is worth this much more
constexpr double kGinBonus = 12;    // and a gin hand this much again
// How many of the draws left count for a hand's promise: a hand that may improve
// later loses the race to one that knocks soon, so the weight stays small.
constexpr double kFutureDrawsScale = 0.1;
constexpr double kFutureMin = 0.6;
constexpr double kFutureMax = 1.5;
constexpr double kFeedWeight = 5;      // per unit of risk that a discard helps the other seat
constexpr double kRefusedRisk = 0.4;   // a card near one it refused is that much safer
constexpr double kPartnerRisk = 0.08;  // per unseen card that melds with the discard
constexpr double kTakeMargin = 0.5;    // the upcard must beat the stock by this much
// A knock leaves at most this much deadwood: any the rules allow in the first turns,
// then next to none. A seat that knocks as soon as it may does so with a hand of up
// to ten; one that has kept its deadwood low by then wins that knock as an undercut,
// or goes on to gin, and either pays more than a knock of its own with a few points.
constexpr int kEarlyStock = 26;
constexpr int kMidStock = 22;
constexpr int kMidKnock = 1;
constexpr int kLateKnock = 0;

using Ids = std::vector<int32_t>;

int Value(int32_t id) { return ValueOfRank(RankOfId(id)); }
int Rank(int32_t id) { return static_cast<int>(RankOfId(id)); }

// The table's arrangement of these cards.
Arrangement Arrange(std::span<const int32_t> ids) {
  std::array<const Card*, 12> cards{};
  size_t n = 0;
  for (int32_t id : ids) cards[n++] = &StandardDeck()[static_cast<size_t>(id - 1)];
  return ArrangeHand(std::span<const Card* const>(cards.data(), n), StandardDeck());
}

int Deadwood(std::span<const int32_t> ids) { return Arrange(ids).deadwood; }

Ids Without(const Ids& hand, int32_t id) {
  Ids out;
  out.reserve(hand.size());
  for (int32_t h : hand)
    if (h != id) out.push_back(h);
  return out;
}

Ids With(Ids hand, int32_t id) {
  hand.push_back(id);
  return hand;
}

// Whether two cards can stand in one meld: same rank, or same suit at most two apart.
double Closeness(int32_t a, int32_t b) {
  if (a == b) return 0;
  if (Rank(a) == Rank(b)) return 1;
  if (SuitOfId(a) != SuitOfId(b)) return 0;
  const int gap = std::abs(Rank(a) - Rank(b));
  return gap == 1 ? 1 : gap == 2 ? 0.5 : 0;
}

bool Related(int32_t card, const Ids& hand) {
  for (int32_t h : hand)
    if (Closeness(card, h) > 0) return true;
  return false;
}

// What the observation tells about the cards and the other seat.
struct Knowledge {
  std::array<bool, kCardCount + 1> unseen{};  // could come from the stock
  int unseenCount = 0;
  Ids otherHolds;         // upcards the other seat took and has not thrown back
  Ids otherRefused;       // cards the other seat discarded or let lie
  int32_t justTaken = 0;  // the upcard this seat took this turn
  double futureDraws = 1;
  int knockLimit = 10;
};

Knowledge Learn(const Observation& o) {
  Knowledge k;
  k.knockLimit = o.knockLimit;
  std::array<bool, kCardCount + 1> known{};
  for (int32_t id : o.hand) known[static_cast<size_t>(id)] = true;
  for (int32_t id : o.discardPile) known[static_cast<size_t>(id)] = true;
  for (const PublicMove& m : o.moves) {
    const bool mine = m.seat == o.seat;
    switch (m.kind) {
      case PublicMove::Kind::Upcard:
        if (!mine) k.otherHolds.push_back(m.cardId);
        break;
      case PublicMove::Kind::Discard:
        if (!mine) {
          std::erase(k.otherHolds, m.cardId);
          k.otherRefused.push_back(m.cardId);
        }
        break;
      case PublicMove::Kind::Stock:
      case PublicMove::Kind::Pass:
        if (!mine && m.upcard != 0) k.otherRefused.push_back(m.upcard);
        break;
    }
  }
  if (!o.moves.empty() && o.moves.back().seat == o.seat && o.moves.back().kind == PublicMove::Kind::Upcard)
    k.justTaken = o.moves.back().cardId;
  for (int32_t id : k.otherHolds) known[static_cast<size_t>(id)] = true;
  for (int32_t id = 1; id <= kCardCount; ++id) {
    k.unseen[static_cast<size_t>(id)] = !known[static_cast<size_t>(id)];
    k.unseenCount += !known[static_cast<size_t>(id)];
  }
  const double drawsLeft = std::max(0, o.stockCount - o.stockFloor) / 2.0;
  k.futureDraws = std::clamp(drawsLeft * kFutureDrawsScale, kFutureMin, kFutureMax);
  return k;
}

double Utility(int deadwood, const Knowledge& k) {
  double u = deadwood;
  if (deadwood <= k.knockLimit) u -= kKnockBonus;
  if (deadwood == 0) u -= kGinBonus;
  return u;
}

// A ten-card hand: its utility now, and the mean improvement one stock draw brings.
struct HandValue {
  int deadwood = 0;
  double now = 0;
  double drawGain = 0;
};

HandValue Evaluate(const Ids& hand, const Knowledge& k) {
  const Arrangement a = Arrange(hand);
  HandValue v{a.deadwood, Utility(a.deadwood, k), 0};
  if (k.unseenCount == 0) return v;
  // The highest loose card is the last entry when there is deadwood.
  const int highestLoose = (!a.groups.empty() && a.groups.back().GroupID == -1) ? Value(a.groups.back().ID) : 0;
  double total = 0;
  Ids eleven = hand;
  eleven.push_back(0);
  for (int32_t u = 1; u <= kCardCount; ++u) {
    if (!k.unseen[static_cast<size_t>(u)]) continue;
    int best = a.deadwood;
    if (Related(u, hand)) {
      eleven.back() = u;
      for (size_t d = 0; d + 1 < eleven.size(); ++d) {
        Ids ten = eleven;
        ten.erase(ten.begin() + static_cast<std::ptrdiff_t>(d));
        best = std::min(best, Deadwood(ten));
      }
    } else if (Value(u) < highestLoose) {
      best = a.deadwood - highestLoose + Value(u);
    }
    total += std::max(0.0, v.now - Utility(best, k));
  }
  v.drawGain = total / k.unseenCount;
  return v;
}

double Score(const HandValue& v, const Knowledge& k) { return v.now - k.futureDraws * v.drawGain; }

// How much giving up `card` may help the other seat: it took cards that meld with
// it, and shows no interest in cards it threw away or let lie.
double FeedRisk(int32_t card, const Knowledge& k) {
  double risk = 0;
  for (int32_t held : k.otherHolds) risk += Closeness(card, held);
  for (int32_t refused : k.otherRefused) risk -= kRefusedRisk * Closeness(card, refused);
  // A card with many unseen partners is more likely to fit the unknown part of the hand.
  int partners = 0;
  for (int32_t u = 1; u <= kCardCount; ++u)
    if (k.unseen[static_cast<size_t>(u)] && Closeness(card, u) >= 1) ++partners;
  risk += kPartnerRisk * partners;
  return std::max(0.0, risk);
}

struct Choice {
  int32_t card = 0;
  double score = 0;
  int deadwood = 0;
};

// The best card to give up from eleven, never `keep`.
Choice BestDiscard(const Ids& eleven, int32_t keep, const Knowledge& k) {
  Choice best{0, 1e9, 0};
  for (int32_t c : eleven) {
    if (c == keep) continue;
    const HandValue v = Evaluate(Without(eleven, c), k);
    const double s = Score(v, k) + kFeedWeight * FeedRisk(c, k);
    // Ties give up the higher card, then the higher ID: the answer never depends on order.
    if (s < best.score - 1e-9 ||
        (s < best.score + 1e-9 && (Value(c) > Value(best.card) || (Value(c) == Value(best.card) && c > best.card))))
      best = {c, s, v.deadwood};
  }
  return best;
}

}  // namespace

int ExpertDeadwood(const std::vector<int32_t>& ids) { return Deadwood(ids); }

ExpertDrawDecision ExpertDecideDraw(const Observation& o) {
  ExpertDrawDecision d;
  const Knowledge k = Learn(o);
  d.deadwoodNow = Deadwood(o.hand);
  d.kind = o.canPass ? ExpertDrawDecision::Pass : ExpertDrawDecision::Stock;
  if (o.discardPile.empty()) {
    d.kind = ExpertDrawDecision::Stock;
    return d;
  }
  const int32_t up = o.discardPile.back();
  d.upcard = up;
  const Ids eleven = With(o.hand, up);
  if (Deadwood(eleven) == 0) {  // big gin in hand
    d.kind = ExpertDrawDecision::Upcard;
    return d;
  }
  const HandValue now = Evaluate(o.hand, k);
  // The stock gives one draw now and the hand's future after it.
  const double stock = now.now - (1 + k.futureDraws) * now.drawGain;
  const Choice take = BestDiscard(eleven, up, k);
  if (take.score < stock - kTakeMargin) {
    d.kind = ExpertDrawDecision::Upcard;
    d.plannedDiscard = take.card;
    d.deadwoodWithUpcard = take.deadwood;
  }
  return d;
}

ExpertDiscardDecision ExpertDecideDiscard(const Observation& o) {
  const Knowledge k = Learn(o);
  const Arrangement a = Arrange(o.hand);
  if (a.deadwood == 0) return {ExpertDiscardDecision::BigGin, 0, 0};
  // A knock gives up the arrangement's last (highest loose) card, as the table does.
  const int32_t last = a.groups.back().ID;
  int knockable = -1;
  if (a.deadwood - Value(last) <= o.knockLimit) {
    knockable = Deadwood(Without(o.hand, last));
    const int most = o.stockCount >= kEarlyStock ? o.knockLimit : o.stockCount >= kMidStock ? kMidKnock : kLateKnock;
    if (knockable <= most) return {ExpertDiscardDecision::Knock, last, knockable};
  }
  const Choice c = BestDiscard(o.hand, k.justTaken, k);
  return {ExpertDiscardDecision::Discard, c.card, c.deadwood, knockable};
}

AiDrawChoice ExpertDrawChoice(const Observation& observation) {
  switch (ExpertDecideDraw(observation).kind) {
    case ExpertDrawDecision::Upcard:
      return AiDrawChoice::Upcard;
    case ExpertDrawDecision::Stock:
      return AiDrawChoice::Stock;
    case ExpertDrawDecision::Pass:
      return AiDrawChoice::Pass;
  }
  return AiDrawChoice::None;
}

AiDiscardChoice ExpertDiscardChoice(const Observation& observation) {
  const ExpertDiscardDecision d = ExpertDecideDiscard(observation);
  switch (d.kind) {
    case ExpertDiscardDecision::Discard:
      return {AiDiscardChoice::Discard, d.cardId};
    case ExpertDiscardDecision::Knock:
      return {AiDiscardChoice::Knock, d.cardId};
    case ExpertDiscardDecision::BigGin:
      return {AiDiscardChoice::BigGin, -1};
  }
  return {};
}
