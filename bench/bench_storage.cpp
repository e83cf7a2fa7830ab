#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Prefs.h"
#include "storage/DataManager.h"
#include "storage/Records.h"

namespace {
// A round in the middle of play: 11 cards in the user's hand after a draw,
// 10 for the computer, 21 in the stock, 10 on the discard pile.
GameData TypicalGameData() {
  GameData g;
  g.RoundID = 3;
  int id = 1;
  for (int i = 0; i < 11; ++i) g.CardsPlayer1.push_back(id++);
  for (int i = 0; i < 10; ++i) g.CardsPlayer2.push_back(id++);
  for (int i = 0; i < 21; ++i) g.FaceDownStock.push_back(id++);
  for (int i = 0; i < 10; ++i) g.FaceUpStock.push_back(id++);
  g.TurnNumber = 12;
  g.TotalPassCount = 0;
  g.CurrentGameState = GameState::Playing;
  g.CurrentPlayerCanPlay = {PlayTurn::Player1, PlayerState::Discarding};
  return g;
}

void BM_SaveGameDataToMemoryStore(benchmark::State& state) {
  auto store = PrefStore::InMemory();
  GameData g = TypicalGameData();
  for (auto _ : state) {
    ++g.TurnNumber;
    store->SetString("GameData", Json::ToText(g));
  }
  state.SetLabel(std::to_string(Json::ToText(g).size()) + " bytes");
}
BENCHMARK(BM_SaveGameDataToMemoryStore);

// The text of the saved round alone, as the round writes it several times a turn.
void BM_GameDataToText(benchmark::State& state) {
  GameData g = TypicalGameData();
  for (auto _ : state) {
    ++g.TurnNumber;
    std::string text = Json::ToText(g);
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_GameDataToText);

// The history of a long match, stored again after every round.
void BM_RoundHistoryToText(benchmark::State& state) {
  AllRoundResult history;
  for (int id = 0; id < 10; ++id) {
    RoundWin r;
    r.RoundID = id;
    r.Type = WinType::Knock;
    r.PlayerWin = PlayTurn::Player1;
    r.WinDeadwood = 12;
    for (int i = 0; i < 10; ++i) {
      r.ListCardPlayer_1.push_back({static_cast<CardSuit>(i % 4), static_cast<CardRank>(i)});
      r.ListCardPlayer_2.push_back({static_cast<CardSuit>(3 - i % 4), static_cast<CardRank>(12 - i)});
    }
    history.Rounds.push_back(r);
  }
  for (auto _ : state) {
    std::string text = Json::ToText(history);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetLabel(std::to_string(Json::ToText(history).size()) + " bytes");
}
BENCHMARK(BM_RoundHistoryToText);

void BM_ParseGameData(benchmark::State& state) {
  const std::string text = Json::ToText(TypicalGameData());
  for (auto _ : state) {
    auto g = Json::FromText<GameData>(text);
    benchmark::DoNotOptimize(g);
  }
}
BENCHMARK(BM_ParseGameData);

// A temporary data directory for a file store, removed at the end.
struct TempDir {
  std::string path = (std::filesystem::temp_directory_path() / "bench-prefs-XXXXXX").string();
  bool ok = mkdtemp(path.data()) != nullptr;
  ~TempDir() {
    if (ok) std::filesystem::remove_all(path);
  }
};

// The same save on a file store, as a frame makes it: serialise, and commit
// at the frame's end. The time is the committing (main) thread's; the writer
// thread appends the line. With the argument 1 each save also waits until its
// line is on the disk: the writer's work.
void BM_SaveGameDataToFileStore(benchmark::State& state) {
  TempDir dir;
  if (!dir.ok) {
    state.SkipWithError("no temporary directory");
    return;
  }
  const bool wait = state.range(0) != 0;
  auto store = PrefStore::OpenFile(dir.path);
  GameData g = TypicalGameData();
  for (auto _ : state) {
    ++g.TurnNumber;
    store->SetString("GameData", Json::ToText(g));
    store->Flush();
    if (wait) store->Save();
  }
  store->Save();
  const PrefStore::Counters c = store->IoCounters();
  state.counters["appends"] = static_cast<double>(c.appends);
  state.counters["rewrites"] = static_cast<double>(c.rewrites);
}
BENCHMARK(BM_SaveGameDataToFileStore)->ArgName("wait")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A round's end in a match with a long history (the argument: rounds stored
// already): the round and its count in one batch, on the main thread.
void BM_RoundEndWithLongHistory(benchmark::State& state) {
  TempDir dir;
  if (!dir.ok) {
    state.SkipWithError("no temporary directory");
    return;
  }
  Preferences::SetStore(PrefStore::OpenFile(dir.path));
  {
    DataManager data;
    std::vector<RoundWin> rounds;
    RoundWin r;
    r.Type = WinType::Knock;
    r.PlayerWin = PlayTurn::Player1;
    r.WinDeadwood = 12;
    for (int i = 0; i < 10; ++i) {
      r.ListCardPlayer_1.push_back({static_cast<CardSuit>(i % 4), static_cast<CardRank>(i)});
      r.ListCardPlayer_2.push_back({static_cast<CardSuit>(3 - i % 4), static_cast<CardRank>(12 - i)});
    }
    rounds.reserve(static_cast<size_t>(state.range(0)) + state.max_iterations);
    for (int64_t id = 0; id < state.range(0); ++id) {
      r.RoundID = static_cast<int32_t>(id);
      rounds.push_back(r);
    }
    data.SaveAllRoundResult(rounds);
    Preferences::Save();
    StatisticsData stats;
    for (auto _ : state) {
      ++r.RoundID;
      rounds.push_back(r);
      Preferences::Batch oneWrite;
      ++stats.Round;
      data.SaveStatisticsData(stats);
      data.SaveAllRoundResult(rounds);
    }
    state.SetLabel(std::to_string(Preferences::GetString(DataManager::PlayerPreRoundsDataKey).size() >> 10) +
                   " KB of history");
  }
  Preferences::SetStore(nullptr);
}
BENCHMARK(BM_RoundEndWithLongHistory)
    ->Arg(10)
    ->Arg(1'000)
    ->Arg(100'000)
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);
}  // namespace
