/*
 * Keeps one seat's hand and moves it through its idle, drawing and discarding steps. SetState
 * drives a step: it decides whether the cards can be selected, starts the computer's routine and
 * refreshes the buttons. ArrangeCard turns the hand into currentGroups, sends the cards to their
 * CardPos slots and recounts the deadwood, which the button checks then read. A discard passes the
 * turn once the card has landed, while a declaration moves the round to Knocking and later to
 * LayOff.
 */
#include "cards/Player.h"

#include <algorithm>
#include <array>

#include "common/Durations.h"
#include "common/RunAfter.h"
#include "engine/Scene.h"
#include "round/GameManger.h"
#include "screens/GameplayHUD.h"
#include "screens/HUDManager.h"
#include "services/SoundManager.h"
#include "table/CardController.h"
#include "table/SimplePoolManager.h"

namespace {
// Card zone width used when no HUD is built (bare tests).
constexpr float kFallbackZoneWidth = 11.0f;
// Slots laid out per seat, the root included, so a hand that grows past eleven cards still finds a
// place.
constexpr int kSlotCount = 20;
}  // namespace

void Player::SetScore(int value) {
  score = value;
  if (GameplayHUD* hud = TableHud()) hud->UpdateScoreUI(PlayerName, score, GameManger::Instance()->GetPlayToWinPoint());
}

void Player::SetDeadwoodPoint(int value) {
  deadwoodPoint = value;
  GameplayHUD* hud = TableHud();
  if (!hud) return;
  if (PlayerName == PlayTurn::Player2)
    hud->HudUpdateDeadwoodPointPlayer2(value);
  else if (PlayerName == PlayTurn::Player1)
    hud->HudUpdateDeadwoodPointPlayer1(value);
}

// The state is stored first because both checks at the end read it. They also read the deadwood of
// the latest arrangement, so a changed hand has to be arranged before its state is set.
void Player::SetState(PlayerState value) {
  state = value;
  switch (value) {
    case PlayerState::Discarding:
      EnableAllCard();
      StartAiSteps(value);
      break;
    case PlayerState::Drawing:
      DisableAllCard();
      StartAiSteps(value);
      break;
    case PlayerState::Idle:
      DisableAllCard();
      break;
  }
  CheckEnableKnockButton();
  CheckCanPass();
}

// Starts a routine without looking at the AI flag. A replayed seat gets none, since its moves come
// from the record.
void Player::StartAiSteps(PlayerState newState) {
  Scene* scene = Scene::Current();
  if (!scene || MovesFromRecord) return;
  if (newState == PlayerState::Drawing)
    scene->StartRoutine(AiDrawing());
  else if (newState == PlayerState::Discarding)
    scene->StartRoutine(AiDiscard());
}

void Player::Init() {
  SetState(PlayerState::Idle);
  UpdateCardPosition(10);
  SetDeadwoodPoint(0);
}

// The hand is emptied before SetState, so DisableAllCard finds no cards there and does not touch
// those already handed to the pool.
void Player::ResetPlayer() {
  SimplePoolManager* pool = SimplePoolManager::Instance();
  for (auto it = Cards.rbegin(); it != Cards.rend(); ++it) pool->AddToPool(*it);
  if (GameplayHUD* hud = TableHud()) hud->ResetPositionScoreAnim(PlayerName);
  Cards.clear();
  currentGroups.clear();
  SetState(PlayerState::Idle);
  SetDeadwoodPoint(0);
  UpdateCardPosition(10);
}

// Only the cards are taken over; groups, slots and deadwood are worked out again from them.
void Player::LoadCardSaveData(const std::vector<CardController*>& cardController) {
  Cards = cardController;
  ArrangeCard(nullptr);
}

// A null card returns without running onComplete. With arrangeCard false the card only flies to
// the next slot: currentGroups and the deadwood stay as they were until ArrangeCard is called.
void Player::RecieveCard(CardController* card, std::function<void()> onComplete, bool arrangeCard) {
  if (!card) return;
  Cards.push_back(card);
  if (arrangeCard) {
    ArrangeCard(std::move(onComplete));
    return;
  }
  Vector3 p = card->transform().position();
  card->transform().SetPosition({p.x, p.y, -3});
  // The new card takes the slot of its index, held to the last slot: the eleventh card goes to
  // CardPos[10]. Without slots it flies back to where it was before the change of z.
  size_t slot = std::min(Cards.size() - 1, CardPos.empty() ? size_t{0} : CardPos.size() - 1);
  card->MoveTo(CardPos.empty() ? p : CardPos[slot], std::move(onComplete));
}

void Player::Discard(CardController* cardController, std::function<void()> onConplete) {
  GameManger* gm = GameManger::Instance();
  if (gm->IsPauseGame()) return;
  // Only a card of this hand, and only at this seat's discard step: a second tap
  // on a card already flying to the pile would put it there twice.
  if (state != PlayerState::Discarding) return;
  auto it = std::find(Cards.begin(), Cards.end(), cardController);
  if (!cardController || it == Cards.end()) return;
  cardController->CanSelect = false;
  SoundManager::Instance()->PlaySoundEffect(SoundItem::TouchCard);
  // During a declaration the caller has already noted the move, so a second note as "D" is held
  // back. The public move below is recorded either way.
  if (!declaring_) gm->NoteMove(this, "D", cardController->Card());
  if (gm->onDiscard && !declaring_) gm->onDiscard(this, cardController->Card());
  // Has to come before the card joins the pile, so that the last value is still the ID of the
  // previous top card, or 0 for an empty pile.
  if (const Card* card = cardController->Card())
    gm->publicMoves.push_back(
        {PlayerName, PublicMove::Kind::Discard, card->ID, gm->faceUpCards.empty() ? 0 : gm->faceUpCards.back()->ID});
  Cards.erase(it);
  // Runs when the card has landed: the turn passes first, then the caller's completion follows.
  gm->RecieveCardToFaceupStock(cardController, [this, onConplete = std::move(onConplete)] {
    CompleteTurn();
    if (onConplete) onConplete();
  });
  gm->SaveData();
  ArrangeCard(nullptr);
  // Set at once, not on landing, so the state check above refuses another discard while this card
  // is in flight.
  SetState(PlayerState::Idle);
}

// Passes the turn only while the round is in Playing. After a declaration the round is already in
// Knocking when the card lands, so the turn stays put and LayOff can follow.
void Player::CompleteTurn() {
  GameManger* gm = GameManger::Instance();
  if (gm->CurrentState() != GameState::Playing) return;
  SetState(PlayerState::Idle);
  gm->ChangeTurnTo(PlayerName == PlayTurn::Player2 ? PlayTurn::Player1 : PlayTurn::Player2);
}

void Player::EnableAllCard() {
  for (CardController* c : Cards) c->CanSelect = true;
}

void Player::DisableAllCard() {
  for (CardController* c : Cards) c->CanSelect = false;
}

// Reads the arrangement, not Cards, so the answer is only as fresh as the last SortCardOnHand.
// Knock and gin use this card as their discard.
const Card* Player::LastCard() const {
  if (currentGroups.empty()) return nullptr;
  return GameManger::Instance()->GetCardDataById(currentGroups.back().ID);
}

// Offers the declaration that fits the step, the hand size and the deadwood. A branch that
// switches a button on returns without touching the others; they go off only at the end, when
// nothing can be declared.
void Player::CheckEnableKnockButton() {
  GameplayHUD* hud = TableHud();
  if (!hud) return;
  const size_t n = Cards.size();
  const bool user = PlayerName == PlayTurn::Player1;
  const bool computer = PlayerName == PlayTurn::Player2;
  // Ten cards without deadwood before drawing: gin can be called with no discard.
  if (state == PlayerState::Drawing && n == 10 && deadwoodPoint == 0) {
    if (user) hud->EnablePlayer1GinButton(true);
    return;
  }
  if (state == PlayerState::Discarding && n == 11 && deadwoodPoint == 0) {
    if (user) hud->EnablePlayer1BigGinButton(true);
    return;
  }
  // The last card's value matters only at the discard step: looked up only there.
  const Card* last = state == PlayerState::Discarding ? LastCard() : nullptr;
  const int lastValue = last ? last->CardValue() : 0;
  // Counts the deadwood left once the last card is thrown. With 17 points and a last card of 9, 8
  // remain and a knock is offered; with 9 points and a last card of 9, nothing remains and it is
  // gin.
  if (state == PlayerState::Discarding && deadwoodPoint - lastValue <= 10) {
    if (user) {
      if (deadwoodPoint == lastValue)
        hud->EnablePlayer1GinButton(true);
      else
        hud->EnablePlayer1KnockButton(true);
    } else if (computer) {
      hud->EnablePlayer2KnockButton(true);
    }
    return;
  }
  if (user) {
    hud->EnablePlayer1GinButton(false);
    hud->EnablePlayer1KnockButton(false);
    hud->EnablePlayer1BigGinButton(false);
  } else if (computer) {
    hud->EnablePlayer2KnockButton(false);
  }
}

void Player::CheckCanPass() {
  GameplayHUD* hud = TableHud();
  if (!hud) return;
  bool on = state == PlayerState::Drawing && GameManger::Instance()->CanPass();
  if (PlayerName == PlayTurn::Player1)
    hud->EnablePlayer1PassButton(on);
  else
    hud->EnablePlayer2PassButton(on);
}

CardController* Player::GetCardControllerByID(int id) const {
  for (CardController* c : Cards)
    if (c->Card() && c->Card()->ID == id) return c;
  return nullptr;
}

void Player::ShowAllCard() {
  for (CardController* c : Cards) {
    c->SetCardStatus(CardStatus::FaceUp);
    if (c->Group() != CardGroup::DeadWood) c->ShowCardGroup();
  }
}

void Player::ShowDeadWoodPointAnim() {
  if (GameplayHUD* hud = TableHud()) {
    hud->UpdateScoreAnimPlayer(PlayerName, DeadwoodPoint());
    hud->ShowScoreAnimPlayer(PlayerName);
  }
}

// Discards the last card of the arrangement as a knock. That card is looked up before Discard,
// which rearranges the hand and so changes what LastCard returns.
void Player::CallKnock() {
  GameManger* gm = GameManger::Instance();
  // A knock is a discard: refused while paused or off this seat's discard step,
  // and then nothing of it happens (the round must not sit in Knocking).
  if (gm->IsPauseGame() || state != PlayerState::Discarding) return;
  const Card* last = LastCard();
  CardController* card = last ? GetCardControllerByID(last->ID) : nullptr;
  if (!card) return;
  gm->PlayerCallKnock = this;
  gm->NoteMove(this, "K", last);
  if (gm->onDeclare) gm->onDeclare(this, "K", last);
  // Covers just the call itself: Discard reads the flag before it returns, not when the card
  // lands.
  declaring_ = true;
  Discard(card, [gm] { gm->SetCurrentState(GameState::LayOff); });
  declaring_ = false;
  if (GameplayHUD* hud = TableHud()) {
    hud->EnablePlayer1KnockButton(false);
    hud->EnablePlayer1GinButton(false);
    hud->EnablePlayer2KnockButton(false);
  }
  gm->SetCurrentState(GameState::Knocking);
}

// Declares gin from either step. At the discard step the last card is thrown and LayOff waits for
// its landing; at the drawing step no card flies, so a timed step leads to LayOff instead.
void Player::CallGin() {
  GameManger* gm = GameManger::Instance();
  gm->PlayerCallKnock = this;
  gm->NoteMove(this, "G", nullptr);
  if (gm->onDeclare) gm->onDeclare(this, "G", LastCard());
  GameplayHUD* hud = TableHud();
  if (hud) hud->EnablePlayer1GinButton(false);
  gm->SetCurrentState(GameState::Knocking);
  if (state == PlayerState::Discarding) {
    const Card* last = LastCard();
    CardController* card = last ? GetCardControllerByID(last->ID) : nullptr;
    declaring_ = true;
    Discard(card, [this, gm] {
      gm->SetCurrentState(GameState::LayOff);
      if (GameplayHUD* h = TableHud()) h->UpdateScoreAnimPlayer(PlayerName, DeadwoodPoint());
    });
    declaring_ = false;
  } else {
    // The serial is remembered so that a step firing late does nothing if another round has begun,
    // the round has left Knocking or the declaration is no longer this seat's.
    const uint64_t round = gm->RoundSerial();
    gm->RunRoundStep(
        [this, gm, round] {
          if (gm->RoundSerial() == round && gm->CurrentState() == GameState::Knocking && gm->PlayerCallKnock == this)
            gm->SetCurrentState(GameState::LayOff);
        },
        kGinLayOffSeconds);
  }
  if (hud) hud->EnablePlayer1GinButton(false);
}

// Throws no card, so the hand keeps its eleven, the count by which DeclarationOf tells big gin
// from gin. LayOff therefore comes from a timed step, guarded as in CallGin.
void Player::CallBigGin() {
  GameManger* gm = GameManger::Instance();
  gm->PlayerCallKnock = this;
  gm->NoteMove(this, "B", nullptr);
  if (gm->onDeclare) gm->onDeclare(this, "B", nullptr);
  if (GameplayHUD* hud = TableHud()) hud->EnablePlayer1BigGinButton(false);
  gm->SetCurrentState(GameState::Knocking);
  const uint64_t round = gm->RoundSerial();
  gm->RunRoundStep(
      [this, gm, round] {
        if (gm->RoundSerial() == round && gm->CurrentState() == GameState::Knocking && gm->PlayerCallKnock == this)
          gm->SetCurrentState(GameState::LayOff);
      },
      kGinLayOffSeconds);
}

void Player::UpdateAllCardBackSprite(const std::string& cardBack) {
  for (CardController* c : Cards)
    if (c->FaceDownRenderer) c->FaceDownRenderer->sprite = cardBack;
}

void Player::UpdateAllCardFaceSprite() {
  GameManger* gm = GameManger::Instance();
  for (CardController* c : Cards)
    if (c->Card()) c->SetSprieCard(gm->GetSpriteByCardType(c->Card()->Suit, c->Card()->Rank()));
}

RoutineHandle Player::RunAfter(std::function<void()> action, double timeDelay) {
  // The leading :: picks the free function; without it this method would call itself without end.
  return ::RunAfter(std::move(action), timeDelay);
}

// Controllers without a card record are skipped, so the result can be shorter than Cards and its
// indexes need not match.
std::vector<const Card*> Player::HandCards() const {
  std::vector<const Card*> out;
  out.reserve(Cards.size());
  for (CardController* c : Cards)
    if (c->Card()) out.push_back(c->Card());
  return out;
}

int Player::CaculateDeadwoodPoint(std::span<const int32_t> deadWood, int guesscardID) const {
  auto hand = HandCards();
  return ::CaculateDeadwoodPoint(deadWood, guesscardID, hand, GameManger::Instance()->allCardData);
}

// Recounts the deadwood but does not refresh the buttons; SetState or CheckEnableKnockButton has
// to follow for that.
void Player::ArrangeCard(std::function<void()> onComplete) {
  Arrangement arrangement = ArrangeHand(HandCards(), GameManger::Instance()->allCardData);
  SortCardOnHand(arrangement.groups, std::move(onComplete));
  SetDeadwoodPoint(arrangement.deadwood);
}

void Player::SortCardOnHand(const std::vector<Group>& listGroup, std::function<void()> onComplete) {
  const int n = static_cast<int>(listGroup.size());
  // Narrows the spacing for a long hand: at a zone width of 11, ten cards lie 1.1 apart and twelve
  // about 0.92. Shorter hands keep the present slots.
  if (n > 11) UpdateCardPosition(n);
  // One count per arrangement: the completion runs once, after its last card
  // lands. Without a completion the flights need nothing attached.
  TweenJoinHandle arrivals = onComplete ? TweenManager::Join(n, std::move(onComplete)) : nullptr;
  if (&listGroup != &currentGroups) currentGroups = listGroup;  // the caller's list may be our own
  const std::vector<Group>& groups = currentGroups;

  // The hand's cards by ID; a hand holding one ID twice is searched card by card.
  constexpr int32_t kIdSlots = 64;
  std::array<CardController*, kIdSlots> byId{};
  bool indexed = true;
  for (CardController* c : Cards) {
    const ::Card* card = c->Card();
    if (!card) continue;
    // An ID outside 0 to 63, or one already entered, cannot be indexed, so the whole hand falls
    // back to the slower search.
    if (card->ID < 0 || card->ID >= kIdSlots || byId[static_cast<size_t>(card->ID)]) {
      indexed = false;
      break;
    }
    byId[static_cast<size_t>(card->ID)] = c;
  }

  const int lastSlot = static_cast<int>(CardPos.size()) - 1;
  auto place = [&](CardController* c, const Group& entry, int slot) {
    c->SetGroupID(entry.GroupID);
    c->SetGroup(entry.CardGroup);
    Vector3 target = CardPos.empty() ? c->transform().position() : CardPos[static_cast<size_t>(slot)];
    c->MoveTo(target, arrivals);
  };
  for (int i = 0; i < n; ++i) {
    const Group& entry = groups[static_cast<size_t>(i)];
    // Player2's slots run towards higher x and Player1's towards lower x, so one order is reversed
    // to let both hands read the same way. Of ten entries, the first goes to slot 0 for Player2
    // and to slot 9 for Player1.
    int slot = PlayerName == PlayTurn::Player2 ? i : n - 1 - i;
    if (lastSlot >= 0) slot = std::clamp(slot, 0, lastSlot);  // no slots: the card keeps its place
    if (indexed) {
      if (entry.ID >= 0 && entry.ID < kIdSlots)
        if (CardController* c = byId[static_cast<size_t>(entry.ID)]) place(c, entry, slot);
      continue;
    }
    for (CardController* c : Cards)
      if (c->Card() && c->Card()->ID == entry.ID) place(c, entry, slot);
  }
}

// Rebuilds the slots from the root outwards. A seat that is neither Player1 nor Player2 gets the
// root alone.
void Player::UpdateCardPosition(int numberCard) {
  CardPos.clear();
  Vector3 root = CardRoot ? CardRoot->position() : transform().position();
  CardPos.push_back(root);
  GameplayHUD* hud = TableHud();
  float width = hud ? hud->GetCardZoneWidth() : kFallbackZoneWidth;
  SpacingCard = numberCard > 0 ? width / static_cast<float>(numberCard) : width;
  if (PlayerName != PlayTurn::Player1 && PlayerName != PlayTurn::Player2) return;
  const float sign = PlayerName == PlayTurn::Player2 ? 1.0f : -1.0f;
  for (int k = 0; k < kSlotCount - 1; ++k) {
    Vector3 prev = CardPos.back();
    // The z steps add up: slots 1, 2 and 3 lie 0.01, 0.03 and 0.06 from the root. The sign turns x
    // and z together, so in both hands z falls from the first entry to the last.
    Vector3 step{SpacingCard, 0, -(k + 1) * 0.01f};
    CardPos.push_back(prev + step * sign);
  }
}
