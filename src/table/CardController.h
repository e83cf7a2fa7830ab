#pragma once
#include <functional>
#include <string>
#include <vector>

#include "cards/Card.h"
#include "cards/Enums.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Render.h"
#include "engine/Tween.h"

// The object on the table that shows one card: face or back, shadow and meld mark.
class CardController : public Behaviour {
 public:
  std::vector<std::string> GroupMarks;  // meld mark pictures by meld number
  SpriteRenderer* FaceDownRenderer = nullptr;
  SpriteRenderer* FaceUpRenderer = nullptr;
  SpriteRenderer* ShadowRenderer = nullptr;
  SpriteRenderer* GroupMark = nullptr;
  Color SetAndRunColor{1, 1, 1, 1};
  Color DeadWoodGroupColor{1, 1, 1, 0};
  std::string RunSprite, SetSprite;
  std::string usingMark;
  bool CanSelect = false;

  void Awake() override;
  void Update() override;

  int32_t GroupID() const { return groupID; }
  void SetGroupID(int32_t value);
  CardGroup Group() const { return group; }
  void SetGroup(CardGroup value);
  ::CardStatus CardStatus() const { return cardStatus; }
  void SetCardStatus(::CardStatus value);
  const ::Card* Card() const { return card; }
  void SetCard(const ::Card* value);

  void ShowCardGroup();
  void ResetCardController();
  void RefeshCardUI();
  void SetSprieCard(const std::string& sprite);
  void MoveTo(Vector3 pos, std::function<void()> onComplete);
  // The same flight, its arrival counted into a completion shared with other cards.
  void MoveTo(Vector3 pos, TweenJoinHandle join);

  TweenHandle currentTweener;

 private:
  ::CardStatus cardStatus = ::CardStatus::FaceDown;
  CardGroup group = CardGroup::DeadWood;
  const ::Card* card = nullptr;
  RaycastHit hit;
  int32_t groupID = -1;
};
