/*
 * Appends one JSON line for each finished round whose deal it saw: stock, first turn, levels,
 * moves and result. Start installs callbacks on the game manager that collect the moves, while
 * Update compares the round serial and the number of wins with those last seen. The callbacks hold
 * `this`, so the recorder must live as long as they can be called.
 */
#include "sim/RoundRecorder.h"

#include <cerrno>
#include <cstring>

#include "cards/Player.h"
#include "engine/Log.h"
#include "round/GameManger.h"
#include "storage/Records.h"

bool RoundRecorder::OpenFile(const std::string& path, std::ofstream& out, std::string& error) {
  out.open(path, std::ios::app);
  if (out) return true;
  error = "cannot append rounds to " + path + ": " + std::strerror(errno);
  return false;
}

void RoundRecorder::Start() {
  GameManger* gm = GameManger::Instance();
  round_ = gm->RoundSerial();
  // Wins already listed count as recorded, so Update handles only later ones.
  recorded_ = gm->RoundWins.size();
  auto seat = [](const Player* p) { return static_cast<int>(p->PlayerName); };
  gm->onDraw = [this, seat](const Player* p, StockType type, const Card* c) {
    moves_.push_back({seat(p), type == StockType::FaceUp ? "U" : "S", c ? c->ID : 0});
  };
  gm->onPass = [this, seat](const Player* p) { moves_.push_back({seat(p), "P"}); };
  gm->onDiscard = [this, seat](const Player* p, const Card* c) { moves_.push_back({seat(p), "D", c ? c->ID : 0}); };
  gm->onDeclare = [this, seat](const Player* p, const std::string& kind, const Card* c) {
    if (kind == "K")
      moves_.push_back({seat(p), "K", c ? c->ID : 0});
    else
      moves_.push_back({seat(p), kind});
  };
}

void RoundRecorder::Update() {
  GameManger* gm = GameManger::Instance();
  if (gm->RoundSerial() != round_) {
    round_ = gm->RoundSerial();
    moves_ = nlohmann::ordered_json::array();
    // A round dealt from a fresh stock: its first save holds this stock.
    live_ = gm->CurrentState() == GameState::Prepare && gm->faceDownCards.size() == 52;
    stock_.clear();
    for (const Card* c : gm->faceDownCards) stock_.push_back(c->ID);
    firstTurn_ = static_cast<int>(gm->CurrentTurn());
    recorded_ = gm->RoundWins.size();
  }
  // With 3 recorded and the list cleared to 0, the next win would otherwise go unnoticed until the
  // list passed 3.
  if (gm->RoundWins.size() < recorded_) recorded_ = gm->RoundWins.size();  // history cleared
  if (gm->RoundWins.size() > recorded_) {
    // Counted before the check below, so a skipped round is not tried again at the next Update.
    recorded_ = gm->RoundWins.size();
    if (!live_ || !out_) return;
    nlohmann::ordered_json line;
    line["Stock"] = stock_;
    line["FirstTurn"] = firstTurn_;
    line["P1"] = static_cast<int>(gm->Player_1->Diff);
    line["P2"] = static_cast<int>(gm->Player_2->Diff);
    line["Moves"] = moves_;
    line["RoundWin"] = ToJson(gm->RoundWins.back().Result());
    out_ << line.dump() << '\n';
    out_.flush();
  }
}
