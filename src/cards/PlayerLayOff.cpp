/*
 * Moves the defender's cards that fit the knocker's melds from one hand to the other, then lays
 * out both hands again. LayOff runs on the defender and takes the knocker as its argument.
 */
#include <algorithm>

#include "cards/LayOff.h"
#include "cards/Player.h"
#include "round/GameManger.h"
#include "screens/GameplayHUD.h"
#include "screens/HUDManager.h"
#include "table/CardController.h"

void Player::LayOff(Player* knockPlayer) {
  if (!knockPlayer || knockPlayer == this) return;
  GameManger* gm = GameManger::Instance();
  LayOffResult result = LayOffCards(knockPlayer->GetCurrentGroup(), currentGroups, gm->allCardData);
  gm->LaidOffByRound[gm->RoundId()] = result.laidOff;
  for (const int32_t id : result.laidOff) {
    CardController* card = GetCardControllerByID(id);
    DiscardInLayoff(card);
    knockPlayer->RecieveCardInLayoff(card);
  }
  currentGroups = std::move(result.defender);
  // The laid-off cards must already be in the knocker's hand, because sorting finds them there by
  // ID. The knocker's deadwood is not recounted.
  knockPlayer->SortCardOnHand(result.knocker, nullptr);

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
