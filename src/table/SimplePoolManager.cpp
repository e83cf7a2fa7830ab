/*
 * Makes card objects and round rows once and lends them out. The getters take from the front of a
 * pool and AddToPool puts objects back at the end, parked away from the table. An object that is
 * lent out is in no pool, so whoever holds it has to hand it back.
 */
#include "table/SimplePoolManager.h"

#include <algorithm>

#include "round/GameManger.h"
#include "screens/RoundItemHUD.h"
#include "table/CardController.h"

void SimplePoolManager::Start() { Fill(); }

void SimplePoolManager::Fill() {
  // The flag is set even when a template is missing, so CardTemplate and RoundItem must be in
  // place before the first call.
  if (filled_) return;
  filled_ = true;
  GameManger* gm = GameManger::Instance();
  if (gm->CardTemplate) {
    for (int i = 0; i < CardObjectCount; ++i) {
      GameObject* o = gm->CardTemplate();
      auto* cc = o ? o->GetComponent<CardController>() : nullptr;
      if (!cc) continue;
      o->transform.SetPosition(ParkingPosition);
      cardPool.push_back(cc);
    }
  }
  if (gm->RoundItem) {
    for (int i = 0; i < RoundItemCount; ++i) {
      GameObject* o = gm->RoundItem();
      auto* row = o ? o->GetComponent<RoundItemHUD>() : nullptr;
      if (!row) continue;
      o->transform.SetPosition(ParkingPosition);
      roundItemPool.push_back(row);
    }
  }
}

CardController* SimplePoolManager::GetCardFromPool() {
  // The pool does not grow on demand: once it is empty the caller gets null.
  if (cardPool.empty()) return nullptr;
  CardController* cc = cardPool.front();
  cardPool.erase(cardPool.begin());
  cc->ResetCardController();
  return cc;
}

void SimplePoolManager::AddToPool(CardController* cardController) {
  if (!cardController) return;
  // A second return is ignored; a card listed twice could be lent to two holders at once.
  if (std::find(cardPool.begin(), cardPool.end(), cardController) != cardPool.end()) return;
  cardController->ResetCardController();
  cardController->transform().SetPosition(ParkingPosition);
  cardPool.push_back(cardController);
}

// Reaches the parked cards only, not those lent out.
void SimplePoolManager::UpdateCardBackSkin(const std::string& cardBack) {
  for (CardController* cc : cardPool)
    if (cc->FaceDownRenderer) cc->FaceDownRenderer->sprite = cardBack;
}

RoundItemHUD* SimplePoolManager::GetRoundItem() {
  if (roundItemPool.empty()) return nullptr;
  RoundItemHUD* row = roundItemPool.front();
  roundItemPool.erase(roundItemPool.begin());
  return row;
}

void SimplePoolManager::AddToPool(RoundItemHUD* roundItem) {
  if (!roundItem) return;
  if (std::find(roundItemPool.begin(), roundItemPool.end(), roundItem) != roundItemPool.end()) return;
  roundItem->transform().SetParent(nullptr);
  roundItem->transform().SetPosition(ParkingPosition);
  roundItemPool.push_back(roundItem);
}
