/*
 * Each Update either checks a stored round result against the record or tries the next recorded
 * move, which goes from the seat test in Ready through Make to the same controller and player
 * calls that change the table. Deal must run first: it lays the recorded stock and resets the move
 * index, the timers and the outcome that Update relies on. Finish settles the outcome once per
 * deal, and after that Update makes no more moves until a new round serial causes another Deal.
 */
#include "sim/RoundReplay.h"

#include "cards/Player.h"
#include "common/Durations.h"
#include "engine/Input.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/UI.h"
#include "round/DealCommitment.h"
#include "round/GameManger.h"
#include "screens/GameplayHUD.h"
#include "screens/HUDManager.h"
#include "table/CardController.h"

namespace {
// The kinds made at the seat's draw step; the others at its discard step.
bool AtDrawStep(const std::string& kind) { return kind == "U" || kind == "S" || kind == "P" || kind == "G"; }

std::string Describe(const RoundWin& w) { return Json::ToText(w); }
}  // namespace

void RoundReplay::Start() {
  GameManger* gm = GameManger::Instance();
  for (Player* p : {gm->Player_1, gm->Player_2}) {
    p->AI = true;
    p->MovesFromRecord = true;
    p->Diff = p == gm->Player_1 ? Line.P1 : Line.P2;
  }
  // A match target already set is kept; only a target of zero or less is replaced, by 100 points.
  if (gm->GetPlayToWinPoint() <= 0) gm->UpdateMatchSetting(100, Line.P2);
  Deal();
}

// A new round from the record's stock: the shuffled stock is replaced before
// the deal starts, and committed to again (with the record's salt when it has one).
void RoundReplay::Deal() {
  GameManger* gm = GameManger::Instance();
  gm->ClearRoundWins();
  gm->ResetAndStartGame(Line.FirstTurn);
  // The restart comes first and the stock is swapped after it, so the recorded order is the one
  // CommitToDeal and SaveData work on.
  gm->faceDownCards.clear();
  for (int32_t id : Line.Stock) gm->faceDownCards.push_back(gm->GetCardDataById(id));
  gm->CommitToDeal();
  if (!Line.Salt.empty()) {
    // The salt must be in place before the fingerprint is computed, since the fingerprint covers
    // both stock and salt.
    gm->dealSalt = Line.Salt;
    gm->dealFingerprint = Deal::Fingerprint(gm->dealtStock, gm->dealSalt);
  }
  gm->SaveData();
  // Read after the restart, so that Update does not take this deal for a new round and deal again.
  serial_ = gm->RoundSerial();
  next_ = 0;
  ready_ = waiting_ = 0;
  reported_ = false;
  outcome_ = Outcome::Playing;
  ShowStatus();
}

Player* RoundReplay::Seat(const RoundMove& move) const {
  GameManger* gm = GameManger::Instance();
  return move.Seat == PlayTurn::Player1 ? gm->Player_1 : gm->Player_2;
}

// A paused game or the other seat's turn also counts as not ready. Gin "G" needs the Drawing
// state, while big gin "B" falls to Discarding.
bool RoundReplay::Ready(const RoundMove& move) const {
  const GameManger* gm = GameManger::Instance();
  if (gm->CurrentState() != GameState::Playing || gm->CurrentTurn() != move.Seat || gm->IsPauseGame()) return false;
  const Player* p = Seat(move);
  return p->State() == (AtDrawStep(move.Kind) ? PlayerState::Drawing : PlayerState::Discarding);
}

// Draws, passes, discards and knocks are checked before the table is touched, so a refused one
// leaves it as it was. Gin and big gin have no check here beyond the seat's step.
bool RoundReplay::Make(const RoundMove& move, std::string& why) {
  GameManger* gm = GameManger::Instance();
  Player* p = Seat(move);
  auto top = [gm](StockType type) {
    const Card* c = gm->GetLastCardFromStock(type);
    // Card ids start at 1, so 0 stands for an empty pile in the comparison and in the message.
    return c ? c->ID : 0;
  };
  if (move.Kind == "U" || move.Kind == "S") {
    const StockType type = move.Kind == "U" ? StockType::FaceUp : StockType::FaceDown;
    if (top(type) != move.CardId) {
      why = "the pile's top card is " + std::to_string(top(type)) + ", the record draws " + std::to_string(move.CardId);
      return false;
    }
    gm->DrawCardToPlayer(type);
  } else if (move.Kind == "P") {
    if (!gm->CanPass()) {
      why = "the record passes where no pass is left";
      return false;
    }
    if (GameplayHUD* hud = TableHud()) hud->UpdateStatusPlayer(move.Seat, PlayerHUDStatus::Pass);
    gm->Pass();
  } else if (move.Kind == "D") {
    CardController* card = p->GetCardControllerByID(move.CardId);
    if (!card) {
      why = "the hand does not hold card " + std::to_string(move.CardId);
      return false;
    }
    p->Discard(card, nullptr);
  } else if (move.Kind == "K") {
    // CallKnock takes no card, so the card it would discard is compared with the record
    // beforehand.
    const Card* last = p->LastCard();
    if (!last || last->ID != move.CardId) {
      why = "the knock would discard card " + std::to_string(last ? last->ID : 0) + ", the record " +
            std::to_string(move.CardId);
      return false;
    }
    p->CallKnock();
  } else if (move.Kind == "G") {
    p->CallGin();
  } else {
    p->CallBigGin();
  }
  return true;
}

// Setting reported_ keeps Update from comparing or reporting this deal a second time.
void RoundReplay::Finish(Outcome outcome, const std::string& text) {
  outcome_ = outcome;
  reported_ = true;
  if (Report) Report(text);
  ShowStatus();
}

void RoundReplay::ShowStatus() {
  if (!Status) return;
  std::string text = "REPLAY  move " + std::to_string(next_) + " of " + std::to_string(Line.Moves.size());
  if (outcome_ == Outcome::Matched) text += "  -  ended as recorded";
  if (outcome_ == Outcome::Differed) text += "  -  differs from the record";
  text += paused_ ? "  -  PAUSED (Space: play, Right: next move)" : "  -  Space: pause, Right: next move";
  // Called on nearly every Update, so the scene is marked dirty only when the text really changes.
  if (Status->text != text) {
    Status->text = text;
    if (Scene* s = Scene::Current()) s->dirty = true;
  }
}

void RoundReplay::Update() {
  GameManger* gm = GameManger::Instance();
  due_.reset();
  // A new round from the score board: the record again.
  if (gm->RoundSerial() != serial_) Deal();
  if (Input::GetKeyDown(KeyCode::Space)) paused_ = !paused_;
  if (Input::GetKeyDown(KeyCode::Right)) step_ = true;

  // Deal empties RoundWins, so an entry here belongs to the round being replayed.
  if (!reported_ && !gm->RoundWins.empty()) {
    RoundWin got = gm->RoundWins.back().Result();
    if (!Line.Result) {
      Finish(Outcome::Differed, "replay: the round ended with " + Describe(got) + "; the record holds no result");
    } else {
      RoundWin want = *Line.Result;
      want.RoundID = got.RoundID;  // the replay's history starts afresh
      if (got == want)
        Finish(Outcome::Matched, "replay: the round ended as recorded: " + Describe(got));
      else
        Finish(Outcome::Differed,
               "replay: the round ended with " + Describe(got) + ", the record with " + Describe(want));
    }
  }
  if (QuitWhenDone && reported_) {
    Platform::Current().Quit();
    return;
  }
  // A seat out of Idle with no move left means the table wants one more than the record has, for
  // example a 41st after 40.
  if (!reported_ && next_ >= Line.Moves.size() && gm->CurrentState() == GameState::Playing &&
      gm->CurrentPlayerCanPlay()->State() != PlayerState::Idle) {
    // The moves ran out with the round still on: a round stopped as endless.
    if (Line.Result)
      Finish(Outcome::Differed, "replay: the record's moves ran out before its result");
    else
      Finish(Outcome::Matched,
             "replay: the record's moves ran out, and it holds no result (a round stopped as endless)");
  }
  if (outcome_ != Outcome::Playing || next_ >= Line.Moves.size()) {
    ShowStatus();
    return;
  }
  const RoundMove& move = Line.Moves[next_];
  if (!Ready(move)) {
    ready_ = 0;
    waiting_ += Time::deltaTime();
    // With StuckSeconds at 60 and 12.5 seconds waited, the next due time is 47.5 seconds ahead.
    due_ = Time::time() + (StuckSeconds - waiting_);
    if (waiting_ > StuckSeconds)
      Finish(Outcome::Differed, "replay: move " + std::to_string(next_ + 1) + " never fits the table (seat " +
                                    std::to_string(static_cast<int>(move.Seat)) + ", " + move.Kind + ")");
    ShowStatus();
    return;
  }
  waiting_ = 0;
  ready_ += Time::deltaTime();
  // A Right press overrides both the pause and the delay. Pressed before the seat is ready, it
  // stays pending until the move is tried, and several presses still give one move.
  if (!step_ && (paused_ || ready_ < kReplayStepSeconds)) {
    if (!paused_) due_ = Time::time() + (kReplayStepSeconds - ready_);
    ShowStatus();
    return;
  }
  step_ = false;
  ready_ = 0;
  std::string why;
  if (!Make(move, why)) {
    Finish(Outcome::Differed, "replay: move " + std::to_string(next_ + 1) + " does not fit the table: " + why);
    return;
  }
  ++next_;
  due_ = Time::time();  // the next move may be ready at once
  ShowStatus();
}
