/*
 * Builds a whole game scene for a test, drives it frame by frame, and arranges the cards a test
 * needs. SetUp resets the shared services before the scene is built. Taps and keys are written to
 * pendingInput and take effect through the Tick that follows. The card helpers move cards between
 * the hands and the two piles instead of creating extra ones, a rule AllCardsOnce can check.
 */
#include "GameFixture.h"

#include <algorithm>
#include <map>

#include "cards/CardNotation.h"
#include "engine/Dispatcher.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Render.h"
#include "engine/RenderList.h"
#include "screens/GameplayHUD.h"
#include "table/CardController.h"
#include "table/SimplePoolManager.h"
#include "table/StockController.h"

std::vector<int> CardIds(const std::string& cards) {
  std::vector<int32_t> ids;
  std::string error;
  // A hand that cannot be parsed marks the test as failed but does not stop it.
  EXPECT_TRUE(ParseHand(cards, ids, error)) << error;
  return {ids.begin(), ids.end()};
}

namespace {
// Lives outside the fixture, so the pointer given to Platform::Set stays valid after a test ends.
Platform gRecording;
}

void GameFixture::SetUp() {
  Preferences::SetStore(PrefStore::InMemory());
  MainThreadDispatcher::Instance().Clear();
  gRecording = Platform{};
  Platform::Set(&gRecording);
  // Drops a source set by an earlier test; the fixed seed then makes runs repeatable.
  Random::SetSource(nullptr);
  Random::Seed(12345);
  Debug::ClearRecent();
  if (autoBuild) BuildScene();
}

void GameFixture::TearDown() {
  // Cleared before the scene, as these refs came from building it.
  refs = {};
  scene.reset();
  // A test's source may capture its own locals, so it must not outlive the test.
  Random::SetSource(nullptr);
}

SceneOptions GameFixture::Options() const {
  SceneOptions o;
  o.startRoundDirectly = false;
  o.startOnMainMenu = false;  // at the table; menu tests override Options()
  return o;
}

void GameFixture::BuildScene() {
  scene = std::make_unique<Scene>();
  scene->pendingInput.screenWidth = 1920;
  scene->pendingInput.screenHeight = 1080;
  // Set here too, so the screen size is already known while the scene is built, before the first
  // Tick.
  scene->input.screenWidth = 1920;
  scene->input.screenHeight = 1080;
  refs = BuildGameScene(*scene, Options());
  scene->Tick(1.0 / 60);  // every Start runs
}

void GameFixture::Step(double seconds) { scene->StepSeconds(seconds); }
void GameFixture::StepFrames(int frames) { scene->StepFrames(frames); }

// The condition is tested before the first frame, so one that already holds costs no game time.
// The limit is in scene time and may be passed by a frame: with maxSeconds 0, one frame still runs
// before the call gives up.
bool GameFixture::StepUntil(const std::function<bool()>& condition, double maxSeconds) {
  double end = scene->time + maxSeconds;
  while (!condition()) {
    if (scene->time > end) return false;
    scene->Tick(1.0 / 60);
  }
  return true;
}

// Steps as a window that sleeps while nothing changes: short frames while busy, otherwise one long
// step to the next event. It fails when the condition is unmet and no event is due or time is
// stopped, since such a window would never wake.
bool GameFixture::StepLikeAStillWindowUntil(const std::function<bool()>& condition, double maxSeconds) {
  const double frame = 1.0 / 60, end = scene->time + maxSeconds;
  uint64_t shown = HashRenderList(BuildRenderList(*scene));
  bool moving = true, settling = false;
  while (!condition()) {
    if (scene->time > end) return false;
    double dt = frame;
    const bool busy = moving || settling || scene->tweens.ActiveCount() > 0 ||
                      MainThreadDispatcher::Instance().Pending() > 0 || scene->pendingInput.pointerHeld;
    // True only after a sleeping step, so an ordinary frame follows each sleep even if the picture
    // did not change.
    settling = !busy;
    if (!busy) {
      const std::optional<double> next = scene->NextEventTime();
      if (!next || scene->timeScale <= 0) return false;
      // Converts scene time to real time: an event 3 seconds ahead at timeScale 2 needs a step of
      // 1.5. The lower bound keeps time moving when the event is already due.
      dt = std::max((*next - scene->time) / scene->timeScale, frame);
    }
    scene->Tick(dt);
    const uint64_t now = HashRenderList(BuildRenderList(*scene));
    moving = now != shown;
    shown = now;
  }
  return true;
}

// Press and release get a frame each, so a tap takes two frames.
void GameFixture::TapScreen(Vector2 pixels) {
  scene->pendingInput.pointerPosition = pixels;
  scene->pendingInput.pointerDown = true;
  scene->pendingInput.pointerHeld = true;
  scene->Tick(1.0 / 60);
  scene->pendingInput.pointerUp = true;
  scene->pendingInput.pointerHeld = false;
  scene->Tick(1.0 / 60);
}

void GameFixture::Tap(GameObject* object) {
  ASSERT_NE(object, nullptr);
  // UI objects are placed on the canvas, table objects in the world, so each needs its own
  // conversion to pixels.
  if (auto* rt = object->GetComponent<RectTransform>()) {
    TapScreen(scene->CanvasToScreen(rt->WorldRect().center()));
  } else {
    TapScreen(Camera::WorldToScreen(object->transform.position()));
  }
}

void GameFixture::TapButton(Button* button) {
  ASSERT_NE(button, nullptr);
  Tap(button->gameObject);
}

void GameFixture::PressKey(KeyCode key) {
  scene->pendingInput.keysDown.insert(key);
  scene->Tick(1.0 / 60);
}

void GameFixture::SetRandom(std::function<int(int, int)> source) { Random::SetSource(std::move(source)); }

void GameFixture::DealRound(PlayTurn first) {
  gm()->ResetAndStartGame(first);
  ASSERT_TRUE(StepUntil([&] { return gm()->CurrentState() == GameState::Playing; }, 10));
  // Let the arrangement moves land.
  Step(0.5);
}

namespace {
void Remove(std::vector<const Card*>& list, const Card* card) { std::erase(list, card); }
}  // namespace

// Gives the player exactly these cards, in this order, while keeping the deck whole. Cards already
// held keep their controllers; the others are taken from a pile or from the other hand, which gets
// a replacement. If two cards change and one of them comes from the opponent, one freed card goes
// to the opponent and the other goes under the stock.
void GameFixture::SetHand(Player* player, const std::string& cards) {
  GameManger* g = gm();
  Player* other = g->GetOpponentPlayer(player);
  std::vector<int> target = CardIds(cards);
  std::vector<const Card*> freed;
  for (CardController* c : player->Cards)
    if (std::find(target.begin(), target.end(), c->Card()->ID) == target.end()) freed.push_back(c->Card());
  std::vector<CardController*> keep;
  for (int id : target) {
    const Card* card = g->GetCardDataById(id);
    if (CardController* mine = player->GetCardControllerByID(id)) {
      keep.push_back(mine);
      continue;
    }
    Remove(g->faceDownCards, card);
    Remove(g->faceUpCards, card);
    if (CardController* theirs = other->GetCardControllerByID(id)) {
      // Swap: the other seat gets one of the cards this seat gives up.
      std::erase(other->Cards, theirs);
      SimplePoolManager::Instance()->AddToPool(theirs);
      const Card* give = nullptr;
      if (!freed.empty()) {
        give = freed.back();
        freed.pop_back();
      } else if (!g->faceDownCards.empty()) {
        // With no freed card left, as when the new hand is larger, the replacement comes from the
        // bottom of the stock. The top is at the back.
        give = g->faceDownCards.front();
        g->faceDownCards.erase(g->faceDownCards.begin());
      }
      if (give) {
        CardController* cc = g->CreateCard(give);
        cc->SetCardStatus(other->PlayerName == PlayTurn::Player1 ? CardStatus::FaceUp : CardStatus::FaceDown);
        other->Cards.push_back(cc);
      }
      other->ArrangeCard();
    }
    CardController* cc = g->CreateCard(card);
    cc->SetCardStatus(player->PlayerName == PlayTurn::Player1 ? CardStatus::FaceUp : CardStatus::FaceDown);
    keep.push_back(cc);
  }
  // Must run before player->Cards is replaced, as the old list is what tells which controllers to
  // return.
  for (CardController* c : player->Cards)
    if (std::find(keep.begin(), keep.end(), c) == keep.end()) SimplePoolManager::Instance()->AddToPool(c);
  // Cards given up go under the stock, so the deck stays whole.
  g->faceDownCards.insert(g->faceDownCards.begin(), freed.begin(), freed.end());
  // The old top card may have been taken into a hand, so the picture is set again.
  if (!g->faceUpCards.empty()) {
    const Card* top = g->faceUpCards.back();
    g->DiscardRoot->UpdateCardSprite(g->GetSpriteByCardType(top->Suit, top->Rank()));
  } else {
    g->DiscardRoot->UpdateCardSprite("");
  }
  player->Cards = keep;
  player->ArrangeCard();
  Step(0.4);
  // The hand changed outside a normal turn, so these checks have to be run here.
  player->CheckEnableKnockButton();
  player->CheckCanPass();
}

namespace {
// Puts the cards on the pile in the order given, so the last one named ends on top. Each is first
// removed from both piles, so a card already in this one moves up instead of appearing twice.
void MoveToTop(GameManger* g, std::vector<const Card*>& pile, const std::string& cards, GameFixture*) {
  for (int id : CardIds(cards)) {
    const Card* card = g->GetCardDataById(id);
    bool inHand = g->Player_1->GetCardControllerByID(id) || g->Player_2->GetCardControllerByID(id);
    EXPECT_FALSE(inHand) << "card " << id << " is in a hand";
    Remove(g->faceDownCards, card);
    Remove(g->faceUpCards, card);
    pile.push_back(card);
  }
}
}  // namespace

void GameFixture::SetDiscardTop(const std::string& cards) {
  MoveToTop(gm(), gm()->faceUpCards, cards, this);
  // The pile must hold a card by now, so an empty list is only allowed when the pile already has
  // one.
  const Card* top = gm()->faceUpCards.back();
  gm()->DiscardRoot->UpdateCardSprite(gm()->GetSpriteByCardType(top->Suit, top->Rank()));
}

void GameFixture::SetStockTop(const std::string& cards) { MoveToTop(gm(), gm()->faceDownCards, cards, this); }

// Keeps the top count cards of the stock and puts the rest under the discard pile, whose top card
// stays on top. With 31 cards and a count of 3, the first 28 move. The count must lie between 0
// and the stock's size.
void GameFixture::LeaveInStock(int count) {
  auto& stock = gm()->faceDownCards;
  auto& pile = gm()->faceUpCards;
  pile.insert(pile.begin(), stock.begin(), stock.end() - count);
  stock.erase(stock.begin(), stock.end() - count);
}

void GameFixture::DrawAndDiscardIntoADrawnRound() {
  gm()->TotalPassCount = 0;
  // Three cards are left, the draw takes one, and the discard with two remaining is expected to
  // end the round.
  LeaveInStock(3);
  p1()->SetState(PlayerState::Drawing);
  gm()->DrawCardToPlayer(StockType::FaceDown);
  ASSERT_TRUE(WaitForState(p1(), PlayerState::Discarding));
  p1()->Discard(p1()->Cards.front(), nullptr);
  ASSERT_TRUE(StepUntil([&] { return gm()->CurrentState() == GameState::OutOfCard; }, 1));
}

bool GameFixture::WaitForState(Player* player, PlayerState state, double maxSeconds) {
  return StepUntil([&] { return player->State() == state; }, maxSeconds);
}

::testing::AssertionResult GameFixture::AllCardsOnce() const {
  std::map<int, int> seen;
  for (const Card* c : gm()->faceDownCards) ++seen[c->ID];
  for (const Card* c : gm()->faceUpCards) ++seen[c->ID];
  for (Player* p : {p1(), p2()})
    for (CardController* c : p->Cards)
      if (c->Card()) ++seen[c->Card()->ID];
  // A lost card shows up here as fewer than 52 ids. A card in two places can still leave 52, so
  // the counts are checked as well.
  if (seen.size() != 52) return ::testing::AssertionFailure() << seen.size() << " distinct cards in play";
  for (auto& [id, n] : seen)
    if (n != 1) return ::testing::AssertionFailure() << "card " << id << " is in " << n << " places";
  return ::testing::AssertionSuccess();
}

std::vector<int> GameFixture::Ids(const std::vector<const Card*>& cards) const {
  std::vector<int> out;
  for (const Card* c : cards) out.push_back(c->ID);
  return out;
}

// Each controller in the hand must have a card; AllCardsOnce skips those without one.
std::vector<int> GameFixture::HandIds(const Player* player) const {
  std::vector<int> out;
  for (CardController* c : player->Cards) out.push_back(c->Card()->ID);
  return out;
}
