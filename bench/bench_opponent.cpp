/*
 * Times the computer player's draw and discard decisions on prepared random positions, without
 * running a round. Bare() hands every benchmark the same Table; each loop loads a position into
 * the player, and for draws the piles too, then calls the decision directly. The setters before a
 * decision loop are needed because difficulty, state and pass count stay on the shared table from
 * one benchmark to the next.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "cards/Meld.h"
#include "cards/Player.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "opponent/OpponentDecisions.h"
#include "round/GameManger.h"
#include "table/CardController.h"

namespace {

constexpr size_t kPositions = 1024;

// One random position: the computer's hand (ten cards to draw to, eleven to discard
// from, arranged as the seat arranges them), the upcard and the stock's top card.
struct Position {
  std::vector<CardController*> drawHand;
  std::vector<CardController*> discardHand;
  std::vector<Group> discardGroups;
  int discardDeadwood = 0;
  const Card* up = nullptr;
  const Card* stock = nullptr;
};

// A bare table: the controller, one seat without a HUD, one card object per card.
struct Table {
  // Owns the objects behind the raw pointers below, which are not freed here.
  std::unique_ptr<Scene> scene = std::make_unique<Scene>();
  GameManger* gm = nullptr;
  Player* player = nullptr;
  std::vector<CardController*> objects;  // by ID - 1
  std::vector<Position> positions;

  Table() {
    gm = scene->CreateObject("GameManger")->AddComponent<GameManger>();
    player = scene->CreateObject("Player_2")->AddComponent<Player>();
    player->PlayerName = PlayTurn::Player2;
    // Objects are looked up by ID - 1, so the card list must be in ID order and already filled
    // when AddComponent returns.
    for (const Card& card : gm->allCardData) {
      auto* cc = scene->CreateObject("Card")->AddComponent<CardController>();
      cc->SetCard(&card);
      objects.push_back(cc);
    }
    std::mt19937 rng(11);
    std::vector<int> ids(52);
    for (int i = 0; i < 52; ++i) ids[static_cast<size_t>(i)] = i + 1;
    for (size_t n = 0; n < kPositions; ++n) {
      std::shuffle(ids.begin(), ids.end(), rng);
      Position p;
      for (size_t i = 0; i < 11; ++i) p.discardHand.push_back(objects[static_cast<size_t>(ids[i]) - 1]);
      // The draw hand is the discard hand without its eleventh card, and both share the same card
      // objects. Shuffled places 0 to 10 make the hand, 11 the upcard and 12 the stock card, so no
      // card appears twice.
      p.drawHand.assign(p.discardHand.begin(), p.discardHand.begin() + 10);
      p.up = gm->GetCardDataById(ids[11]);
      p.stock = gm->GetCardDataById(ids[12]);
      std::vector<const Card*> hand;
      for (CardController* c : p.discardHand) hand.push_back(c->Card());
      // Arranged once here, so the discard loop only copies the finished groups and points.
      Arrangement a = ArrangeHand(hand, gm->allCardData);
      p.discardGroups = a.groups;
      p.discardDeadwood = a.deadwood;
      positions.push_back(std::move(p));
    }
    player->Cards.reserve(20);
    player->currentGroups.reserve(20);
    gm->faceUpCards.reserve(4);
    gm->faceDownCards.reserve(4);
  }

  // Copies into storage reserved above: no allocation inside the timed loops.
  void LoadDraw(const Position& p) {
    player->Cards.assign(p.drawHand.begin(), p.drawHand.end());
    gm->faceUpCards.assign(1, p.up);
    gm->faceDownCards.assign(1, p.stock);
  }
  void LoadDiscard(const Position& p) {
    player->Cards.assign(p.discardHand.begin(), p.discardHand.end());
    // Groups and deadwood were computed from this same hand and must be replaced together with it.
    player->currentGroups.assign(p.discardGroups.begin(), p.discardGroups.end());
    player->SetDeadwoodPoint(p.discardDeadwood);
  }
};

Table& Bare() {
  static Table table;
  table.scene->MakeCurrent();
  return table;
}

// The position change alone, to read the decisions' figures against.
void BM_LoadPosition(benchmark::State& state) {
  Table& t = Bare();
  size_t i = 0;
  for (auto _ : state) {
    const Position& p = t.positions[i];
    if (state.range(0) == 0)
      t.LoadDraw(p);
    else
      t.LoadDiscard(p);
    benchmark::DoNotOptimize(t.player->Cards.data());
    i = (i + 1) % kPositions;
  }
}
// Argument 0 gives the loading cost to set against the draw decision, 1 the one for the discard
// decision.
BENCHMARK(BM_LoadPosition)->ArgName("discard")->Arg(0)->Arg(1);

// The drawing decision; `firstUpcard` is the phase in which the upcard may be passed.
void BM_DrawDecision(benchmark::State& state) {
  Table& t = Bare();
  t.player->Diff = static_cast<AiDifficult>(state.range(0));
  t.gm->TotalPassCount = state.range(1) ? 2 : 0;
  // Cleared before the state change, so the seat is not marked as computer-driven when it enters
  // Drawing; the loop calls the decision itself.
  t.player->AI = false;
  t.player->SetState(PlayerState::Drawing);
  // Seed and index restart each time the function runs, so runs of equal length meet the same
  // positions in the same order.
  Random::Seed(5);
  size_t i = 0, upcards = 0;
  for (auto _ : state) {
    t.LoadDraw(t.positions[i]);
    const AiDrawChoice choice = AiDecideDrawing(*t.player, *t.gm);
    upcards += choice == AiDrawChoice::Upcard;
    benchmark::DoNotOptimize(choice);
    i = (i + 1) % kPositions;
  }
  // The share of decisions that took the upcard: 256 of 1024 gives 0.25.
  state.counters["upcard"] = benchmark::Counter(static_cast<double>(upcards) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_DrawDecision)->ArgNames({"diff", "firstUpcard"})->Args({0, 0})->Args({1, 0})->Args({2, 0})->Args({2, 1});

void BM_DiscardDecision(benchmark::State& state) {
  Table& t = Bare();
  t.player->Diff = static_cast<AiDifficult>(state.range(0));
  t.player->AI = false;
  t.player->SetState(PlayerState::Discarding);
  size_t i = 0, knocks = 0;
  for (auto _ : state) {
    t.LoadDiscard(t.positions[i]);
    const AiDiscardChoice choice = AiDecideDiscard(*t.player);
    knocks += choice.kind == AiDiscardChoice::Knock;
    benchmark::DoNotOptimize(choice);
    i = (i + 1) % kPositions;
  }
  state.counters["knock"] = benchmark::Counter(static_cast<double>(knocks) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_DiscardDecision)->ArgName("diff")->Arg(0)->Arg(1)->Arg(2);

}  // namespace
