#include "sim/Simulator.h"

#include <algorithm>
#include <array>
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

// Says what is wrong with a table that failed the check below.
bool ExplainCardsOutOfPlace(const GameManger& gm, std::string& why) {
  uint64_t seen = 0;
  auto add = [&](int id, const char* where) {
    if (id < 1 || id > 52) {
      why = std::string("card ") + std::to_string(id) + " in " + where;
      return false;
    }
    uint64_t bit = 1ull << (id - 1);
    if (seen & bit) {
      why = "card " + std::to_string(id) + " twice (second in " + where + ")";
      return false;
    }
    seen |= bit;
    return true;
  };
  for (const Card* c : gm.faceDownCards)
    if (!add(c->ID, "stock")) return false;
  for (const Card* c : gm.faceUpCards)
    if (!add(c->ID, "discard pile")) return false;
  for (const Player* p : {gm.Player_1, gm.Player_2})
    for (const CardController* cc : p->Cards) {
      if (!cc->Card()) {
        why = "a card object without a card in a hand";
        return false;
      }
      if (!add(cc->Card()->ID, "a hand")) return false;
    }
  // During the deal the stock is still being split; otherwise all 52 are out.
  if (seen != (1ull << 52) - 1) {
    int missing = 52 - __builtin_popcountll(seen);
    why = std::to_string(missing) + " cards missing (state " + std::to_string(static_cast<int>(gm.CurrentState())) +
          ", stock " + std::to_string(gm.faceDownCards.size()) + ", pile " + std::to_string(gm.faceUpCards.size()) +
          ", hands " + std::to_string(gm.Player_1->Cards.size()) + "/" + std::to_string(gm.Player_2->Cards.size()) +
          ")";
    return false;
  }
  return true;
}

}  // namespace

// Each card in exactly one of: stock, discard pile, a hand. A card flying to
// the pile is already listed on it. Exactly 52 entries between them, all with
// ids 1..52, that together cover all 52 ids means each id once: no card
// twice, none missing. Run after every event, so the walk does only that and
// leaves the telling to the function above, the authority when it fails.
bool CardsInPlace(const GameManger& gm, std::string& why) {
  // A card's bit is its id, so 1..52 give bits 1 to 52. An id of 0 or 53..63
  // sets a bit outside those; one past 63 (or negative) leaves a bit above 5
  // in `any`. The bits come from a table: one load and OR a card.
  static constexpr std::array<uint64_t, 64> kBit = [] {
    std::array<uint64_t, 64> bits{};
    for (unsigned k = 0; k < 64; ++k) bits[k] = 1ull << k;
    return bits;
  }();
  constexpr uint64_t kAll = ((1ull << 52) - 1) << 1;
  uint64_t seen = 0;
  unsigned any = 0;
  auto mark = [&](const Card* c) {
    const unsigned id = static_cast<unsigned>(c->ID);
    any |= id;
    seen |= kBit[id & 63u];
  };
  size_t entries = gm.faceDownCards.size() + gm.faceUpCards.size();
#pragma GCC unroll 4
  for (const Card* c : gm.faceDownCards) mark(c);
  for (const Card* c : gm.faceUpCards) mark(c);
  bool cardless = false;
  for (const Player* p : {gm.Player_1, gm.Player_2}) {
    entries += p->Cards.size();
#pragma GCC unroll 2
    for (const CardController* cc : p->Cards) {
      const Card* c = cc->Card();
      if (!c) {
        cardless = true;
        break;
      }
      mark(c);
    }
  }
  if (!cardless && any < 64u && entries == 52 && seen == kAll) return true;
  return ExplainCardsOutOfPlace(gm, why);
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
  return std::nullopt;
}

SimResult RunSimulation(const SimConfig& config) {
  SimResult result;
  SilentPlatform platform;
  Platform::Set(&platform);
  Preferences::SetStore(PrefStore::InMemory());
  MainThreadDispatcher::Instance().Clear();
  Random::SetSource(nullptr);
  Random::Seed(config.seed);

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
  double start = CpuSeconds();
  {
    Scene scene;
    scene.pendingInput.screenWidth = 1920;
    scene.pendingInput.screenHeight = 1080;
    SceneOptions options;
    options.startRoundDirectly = false;
    options.player1AI = true;
    options.player1Difficulty = config.p1;
    GameSceneRefs refs = BuildGameScene(scene, options);
    scene.Tick(1.0 / 60);
    GameManger* gm = refs.gameManger;
    gm->UpdateMatchSetting(config.matchTarget, config.p2);
    refs.player1->Diff = config.p1;

    // The moves are collected only for a record: building JSON for every move
    // would cost more than the play.
    nlohmann::ordered_json moves = nlohmann::ordered_json::array();
    if (recording) {
      gm->onDraw = [&](const Player* p, StockType type, const Card* c) {
        moves.push_back({SeatOf(p), type == StockType::FaceUp ? "U" : "S", c ? c->ID : 0});
      };
      gm->onPass = [&](const Player* p) { moves.push_back({SeatOf(p), "P"}); };
      gm->onDiscard = [&](const Player* p, const Card* c) { moves.push_back({SeatOf(p), "D", c ? c->ID : 0}); };
      gm->onDeclare = [&](const Player* p, const std::string& kind, const Card* c) {
        if (kind == "K")
          moves.push_back({SeatOf(p), "K", c ? c->ID : 0});
        else
          moves.push_back({SeatOf(p), kind});
      };
    }

    const bool loopsProve = config.p1 != AiDifficult::Easy && config.p2 != AiDifficult::Easy;
    PopupRoundScoreHUD* board = refs.gameplayHud ? refs.gameplayHud->PopupRoundScore : nullptr;
    PlayTurn next = PlayTurn::Prepare;
    int roundsLeft = config.matches ? 0 : config.count;
    int matchesLeft = config.matches ? config.count : 0;
    gm->ResetAndStartGame(next);

    // Kept from round to round: their storage is reused.
    std::unordered_set<std::string> positions;
    std::string key, why;
    while (config.matches ? matchesLeft > 0 : roundsLeft > 0) {
      const int roundNumber = result.rounds + 1;
      std::vector<int> stock;
      if (recording)
        for (const Card* c : gm->faceDownCards) stock.push_back(c->ID);
      positions.clear();
      int lastTurn = gm->TurnNumber();
      bool endless = false;
      long long guard = 0;
      while (gm->CurrentState() != GameState::EndRound) {
        scene.AdvanceToNextEvent(1.0);
        ++result.events;
        if (++guard > 200000) {
          result.ok = false;
          result.error =
              "round " + std::to_string(roundNumber) + " did not end (seed " + std::to_string(config.seed) + ")";
          break;
        }
        GameState s = gm->CurrentState();
        // Before the deal the stock is being built and split; at EndRound the
        // table belongs to the score board.
        if (config.checkInvariants && s != GameState::Prepare && s != GameState::SplitCard &&
            s != GameState::EndRound) {
          if (!CardsInPlace(*gm, why)) {
            result.ok = false;
            result.error = "invariant broken in round " + std::to_string(roundNumber) + " (seed " +
                           std::to_string(config.seed) + "): " + why;
            break;
          }
        }
        // With an Easy seat a repeat proves nothing: no positions are kept.
        if (loopsProve && gm->TurnNumber() != lastTurn && s == GameState::Playing) {
          lastTurn = gm->TurnNumber();
          PositionKey(*gm, key);
          if (!positions.insert(key).second) {
            endless = true;
            break;
          }
        }
      }
      if (!result.ok) break;
      ++result.rounds;
      if (endless) {
        ++result.endless;
      } else {
        const RoundWin& w = gm->RoundWins.back();
        ++result.endings[static_cast<size_t>(w.Type)];
        result.points += w.WinDeadwood + w.Bonus;
      }
      if (recording) {
        nlohmann::ordered_json line;
        line["Stock"] = stock;
        line["FirstTurn"] = static_cast<int>(next);
        line["P1"] = static_cast<int>(config.p1);
        line["P2"] = static_cast<int>(config.p2);
        line["Moves"] = moves;
        line["RoundWin"] =
            endless ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(ToJson(gm->RoundWins.back()));
        record << line.dump() << '\n';
        if (!record) {
          result.ok = false;
          result.error = "cannot write to " + config.recordFile;
          break;
        }
      }
      moves.clear();

      if (endless) {
        // Nothing of an endless round is stored; the next one starts afresh.
        if (!config.matches) --roundsLeft;
        next = PlayTurn::Prepare;
        gm->ResetAndStartGame(next);
        continue;
      }
      if (config.matches) {
        if (board ? board->IsFinalRound() : false) {
          int total1 = 0, total2 = 0;
          for (const RoundWin& w : gm->RoundWins) {
            if (w.PlayerWin == PlayTurn::Player1) total1 += w.WinDeadwood + w.Bonus;
            if (w.PlayerWin == PlayTurn::Player2) total2 += w.WinDeadwood + w.Bonus;
          }
          ++result.matches;
          if (total1 > total2) ++result.seat1MatchWins;
          --matchesLeft;
        }
      } else {
        --roundsLeft;
        // Rounds without a match: the history stays one round long.
        gm->RoundWins.clear();
      }
      if (config.matches ? matchesLeft <= 0 : roundsLeft <= 0) break;
      // The board's Continue, once its buttons are unlocked.
      if (board) {
        long long wait = 0;
        while (!(board->BtnContinue && board->BtnContinue->IsInteractable()) &&
               !(board->IsFinalRound() && board->BtnNewGame && board->BtnNewGame->IsInteractable())) {
          scene.AdvanceToNextEvent(1.0);
          if (++wait > 10000) break;
        }
        if (board->IsFinalRound()) {
          board->DeActive();
          gm->ClearRoundWins();
          next = PlayTurn::Prepare;
          gm->ResetAndStartGame(next);
        } else {
          next = board->FirstTurnNextRound();
          board->OnPressContinue();
        }
      } else {
        next = gm->RoundWins.empty() ? PlayTurn::Prepare : gm->RoundWins.back().PlayerWin;
        gm->ResetAndStartGame(next);
      }
    }
    gm->onDraw = nullptr;
    gm->onPass = nullptr;
    gm->onDiscard = nullptr;
    gm->onDeclare = nullptr;
  }
  result.cpuSeconds = CpuSeconds() - start;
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

void PrintSimulation(const SimConfig& config, const SimResult& r, std::ostream& out) {
  static const char* const names[] = {"Easy", "Normal", "Hard"};
  out << "seat 1 " << names[static_cast<int>(config.p1)] << " vs seat 2 " << names[static_cast<int>(config.p2)]
      << ", seed " << config.seed << "\n";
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
  if (!r.ok) out << "FAILED: " << r.error << "\n";
}
