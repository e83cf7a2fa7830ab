/*
 * Drives the card table through a GameFixture and checks hands, piles, seats, buttons and the card
 * pool. Most tests deal a round, wait until the user's seat reaches Drawing or Discarding, act
 * through a tap or a direct call, then step simulated time to see what happens at once and what
 * waits for a card to land. Hands and turns live in the shared game manager and the two players,
 * so the order of waiting, drawing and discarding matters. Other tests use pooled cards directly
 * to check marks, sprites, slots and movement callbacks.
 */
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "engine/Platform.h"
#include "screens/GameplayHUD.h"
#include "storage/DataManager.h"
#include "table/CardController.h"
#include "table/SimplePoolManager.h"
#include "table/StockController.h"

namespace {
// A missing button counts as hidden, so a false expectation also passes when the HUD has no such
// button. Only the object's own active flag is read, not that of its parents.
bool Shown(Button* b) { return b && b->gameObject->activeSelf(); }

class TableTest : public GameFixture {
 protected:
  // A dealt round with the computer's seat held still, the user to play.
  void UserTurn() {
    // The computer is switched off before the deal, so that it cannot draw or discard on its own
    // while a test steps time.
    p2()->AI = false;
    DealRound(PlayTurn::Player1);
  }
};
}  // namespace

// Each row puts a fixed hand in one seat, enters one state and compares all four buttons, so a
// button that lights up wrongly fails as surely as one that stays dark.
TEST_F(TableTest, DeclarationButtonsFollowTheHand) {
  UserTurn();
  // The seat and state say who holds the hand and at which step; the four flags are the full set
  // of buttons expected afterwards, the first three for the user and the last for the computer.
  struct Case {
    const char* name;
    PlayTurn seat;
    PlayerState state;
    const char* hand;
    bool knock, gin, bigGin, p2Knock;
  } cases[] = {
      // 7D 9S deadwood (16): 16 - 9 = 7 <= 10.
      {"knock at 7", PlayTurn::Player1, PlayerState::Discarding, "AH 2H 3H 5C 6C 7C JS JD JH 7D 9S", true, false, false,
       false},
      // 8S is the only deadwood: 8 - 8 = 0, and it equals the last card's value.
      {"gin with one deadwood card", PlayTurn::Player1, PlayerState::Discarding, "AH 2H 3H 5C 6C 7C 8C JS JD JH 8S",
       false, true, false, false},
      // 36 - 10 = 26 > 10.
      {"all off at 26", PlayTurn::Player1, PlayerState::Discarding, "AH 2H 3H 5C 6C 7C JS 2D 5H 9S KC", false, false,
       false, false},
      {"big gin, eleven melded", PlayTurn::Player1, PlayerState::Discarding, "AH 2H 3H 5C 6C 7C 8C JS JD JH JC", false,
       false, true, false},
      {"gin before drawing", PlayTurn::Player1, PlayerState::Drawing, "AH 2H 3H 5C 6C 7C JS JD JH JC", false, true,
       false, false},
      {"computer knock marker only", PlayTurn::Player2, PlayerState::Discarding, "AH 2H 3H 5C 6C 7C 8C JS JD JH 8S",
       false, false, false, true},
      {"computer never gets gin", PlayTurn::Player2, PlayerState::Drawing, "AH 2H 3H 5C 6C 7C JS JD JH JC", false,
       false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Player* p = c.seat == PlayTurn::Player1 ? p1() : p2();
    // Start from a clean slate: the Idle row switches everything off.
    p1()->SetState(PlayerState::Idle);
    p2()->SetState(PlayerState::Idle);
    // The buttons are also switched off by hand, so one found on below was switched on by this row
    // and not left over from the row before.
    hud()->EnablePlayer1KnockButton(false);
    hud()->EnablePlayer1GinButton(false);
    hud()->EnablePlayer1BigGinButton(false);
    hud()->EnablePlayer2KnockButton(false);
    // The cards go in while the seat is still Idle, so the state entered on the next line meets
    // the finished hand.
    SetHand(p, c.hand);
    p->SetState(c.state);
    EXPECT_EQ(Shown(hud()->BtnPlayer1Knock), c.knock);
    EXPECT_EQ(Shown(hud()->BtnPlayer1Gin), c.gin);
    EXPECT_EQ(Shown(hud()->BtnPlayer1BigGin), c.bigGin);
    EXPECT_EQ(Shown(hud()->BtnPlayer2Knock), c.p2Knock);
  }
}

// The melds are A-2-3 of hearts, 5-6-7 of clubs and three jacks, leaving 7D and 9S. Throwing the 9
// leaves 7, which allows the knock, so 9S must be the card that goes.
TEST_F(TableTest, KnockButtonDiscardsHighestDeadwoodAndGoesToLayOffOnLanding) {
  UserTurn();
  SetHand(p1(), "AH 2H 3H 5C 6C 7C JS JD JH 7D 9S");
  p1()->SetState(PlayerState::Discarding);
  ASSERT_TRUE(Shown(hud()->BtnPlayer1Knock));
  p1()->CallKnock();
  EXPECT_EQ(gm()->CurrentState(), GameState::Knocking);
  // Checked before any time passes: the card has left the hand and tops the pile as soon as the
  // knock is called, while its flight is still to come.
  EXPECT_EQ(p1()->GetCardControllerByID(CardIds("9S")[0]), nullptr);
  EXPECT_EQ(gm()->faceUpCards.back()->ID, CardIds("9S")[0]);
  // Long enough for the thrown card to land, and the landing is what moves the game on from
  // Knocking.
  Step(0.4);
  EXPECT_NE(gm()->CurrentState(), GameState::Knocking);  // LayOff reached; the turn did not pass
  EXPECT_EQ(gm()->CurrentTurn(), PlayTurn::Player1);
}

// A discard takes effect in the data at once but takes time on screen. Further taps or calls on
// the same card in that gap must not discard it twice or take another card from the hand.
TEST_F(TableTest, SecondTapOnACardInFlightChangesNothing) {
  UserTurn();
  ASSERT_TRUE(WaitForState(p1(), PlayerState::Drawing));
  gm()->DrawCardToPlayer(StockType::FaceUp);
  ASSERT_TRUE(WaitForState(p1(), PlayerState::Discarding));
  CardController* card = p1()->Cards.front();
  // The card's data is remembered here because the object showing it may be reused after it lands,
  // while the pile is searched by this pointer.
  const Card* data = card->Card();
  Tap(card->gameObject);
  // Eleven cards after the draw, ten straight after the tap: the hand shrinks before the card
  // arrives.
  EXPECT_EQ(p1()->Cards.size(), 10u);
  // The card is still on its way: tap it again, and once more on its path.
  Tap(card->gameObject);
  // Calls the player directly, so the repeat is refused even when it does not come through touch
  // handling.
  p1()->Discard(card, nullptr);
  Step(0.5);
  // Exactly one entry: 0 would mean the card was lost, 2 that a repeated tap added it again.
  EXPECT_EQ(std::count(gm()->faceUpCards.begin(), gm()->faceUpCards.end(), data), 1);
  EXPECT_TRUE(AllCardsOnce());
  auto saved = DataManager::Instance()->LoadGameData();
  ASSERT_TRUE(saved.has_value());
  // The saved game must hold a full deck as well. Both hands and both stocks are summed, so a card
  // saved twice or dropped during the flight changes the total.
  EXPECT_EQ(
      saved->CardsPlayer1.size() + saved->CardsPlayer2.size() + saved->FaceDownStock.size() + saved->FaceUpStock.size(),
      52u);
}

// Separates the two halves of a discard: the pile and the player's state change at once, while the
// turn and the pile's picture are checked after the landing.
TEST_F(TableTest, DiscardFliesToPileAndPassesTheTurnOnlyWhilePlaying) {
  UserTurn();
  ASSERT_TRUE(WaitForState(p1(), PlayerState::Drawing));
  gm()->DrawCardToPlayer(StockType::FaceDown);
  ASSERT_TRUE(WaitForState(p1(), PlayerState::Discarding));
  CardController* card = p1()->Cards.back();
  const Card* data = card->Card();
  p1()->Discard(card, nullptr);
  EXPECT_EQ(gm()->faceUpCards.back(), data);
  EXPECT_EQ(p1()->State(), PlayerState::Idle);
  // The user is already Idle, yet the turn is still the user's until the card lands.
  EXPECT_EQ(gm()->CurrentTurn(), PlayTurn::Player1);
  Step(0.4);
  EXPECT_EQ(gm()->CurrentTurn(), PlayTurn::Player2);
  EXPECT_EQ(p2()->State(), PlayerState::Drawing);
  // The pile's picture is compared through the card data, so it must show the very card that was
  // thrown.
  EXPECT_EQ(refs.discard->CardSpriteRenderer->sprite, gm()->GetSpriteByCardType(data->Suit, data->Rank()));
  // Outside Playing, CompleteTurn hands nothing over.
  gm()->SetCurrentState(GameState::Knocking);
  p2()->CompleteTurn();
  EXPECT_EQ(gm()->CurrentTurn(), PlayTurn::Player2);
}

// A discard during a pause must leave no trace, so the hand, the state, the sounds and the saved
// game are each compared with their values from before.
TEST_F(TableTest, DiscardWhilePausedDoesNothingAtAll) {
  UserTurn();
  ASSERT_TRUE(WaitForState(p1(), PlayerState::Drawing));
  gm()->DrawCardToPlayer(StockType::FaceDown);
  ASSERT_TRUE(WaitForState(p1(), PlayerState::Discarding));
  // Both snapshots are taken after the draw has settled, so that neither its save nor its sound is
  // mistaken for an effect of the discard.
  auto before = DataManager::Instance()->LoadGameData();
  size_t sounds = Platform::Current().played.size();
  gm()->SetIsPauseGame(true);
  p1()->Discard(p1()->Cards.front(), nullptr);
  EXPECT_EQ(p1()->Cards.size(), 11u);
  EXPECT_EQ(p1()->State(), PlayerState::Discarding);
  EXPECT_EQ(Platform::Current().played.size(), sounds);
  EXPECT_EQ(DataManager::Instance()->LoadGameData(), before);
}

// A card may go back to the pool while it is still moving. The return has to end the movement, or
// the old callback would fire later and the card would drift away from its parking place.
TEST_F(TableTest, CardReturnedToPoolMidMoveNeverCompletes) {
  CardController* cc = gm()->CreateCard(gm()->GetCardDataById(1));
  bool done = false;
  cc->MoveTo({3, 0, 0}, [&] { done = true; });
  // Stops partway through the flight, so the return below interrupts a real movement.
  Step(0.1);
  SimplePoolManager::Instance()->AddToPool(cc);
  // Gives a movement that had survived the return time to run its callback or shift the card
  // before the checks.
  Step(1.0);
  EXPECT_FALSE(done);
  EXPECT_EQ(cc->transform().position(), SimplePoolManager::ParkingPosition);
  EXPECT_EQ(cc->Card(), nullptr);
  EXPECT_EQ(cc->CardStatus(), CardStatus::FaceDown);
}

// The pool has a fixed size and does not grow: the thirty-first request gets null, so callers must
// be ready for that.
TEST_F(TableTest, PoolHandsOutThirtyThenNoneAndIgnoresSecondReturn) {
  SimplePoolManager* pool = SimplePoolManager::Instance();
  std::vector<CardController*> taken;
  for (int i = 0; i < 31; ++i) taken.push_back(pool->GetCardFromPool());
  for (int i = 0; i < 30; ++i) EXPECT_NE(taken[static_cast<size_t>(i)], nullptr);
  EXPECT_EQ(taken[30], nullptr);
  pool->AddToPool(taken[0]);
  pool->AddToPool(taken[0]);
  // All thirty cards were out, so the size is exactly the number of accepted returns: two calls
  // for one card leave 1.
  EXPECT_EQ(pool->cardPool.size(), 1u);
  // Taken from the front, returned at the end.
  pool->AddToPool(taken[1]);
  // The pool now holds taken[0] and then taken[1]; getting the first back shows that it works as a
  // queue.
  EXPECT_EQ(pool->GetCardFromPool(), taken[0]);
  // Round items are kept in a list of their own, which draining the cards leaves at full size.
  EXPECT_EQ(pool->roundItemPool.size(), static_cast<size_t>(SimplePoolManager::RoundItemCount));
}

// The mark has two independent parts, a picture chosen by group ID and a colour chosen by group
// and by which side is up. The steps change one at a time to show which part follows.
TEST_F(TableTest, MeldMarkColouringFollowsGroupAndSide) {
  CardController* cc = gm()->CreateCard(gm()->GetCardDataById(5));
  cc->SetCardStatus(CardStatus::FaceUp);
  cc->SetGroupID(2);
  cc->SetGroup(CardGroup::Run);
  EXPECT_EQ(cc->GroupMark->color, cc->SetAndRunColor);
  EXPECT_EQ(cc->GroupMark->sprite, cc->GroupMarks[2]);
  // Turning it face down hides the mark; a later Group keeps that colour but takes the picture.
  cc->SetCardStatus(CardStatus::FaceDown);
  EXPECT_EQ(cc->GroupMark->color, cc->DeadWoodGroupColor);
  EXPECT_TRUE(cc->FaceDownRenderer->enabled);
  EXPECT_FALSE(cc->FaceUpRenderer->enabled);
  EXPECT_EQ(cc->ShadowRenderer->sprite, cc->FaceDownRenderer->sprite);
  cc->SetGroupID(4);
  cc->SetGroup(CardGroup::Run);
  EXPECT_EQ(cc->GroupMark->color, cc->DeadWoodGroupColor);
  EXPECT_EQ(cc->GroupMark->sprite, cc->GroupMarks[4]);
  // -1 keeps the previous picture; DeadWood only recolours.
  cc->SetGroupID(-1);
  // An ID of -1 has no picture of its own, so the mark chosen for ID 4 stays in use.
  EXPECT_EQ(cc->usingMark, cc->GroupMarks[4]);
  cc->SetCardStatus(CardStatus::FaceUp);
  cc->SetGroup(CardGroup::DeadWood);
  EXPECT_EQ(cc->GroupMark->color, cc->DeadWoodGroupColor);
  EXPECT_EQ(cc->GroupMark->sprite, cc->GroupMarks[4]);
  EXPECT_EQ(cc->ShadowRenderer->sprite, cc->FaceUpRenderer->sprite);
}

TEST_F(TableTest, SpriteByCardTypeFollowsTheSkinInForce) {
  // King is index 12, so the sprites of a suit run from index 0 in rank order.
  EXPECT_EQ(gm()->GetSpriteByCardType(CardSuit::Spade, CardRank::K), gm()->CardSkin.SpadeSprite[12]);
  // 7 is no valid suit; the lookup answers with an empty name instead of reading past the sprite
  // lists.
  EXPECT_EQ(gm()->GetSpriteByCardType(static_cast<CardSuit>(7), CardRank::K), "");
  CardController* cc = gm()->CreateCard(gm()->GetCardDataById(52));
  gm()->CardSkin = CardSkin::Numbered(2);
  // The card was created under the earlier skin, so it is refreshed after the change to take its
  // picture from the new one.
  cc->RefeshCardUI();
  EXPECT_EQ(cc->FaceUpRenderer->sprite, "face/2/Spade/K");
}

TEST_F(TableTest, SlotsForTenElevenAndTwelveCardsOnBothSeats) {
  const float width = hud()->GetCardZoneWidth();
  for (Player* p : {p1(), p2()}) {
    SCOPED_TRACE(p->gameObject->name);
    Vector3 root = p->CardRoot->position();
    p->UpdateCardPosition(10);
    // Twenty slots are laid out for a count of 10; the count sets the spacing, not the number of
    // slots.
    ASSERT_EQ(p->CardPos.size(), 20u);
    EXPECT_FLOAT_EQ(p->SpacingCard, width / 10);
    // The seats mirror each other: the computer's slots run towards larger x from its root, the
    // user's towards smaller x.
    const float dir = p->PlayerName == PlayTurn::Player2 ? 1.0f : -1.0f;
    for (int k : {0, 1, 9, 10, 11, 19}) {
      Vector3 s = p->CardPos[static_cast<size_t>(k)];
      EXPECT_NEAR(s.x, root.x + dir * k * p->SpacingCard, 1e-4);
      // The depth step grows by 0.01 per slot, so slot k lies 0.01 * (1 + 2 + ... + k) from the
      // root: 0.01 at slot 1, 0.45 at slot 9 and 1.9 at slot 19.
      EXPECT_NEAR(s.z, root.z - dir * 0.01f * k * (k + 1) / 2, 1e-4);
    }
    // Eleven cards keep the slots; twelve narrow them to width / 12.
    std::vector<Group> eleven(11), twelve(12);
    // Blank groups are enough here, since only the length of the list affects the spacing, and a
    // null completion is accepted.
    p->SortCardOnHand(eleven, nullptr);
    EXPECT_FLOAT_EQ(p->SpacingCard, width / 10);
    p->SortCardOnHand(twelve, nullptr);
    EXPECT_FLOAT_EQ(p->SpacingCard, width / 12);
  }
}

// The completion belongs to the whole sort, not to each card: nothing at 0.3 seconds, one run by
// 0.4, and still one after another second.
TEST_F(TableTest, SortCompletionRunsOnceAfterTheLastCardLands) {
  UserTurn();
  int runs = 0;
  p1()->ArrangeCard([&] { ++runs; });
  Step(0.3);
  EXPECT_EQ(runs, 0);
  Step(0.1);
  EXPECT_EQ(runs, 1);
  Step(1.0);
  EXPECT_EQ(runs, 1);
  // Display order left to right on both seats: the last entry is rightmost.
  for (Player* p : {p1(), p2()}) {
    const Card* last = p->LastCard();
    CardController* lastObj = p->GetCardControllerByID(last->ID);
    // The small allowance covers float rounding; the last card itself is part of the loop and
    // compares equal.
    for (CardController* c : p->Cards) EXPECT_LE(c->transform().position().x, lastObj->transform().position().x + 1e-4);
  }
}

TEST_F(TableTest, SortMovesEveryCardShowingAListedCardToItsSlot) {
  UserTurn();
  // Lets movements left from the deal finish, so that they do not mix with the sort under test.
  Step(1.0);
  Player* p = p1();
  // Two objects showing one card: both fly to that card's slot.
  CardController* twin = SimplePoolManager::Instance()->GetCardFromPool();
  ASSERT_NE(twin, nullptr);
  twin->SetCard(p->Cards.front()->Card());
  // Added to the objects only. The group list copied below has no entry for the twin, so there is
  // one more object than there are entries.
  p->Cards.push_back(twin);
  std::vector<Group> list = p->currentGroups;
  int runs = 0;
  p->SortCardOnHand(list, [&] { ++runs; });
  Step(1.0);
  const int n = static_cast<int>(list.size());
  for (int i = 0; i < n; ++i) {
    // The list runs left to right while slot 0 is the user's rightmost, so the index is reversed:
    // with ten entries, entry 0 takes slot 9 and entry 9 takes slot 0.
    const Vector3 slot = p->CardPos[static_cast<size_t>(n - 1 - i)];
    for (CardController* c : p->Cards) {
      if (c->Card()->ID != list[static_cast<size_t>(i)].ID) continue;
      EXPECT_NEAR(c->transform().position().x, slot.x, 1e-3);  // the twin flew in from the parking place
      EXPECT_EQ(c->GroupID(), list[static_cast<size_t>(i)].GroupID);
    }
  }
  EXPECT_NEAR(twin->transform().position().x, p->Cards.front()->transform().position().x, 1e-3);
  EXPECT_EQ(runs, 1);  // counted per listed entry: the first n landings run it
}

// While the user may still pass on the first upcard, a tap on the stock is ignored and only the
// pile answers. Taking the upcard ends the right to pass.
TEST_F(TableTest, StockTouchIsClosedWhilePassingIsOpen) {
  UserTurn();
  ASSERT_TRUE(WaitForState(p1(), PlayerState::Drawing));
  ASSERT_TRUE(gm()->CanPass());
  Tap(refs.stock->gameObject);
  EXPECT_EQ(p1()->Cards.size(), 10u);
  Tap(refs.discard->gameObject);
  EXPECT_EQ(p1()->Cards.size(), 11u);
  EXPECT_FALSE(gm()->CanPass());
}

TEST_F(TableTest, PileTouchOnTheComputersTurnDoesNothing) {
  // Touch within the computer's quarter-second wait.
  gm()->ResetAndStartGame(PlayTurn::Player2);
  ASSERT_TRUE(StepUntil([&] { return gm()->CurrentState() == GameState::Playing; }, 5));
  // Confirms that the computer has not drawn yet; otherwise the card counts below would say
  // nothing about the tap.
  ASSERT_EQ(p2()->State(), PlayerState::Drawing);
  Tap(refs.discard->gameObject);
  EXPECT_EQ(p2()->Cards.size(), 10u);
  EXPECT_EQ(p1()->Cards.size(), 10u);
}

TEST_F(TableTest, ResetStockEmptiesThePileAndShowsTheBack) {
  UserTurn();
  // Hides the back first, so that finding it shown later is the work of ResetStock.
  refs.stock->EnableCardBackSprite(false);
  refs.discard->ResetStock();
  refs.stock->ResetStock();
  EXPECT_FALSE(refs.discard->CardSpriteRenderer->enabled);
  EXPECT_TRUE(refs.stock->CardBackSpriteRenderer->enabled);
  // The stock never takes cards.
  CardController* cc = gm()->CreateCard(gm()->GetCardDataById(3));
  bool done = false;
  // The completion is dropped, not delayed: a full second later it still has not run, so nothing
  // may wait on a card sent to the stock.
  refs.stock->RecieveCard(cc, [&] { done = true; });
  Step(1.0);
  EXPECT_FALSE(done);
}
