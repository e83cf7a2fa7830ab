/*
 * Moves the defender's matching deadwood into the knocker's melds and rebuilds both arrangements.
 * The knocker's groups are split into stretches, each meld stretch pulls cards from the defender's
 * list through `take`, and the stretches are then joined again in their old order. Since a taken
 * card leaves the list at once, the first meld that accepts it keeps it.
 */
#include "LayOff.h"

#include "Deck.h"
#include "Meld.h"

LayOffResult LayOffCards(std::span<const Group> knocker, std::vector<Group> defender, const std::vector<Card>& deck) {
  LayOffResult result;
  std::vector<std::vector<Group>> stretches = SplitSetAndRunGroup(knocker);

  // Moves the defender's entry at `index` into `meld`, at its front or its end.
  auto take = [&](size_t index, std::vector<Group>& meld, bool toFront) {
    // A copy is needed, as the erase below destroys the original.
    Group entry = defender[index];
    entry.CardGroup = meld.front().CardGroup;
    entry.GroupID = meld.front().GroupID;
    meld.insert(toFront ? meld.begin() : meld.end(), entry);
    result.laidOff.push_back(entry.ID);
    defender.erase(defender.begin() + static_cast<std::ptrdiff_t>(index));
  };

  for (std::vector<Group>& meld : stretches) {
    // The knocker's own deadwood forms a stretch too, and must not attract cards.
    if (meld.front().GroupID == -1) continue;
    if (meld.front().CardGroup == CardGroup::Set) {
      const Card* first = FindCardById(deck, meld.front().ID);
      if (!first) continue;
      // From the last entry down, so taking one never skips the next.
      for (size_t k = defender.size(); k-- > 0;) {
        if (defender[k].GroupID != -1) continue;
        const Card* c = FindCardById(deck, defender[k].ID);
        if (c && c->Rank() == first->Rank()) take(k, meld, false);
      }
    } else if (meld.front().CardGroup == CardGroup::Run) {
      const Card* low = FindCardById(deck, meld.front().ID);
      const Card* high = FindCardById(deck, meld.back().ID);
      if (!low || !high) continue;
      // Read once before any card is taken: for a run 5-6-7, a 4 and an 8 can join, but a 3 or a 9
      // cannot.
      const int lowRank = static_cast<int>(low->Rank());
      const int highRank = static_cast<int>(high->Rank());
      for (size_t k = defender.size(); k-- > 0;) {
        if (defender[k].GroupID != -1) continue;
        const Card* c = FindCardById(deck, defender[k].ID);
        if (!c || c->Suit != low->Suit) continue;
        const int r = static_cast<int>(c->Rank());
        if (lowRank == r + 1)
          take(k, meld, true);
        else if (r == highRank + 1)
          take(k, meld, false);
      }
    }
  }

  for (const std::vector<Group>& meld : stretches)
    result.knocker.insert(result.knocker.end(), meld.begin(), meld.end());
  result.defender = std::move(defender);
  return result;
}
