#include "sim/Simulator.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cctype>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fstream>
#include <ostream>
#include <sstream>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "cards/Player.h"
#include "engine/Dispatcher.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "round/DealCommitment.h"
#include "round/GameManger.h"
#include "scene/GameScene.h"
#include "screens/GameplayHUD.h"
#include "screens/PopupRoundScoreHUD.h"
#include "storage/DataManager.h"
#include "storage/Records.h"
#include "table/CardController.h"

namespace {
// Sounds and links go nowhere in a simulation; nothing is kept of them.
class SilentPlatform : public Platform {
 public:
  void PlayClip(const std::string&) override {}
  void StopClip(const std::string&) override {}
  bool OpenURL(const std::string&) override { return false; }
  void UnloadUnusedAssets() override {}
};

double CpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

int SeatOf(const Player* p) { return static_cast<int>(p->PlayerName); }

}  // namespace

namespace {
// The fault texts, built only when there is a fault.
bool Misplaced(int id, const char* where, std::string& why) {
  if (id < 1 || id > 52)
    why = "card " + std::to_string(id) + " in " + where;
  else
    why = "card " + std::to_string(id) + " twice (second in " + where + ")";
  return false;
}

bool Missing(const GameManger& gm, size_t seen, std::string& why) {
  why = std::to_string(52 - seen) + " cards missing (state " + std::to_string(static_cast<int>(gm.CurrentState())) +
        ", stock " + std::to_string(gm.faceDownCards.size()) + ", pile " + std::to_string(gm.faceUpCards.size()) +
        ", hands " + std::to_string(gm.Player_1->Cards.size()) + "/" + std::to_string(gm.Player_2->Cards.size()) + ")";
  return false;
}
}  // namespace

// Each card in exactly one of: stock, discard pile, a hand (a card flying to
// the pile is already listed on it). The first fault found is told in `why`.
bool CardsInPlace(const GameManger& gm, std::string& why) {
  std::bitset<52> seen;  // by id - 1
  // Whether `id` names a card not seen yet; marks it seen.
  auto firstSight = [&seen](int id) {
    if (id < 1 || id > 52 || seen[static_cast<size_t>(id - 1)]) return false;
    seen[static_cast<size_t>(id - 1)] = true;
    return true;
  };
  for (const Card* c : gm.faceDownCards)
    if (!firstSight(c->ID)) return Misplaced(c->ID, "stock", why);
  for (const Card* c : gm.faceUpCards)
    if (!firstSight(c->ID)) return Misplaced(c->ID, "discard pile", why);
  for (const Player* p : {gm.Player_1, gm.Player_2})
    for (const CardController* cc : p->Cards) {
      if (!cc->Card()) {
        why = "a card object without a card in a hand";
        return false;
      }
      if (!firstSight(cc->Card()->ID)) return Misplaced(cc->Card()->ID, "a hand", why);
    }
  if (!seen.all()) return Missing(gm, seen.count(), why);
  return true;
}

// Whose turn, the passes left, both hands as sets, the stock and the pile in order.
void PositionKey(const GameManger& gm, std::string& key) {
  key.resize(2 + 2 * sizeof(uint64_t) + gm.faceDownCards.size() + 1 + gm.faceUpCards.size());
  char* out = key.data();
  *out++ = static_cast<char>(gm.CurrentTurn());
  *out++ = static_cast<char>(gm.TotalPassCount);
  for (const Player* p : {gm.Player_1, gm.Player_2}) {
    uint64_t bits = 0;
    for (const CardController* cc : p->Cards)
      if (cc->Card()) bits |= 1ull << (cc->Card()->ID - 1);
    std::memcpy(out, &bits, sizeof bits);
    out += sizeof bits;
  }
  for (const Card* c : gm.faceDownCards) *out++ = static_cast<char>(c->ID);
  *out++ = '|';
  for (const Card* c : gm.faceUpCards) *out++ = static_cast<char>(c->ID);
}

std::string PositionKey(const GameManger& gm) {
  std::string key;
  PositionKey(gm, key);
  return key;
}

std::optional<AiDifficult> ParseDifficulty(const std::string& text) {
  std::string t;
  for (char c : text) t.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  if (t == "easy" || t == "0") return AiDifficult::Easy;
  if (t == "normal" || t == "1") return AiDifficult::Normal;
  if (t == "hard" || t == "2") return AiDifficult::Hard;
  if (t == "expert" || t == "3") return AiDifficult::Expert;
  return std::nullopt;
}

namespace {

// One simulation's scene and its counting: rounds played one after another
// through the real round controller, the score board's Continue between them.
class Simulation {
 public:
  // `record`: where the finished rounds go, or nullptr.
  Simulation(const SimConfig& config, SimResult& result, std::ofstream* record);
  ~Simulation();
  Simulation(const Simulation&) = delete;
  Simulation& operator=(const Simulation&) = delete;

  void Play();

 private:
  enum class RoundEnd { Ended, Endless, Failed };
  static constexpr long long kEventsPerRoundLimit = 200000;
  static constexpr long long kBoardWaitLimit = 10000;

  void CollectMoves();
  RoundEnd PlayRound();
  bool PositionRepeats();
  RoundEnd Fail(std::string error);
  bool ContinueFromStore();
  void CountRound(bool endless);
  bool WriteRecord(const std::vector<int>& stock, bool endless);
  void CountMatchIfOver();
  void RestartAfterEndlessRound();
  void StartNextRound();

  const SimConfig& config_;
  SimResult& result_;
  std::ofstream* record_;
  Scene scene_;
  GameManger* gm_ = nullptr;
  PopupRoundScoreHUD* board_ = nullptr;
  // With an Easy seat a repeated position proves nothing: none are kept.
  const bool loopsProve_;
  int left_;  // rounds, or matches with `config.matches`
  PlayTurn next_ = PlayTurn::Prepare;
  nlohmann::ordered_json moves_ = nlohmann::ordered_json::array();
  // Kept from round to round: their storage is reused.
  std::unordered_set<std::string> positions_;
  std::string key_, why_;
};

Simulation::Simulation(const SimConfig& config, SimResult& result, std::ofstream* record)
    : config_(config),
      result_(result),
      record_(record),
      loopsProve_(config.p1 != AiDifficult::Easy && config.p2 != AiDifficult::Easy),
      left_(config.count) {
  scene_.pendingInput.screenWidth = 1920;
  scene_.pendingInput.screenHeight = 1080;
  SceneOptions options;
  options.startRoundDirectly = false;
  options.player1AI = true;
  options.player1Difficulty = config.p1;
  GameSceneRefs refs = BuildGameScene(scene_, options);
  scene_.Tick(1.0 / 60);
  gm_ = refs.gameManger;
  gm_->UpdateMatchSetting(config.matchTarget, config.p2);
  refs.player1->Diff = config.p1;
  board_ = refs.gameplayHud ? refs.gameplayHud->PopupRoundScore : nullptr;
  if (record_) CollectMoves();
}

Simulation::~Simulation() {
  gm_->onDraw = nullptr;
  gm_->onPass = nullptr;
  gm_->onDiscard = nullptr;
  gm_->onDeclare = nullptr;
}

// Only for a record: building JSON for every move would cost more than the play.
void Simulation::CollectMoves() {
  gm_->onDraw = [this](const Player* p, StockType type, const Card* c) {
    moves_.push_back({SeatOf(p), type == StockType::FaceUp ? "U" : "S", c ? c->ID : 0});
  };
  gm_->onPass = [this](const Player* p) { moves_.push_back({SeatOf(p), "P"}); };
  gm_->onDiscard = [this](const Player* p, const Card* c) { moves_.push_back({SeatOf(p), "D", c ? c->ID : 0}); };
  gm_->onDeclare = [this](const Player* p, const std::string& kind, const Card* c) {
    if (kind == "K")
      moves_.push_back({SeatOf(p), "K", c ? c->ID : 0});
    else
      moves_.push_back({SeatOf(p), kind});
  };
}

void Simulation::Play() {
  if (config_.dataDir.empty())
    gm_->ResetAndStartGame(next_);
  else if (!ContinueFromStore())
    return;
  while (left_ > 0) {
    std::vector<int> stock;
    if (record_)
      for (const Card* c : gm_->faceDownCards) stock.push_back(c->ID);
    const RoundEnd end = PlayRound();
    if (end == RoundEnd::Failed) return;
    const bool endless = end == RoundEnd::Endless;
    CountRound(endless);
    if (record_ && !WriteRecord(stock, endless)) return;
    moves_.clear();
    if (endless) {
      RestartAfterEndlessRound();
      continue;
    }
    if (config_.matches) {
      CountMatchIfOver();
    } else {
      --left_;
      // Rounds without a match: the history stays one round long.
      gm_->RoundWins.clear();
    }
    if (left_ <= 0) return;
    StartNextRound();
  }
}

// The saved round, when one is offered, is continued as the menu's CONTINUE
// does; the table it gives must hold every card once, and the round must keep
// the deal stored for it, opening to its fingerprint. Otherwise a new match
// starts as START does.
bool Simulation::ContinueFromStore() {
  DataManager* data = DataManager::Instance();
  if (data->HadSaveGame()) {
    const bool dealStored = data->LoadDealData().has_value();
    gm_->LoadAndInitGameSave();
    result_.resumed = true;
    const GameState s = gm_->CurrentState();
    std::string problem;
    if (s != GameState::Prepare && s != GameState::SplitCard && !CardsInPlace(*gm_, why_))
      problem = "the continued round's table is wrong: " + why_;
    else if (dealStored && gm_->dealtStock.empty())
      problem = "the continued round's stored deal was left out";
    else if (!gm_->dealtStock.empty() && Deal::Fingerprint(gm_->dealtStock, gm_->dealSalt) != gm_->dealFingerprint)
      problem = "the continued round's deal does not open to its fingerprint";
    if (!problem.empty()) {
      Fail(problem);
      if (config_.progress) *config_.progress << "FAILED: " << result_.error << std::endl;
      return false;
    }
    if (config_.progress) *config_.progress << "continued round " << gm_->RoundId() << ": every card once" << std::endl;
    return true;
  }
  {
    Preferences::Batch oneWrite;
    gm_->ClearRoundWins();
    gm_->ClearGameData();
  }
  next_ = PlayTurn::Prepare;
  gm_->ResetAndStartGame(next_);
  return true;
}

// Event after event up to the round's end, checking the table after each.
Simulation::RoundEnd Simulation::PlayRound() {
  positions_.clear();
  int lastTurn = gm_->TurnNumber();
  long long events = 0;
  while (gm_->CurrentState() != GameState::EndRound) {
    scene_.AdvanceToNextEvent(1.0);
    ++result_.events;
    if (++events > kEventsPerRoundLimit)
      return Fail("round " + std::to_string(result_.rounds + 1) + " did not end (seed " + std::to_string(config_.seed) +
                  ")");
    const GameState s = gm_->CurrentState();
    // Before the deal the stock is being built and split; at EndRound the
    // table belongs to the score board.
    const bool tableSettled = s != GameState::Prepare && s != GameState::SplitCard && s != GameState::EndRound;
    if (config_.checkInvariants && tableSettled && !CardsInPlace(*gm_, why_))
      return Fail("invariant broken in round " + std::to_string(result_.rounds + 1) + " (seed " +
                  std::to_string(config_.seed) + "): " + why_);
    if (loopsProve_ && gm_->TurnNumber() != lastTurn && s == GameState::Playing) {
      lastTurn = gm_->TurnNumber();
      if (PositionRepeats()) return RoundEnd::Endless;
    }
  }
  return RoundEnd::Ended;
}

bool Simulation::PositionRepeats() {
  PositionKey(*gm_, key_);
  return !positions_.insert(key_).second;
}

Simulation::RoundEnd Simulation::Fail(std::string error) {
  result_.ok = false;
  result_.error = std::move(error);
  return RoundEnd::Failed;
}

void Simulation::CountRound(bool endless) {
  ++result_.rounds;
  if (endless) {
    ++result_.endless;
    return;
  }
  const RoundWin& w = gm_->RoundWins.back();
  ++result_.endings[static_cast<size_t>(w.Type)];
  result_.points += w.WinDeadwood + w.Bonus;
}

// One JSON line: the shuffled stock, the first turn, both levels, the moves and the stored round.
bool Simulation::WriteRecord(const std::vector<int>& stock, bool endless) {
  nlohmann::ordered_json line;
  line["Stock"] = stock;
  line["FirstTurn"] = static_cast<int>(next_);
  line["P1"] = static_cast<int>(config_.p1);
  line["P2"] = static_cast<int>(config_.p2);
  line["Moves"] = moves_;
  line["RoundWin"] =
      endless ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(ToJson(gm_->RoundWins.back().Result()));
  *record_ << line.dump() << '\n';
  if (*record_) return true;
  Fail("cannot write to " + config_.recordFile);
  return false;
}

// A match is over when the board says the round was its last.
void Simulation::CountMatchIfOver() {
  if (!board_ || !board_->IsFinalRound()) return;
  int total1 = 0, total2 = 0;
  for (const RoundWin& w : gm_->RoundWins) {
    if (w.PlayerWin == PlayTurn::Player1) total1 += w.WinDeadwood + w.Bonus;
    if (w.PlayerWin == PlayTurn::Player2) total2 += w.WinDeadwood + w.Bonus;
  }
  ++result_.matches;
  if (total1 > total2) ++result_.seat1MatchWins;
  --left_;
}

// Nothing of an endless round is stored; the next one starts afresh.
void Simulation::RestartAfterEndlessRound() {
  if (!config_.matches) --left_;
  next_ = PlayTurn::Prepare;
  gm_->ResetAndStartGame(next_);
}

// The board's Continue (or New game after a match), once its buttons are unlocked.
void Simulation::StartNextRound() {
  if (!board_) {
    next_ = gm_->RoundWins.empty() ? PlayTurn::Prepare : gm_->RoundWins.back().PlayerWin;
    gm_->ResetAndStartGame(next_);
    return;
  }
  long long wait = 0;
  while (!(board_->BtnContinue && board_->BtnContinue->IsInteractable()) &&
         !(board_->IsFinalRound() && board_->BtnNewGame && board_->BtnNewGame->IsInteractable())) {
    scene_.AdvanceToNextEvent(1.0);
    if (++wait > kBoardWaitLimit) break;
  }
  if (board_->IsFinalRound()) {
    board_->DeActive();
    gm_->ClearRoundWins();
    next_ = PlayTurn::Prepare;
    gm_->ResetAndStartGame(next_);
  } else {
    next_ = board_->FirstTurnNextRound();
    board_->OnPressContinue();
  }
}

// The process-wide state a simulation plays on: sounds and links go nowhere,
// preferences stay in memory, the random source is seeded.
void UseHeadlessProcess(Platform& platform, uint64_t seed, const std::string& dataDir) {
  Platform::Set(&platform);
  Preferences::SetStore(dataDir.empty() ? PrefStore::InMemory()
                                        : PrefStore::OpenFile(dataDir, {DataManager::StoredKeys()}));
  MainThreadDispatcher::Instance().Clear();
  Random::SetSource(nullptr);
  Random::Seed(seed);
}

}  // namespace

SimResult RunSimulation(const SimConfig& config) {
  SimResult result;
  SilentPlatform platform;
  UseHeadlessProcess(platform, config.seed, config.dataDir);
  if (!config.dataDir.empty()) {
    result.stored = StoredSummary();
    if (config.progress) *config.progress << result.stored << std::endl;
  }
  std::ofstream record;
  if (!config.recordFile.empty()) {
    record.open(config.recordFile, std::ios::app);
    if (!record) {
      result.ok = false;
      result.error = "cannot open " + config.recordFile + " for appending";
      Platform::Set(nullptr);
      return result;
    }
  }
  // An unopened stream still tests true: ask whether there is a file.
  const bool recording = record.is_open();
  const double start = CpuSeconds();
  {
    Simulation simulation(config, result, recording ? &record : nullptr);
    simulation.Play();
  }
  result.cpuSeconds = CpuSeconds() - start;
  if (!config.dataDir.empty()) Preferences::SetStore(nullptr);  // the store's last writes
  if (recording) {
    record.close();  // the last lines reach the file only here
    if (!record && result.ok) {
      result.ok = false;
      result.error = "cannot write to " + config.recordFile;
    }
  }
  Platform::Set(nullptr);
  return result;
}

std::string StoredSummary() {
  DataManager data;
  const StatisticsData stats = data.LoadStatisticsData().value_or(StatisticsData{});
  const std::vector<RoundWin> history = data.LoadAllRoundResult();
  int knocks = 0, gins = 0, undercuts = 0;
  std::string rounds;
  for (const RoundWin& r : history) {
    if (r.PlayerWin == PlayTurn::Player1) {
      knocks += r.Type == WinType::Knock;
      gins += r.Type == WinType::GoGin;
      undercuts += r.Type == WinType::UnderCut;
    }
    rounds += " " + std::to_string(r.RoundID) + ":" + std::to_string(static_cast<int>(r.Type)) + ":" +
              std::to_string(static_cast<int>(r.PlayerWin)) + ":" + std::to_string(r.WinDeadwood) + ":" +
              std::to_string(r.Bonus);
  }
  const std::optional<GameData> saved = data.LoadGameData();
  const bool offered = data.HadSaveGame();
  std::ostringstream out;
  out << "stored round " << stats.Round << " knock " << stats.Knock << " gin " << stats.Gin << " undercut "
      << stats.Undercut << " played " << stats.Played << " won " << stats.Won << " history " << history.size()
      << " knocks " << knocks << " gins " << gins << " undercuts " << undercuts << " saved "
      << (offered ? saved->RoundID : -1) << " text "
      << (Preferences::GetString(DataManager::PlayerPreGameDataKey).empty() ? "empty" : "set") << " rounds" << rounds;
  return out.str();
}

void PrintSimulation(const SimConfig& config, const SimResult& r, std::ostream& out, std::ostream& err) {
  if (!r.stored.empty() && !config.progress) out << r.stored << "\n";
  out << "seat 1 " << ToString(config.p1) << " vs seat 2 " << ToString(config.p2) << ", seed " << config.seed << "\n";
  out << "rounds " << r.rounds << " in " << r.cpuSeconds
      << " CPU s: " << (r.cpuSeconds > 0 ? r.rounds / r.cpuSeconds : 0) << " rounds per CPU second, " << r.events
      << " events\n";
  static const char* const kinds[] = {"knock", "undercut", "gin", "big gin", "draw"};
  for (size_t i = 0; i < 5; ++i) out << "  " << kinds[i] << " " << r.endings[i] << "\n";
  out << "  endless " << r.endless << "\n";
  int recorded = r.rounds - r.endless;
  out << "mean points per round " << (recorded > 0 ? static_cast<double>(r.points) / recorded : 0) << "\n";
  if (config.matches && r.matches > 0) {
    double p = static_cast<double>(r.seat1MatchWins) / r.matches;
    double half = 1.96 * std::sqrt(p * (1 - p) / r.matches);
    out << "matches " << r.matches << " to " << config.matchTarget << ": seat 1 wins " << p * 100 << "% (95% interval "
        << (p - half) * 100 << "% to " << (p + half) * 100 << "%)\n";
  }
  if (!r.ok) err << "FAILED: " << r.error << "\n";
}
