#include <algorithm>

#include "cards/Player.h"
#include "round/GameManger.h"
#include "screens/GameplayHUD.h"
#include "screens/HUDManager.h"
#include "table/CardController.h"

void Player::LayOff(Player* knockPlayer) {
  if (!knockPlayer || knockPlayer == this) return;
  GameManger* gm = GameManger::Instance();
  std::vector<std::vector<Group>> stretches = knockPlayer->SplitSetAndRunGroup(knockPlayer->GetCurrentGroup());

  // Moves the defender's entry at `index` into `stretch`, at the front or the back.
  auto layOffEntry = [&](size_t index, std::vector<Group>& stretch, bool toFront) {
    Group entry = currentGroups[index];
    CardController* card = GetCardControllerByID(entry.ID);
    DiscardInLayoff(card);
    knockPlayer->RecieveCardInLayoff(card);
    entry.CardGroup = stretch.front().CardGroup;
    entry.GroupID = stretch.front().GroupID;
    if (toFront)
      stretch.insert(stretch.begin(), entry);
    else
      stretch.push_back(entry);
    currentGroups.erase(currentGroups.begin() + static_cast<std::ptrdiff_t>(index));
  };

  for (std::vector<Group>& stretch : stretches) {
    if (stretch.empty() || stretch.front().GroupID == -1) continue;
    const CardGroup kind = stretch.front().CardGroup;
    if (kind == CardGroup::Set) {
      const Card* first = gm->GetCardDataById(stretch.front().ID);
      if (!first) continue;
      // From the last entry down, so erasing one never skips the next.
      for (size_t k = currentGroups.size(); k-- > 0;) {
        if (currentGroups[k].GroupID != -1) continue;
        const Card* c = gm->GetCardDataById(currentGroups[k].ID);
        if (c && c->Rank() == first->Rank()) layOffEntry(k, stretch, false);
      }
    } else if (kind == CardGroup::Run) {
      // The run's bounds as the knocker laid it: a card two places out never
      // joins, even when the card between was laid off in this walk.
      const Card* low = gm->GetCardDataById(stretch.front().ID);
      const Card* high = gm->GetCardDataById(stretch.back().ID);
      if (!low || !high) continue;
      const int lowRank = static_cast<int>(low->Rank());
      const int highRank = static_cast<int>(high->Rank());
      for (size_t k = currentGroups.size(); k-- > 0;) {
        if (currentGroups[k].GroupID != -1) continue;
        const Card* c = gm->GetCardDataById(currentGroups[k].ID);
        if (!c || c->Suit != low->Suit) continue;
        const int r = static_cast<int>(c->Rank());
        if (lowRank == r + 1)
          layOffEntry(k, stretch, true);
        else if (r == highRank + 1)
          layOffEntry(k, stretch, false);
      }
    }
  }

  std::vector<Group> joined;
  for (const std::vector<Group>& stretch : stretches) joined.insert(joined.end(), stretch.begin(), stretch.end());
  knockPlayer->SortCardOnHand(joined, nullptr);

  ArrangeCard([this] {
    if (GameplayHUD* hud = TableHud()) hud->UpdateScoreAnimPlayer(PlayerName, DeadwoodPoint());
  });
}

void Player::DiscardInLayoff(CardController* cardController) {
  auto it = std::find(Cards.begin(), Cards.end(), cardController);
  if (it != Cards.end()) Cards.erase(it);
}

void Player::RecieveCardInLayoff(CardController* card) {
  if (card) Cards.push_back(card);
}
