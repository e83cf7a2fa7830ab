#pragma once
#include <functional>
#include <vector>

#include "cards/Card.h"
#include "cards/Enums.h"
#include "cards/Group.h"
#include "cards/Meld.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"

class CardController;

// One seat at the table: the hand, its arrangement, the turn state and the
// declarations. The computer's members live in opponent/, laying off in
// cards/PlayerLayOff.cpp.
class Player : public Behaviour {
 public:
  bool AI = false;
  // A replayed seat: not the user's (AI is set), and its moves come from a
  // record instead of the computer's steps.
  bool MovesFromRecord = false;
  AiDifficult Diff = AiDifficult::Easy;
  PlayTurn PlayerName = PlayTurn::Prepare;
  std::vector<CardController*> Cards;
  std::vector<Vector3> CardPos;
  Transform* CardRoot = nullptr;
  bool WaitForGin = false;
  std::vector<Group> currentGroups;
  float SpacingCard = 1;

  void Start() override { Init(); }

  int Score() const { return score; }
  void SetScore(int value);
  int DeadwoodPoint() const { return deadwoodPoint; }
  void SetDeadwoodPoint(int value);
  PlayerState State() const { return state; }
  void SetState(PlayerState value);

  void Init();
  void ResetPlayer();
  void LoadCardSaveData(const std::vector<CardController*>& cardController);
  void RecieveCard(CardController* card, std::function<void()> onComplete, bool arrangeCard);
  void Discard(CardController* cardController, std::function<void()> onConplete);
  void CompleteTurn();
  void EnableAllCard();
  void DisableAllCard();
  void CheckEnableKnockButton();
  void CheckCanPass();
  CardController* GetCardControllerByID(int id) const;
  void ShowAllCard();
  void ShowDeadWoodPointAnim();
  void CallKnock();
  void CallGin();
  void CallBigGin();
  void UpdateAllCardBackSprite(const std::string& cardBack);
  void UpdateAllCardFaceSprite();
  RoutineHandle RunAfter(std::function<void()> action, double timeDelay);

  // Hand arrangement.
  MeldList GetRuns(CardMatrix& matrix, int threshold) const { return ::GetRuns(matrix, threshold); }
  MeldList GetSet(CardMatrix& matrix, int threshold) const { return ::GetSet(matrix, threshold); }
  DeadWood GetDeadWood(const CardMatrix& matrix) const { return ::GetDeadWood(matrix); }
  int CaculateDeadwoodPoint(std::span<const int32_t> deadWood, int guesscardID) const;
  void ArrangeCard(std::function<void()> onComplete = nullptr);
  std::vector<Group> GetCurrentGroup() const { return currentGroups; }
  void SortCardOnHand(const std::vector<Group>& listGroup, std::function<void()> onComplete);
  void UpdateCardPosition(int numberCard);
  std::vector<std::vector<Group>> SplitSetAndRunGroup(const std::vector<Group>& Groups) const {
    return ::SplitSetAndRunGroup(Groups);
  }
  // The hand's cards as records, in `Cards` order.
  std::vector<const Card*> HandCards() const;
  // The card of the arrangement's last entry, or nullptr for an empty arrangement.
  const Card* LastCard() const;

  // Laying off (defender side).
  void LayOff(Player* knockPlayer);
  void DiscardInLayoff(CardController* cardController);
  void RecieveCardInLayoff(CardController* card);

  // The computer's steps and decisions.
  Routine AiDrawing();
  Routine AiDiscard();
  bool AiCheckKnock() const;
  bool AiCheckGin() const;
  bool AiCheckCardCanMakeRunOrSet(const Card* guessCard) const;
  int AiCaculateDeadwoodToDrawing(const Card* guessCard, bool checkGuessCardIsLast) const;
  bool AiCaculateDecideWaitGinOrNot() const;
  int AiCaculateCardIdToDiscard() const;

 private:
  void StartAiSteps(PlayerState newState);
  int deadwoodPoint = 0;
  int score = 0;
  PlayerState state = PlayerState::Idle;
  bool declaring_ = false;  // the discard of a declaration is reported as the declaration
};
