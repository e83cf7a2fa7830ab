#pragma once
#include <string>
#include <vector>

#include "common/Singleton.h"
#include "engine/Math.h"

class CardController;
class RoundItemHUD;
class GameObject;

// Card objects and round rows made once and reused.
class SimplePoolManager : public Singleton<SimplePoolManager> {
 public:
  static constexpr Vector3 ParkingPosition{1000, 1000, 0};
  static constexpr int CardObjectCount = 30;
  static constexpr int RoundItemCount = 6;

  std::vector<CardController*> cardPool;
  std::vector<GameObject*> cardRoundScorePool;
  std::vector<RoundItemHUD*> roundItemPool;

  void Start() override;
  // Fills the pools once; Start calls it, a scene builder may call it earlier.
  void Fill();

  CardController* GetCardFromPool();
  void AddToPool(CardController* cardController);
  void UpdateCardBackSkin(const std::string& cardBack);
  RoundItemHUD* GetRoundItem();
  void AddToPool(RoundItemHUD* roundItem);

 private:
  bool filled_ = false;
};
