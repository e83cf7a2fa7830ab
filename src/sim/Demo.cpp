#include "sim/Demo.h"

#include "sim/Simulator.h"

#include "cards/Player.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/UI.h"
#include "round/GameManger.h"
#include "screens/GameplayHUD.h"
#include "screens/HUDManager.h"
#include "screens/PopupRoundScoreHUD.h"
#include "services/HouseAdvert.h"
#include "table/CardController.h"

void DemoDriver::Update() {
  // Real time: the table behind may stand still while the advert is up.
  // The scene's objects live as long as it does: found once.
  if (!advertsFound_) {
    adverts_ = gameObject->scene()->FindObjectsOfType<HouseAdvertPanel>();
    advertsFound_ = true;
  }
  bool advertOpen = false;
  advertCounting_ = false;  // an advert is still open after this frame
  for (HouseAdvertPanel* ad : adverts_) {
    if (!ad->IsOpen()) continue;
    advertOpen = true;
    advertTime_ += Time::unscaledDeltaTime();
    if (advertTime_ >= AdvertCloseDelay) ad->Close();
    advertCounting_ = advertCounting_ || ad->IsOpen();
  }
  if (!advertOpen) advertTime_ = 0;
  boardCounting_ = false;
  GameManger* gm = GameManger::Instance();
  if (messageTime_ > 0) {
    messageTime_ -= Time::deltaTime();
    if (messageTime_ <= 0 && Message) Message->gameObject->SetActive(false);
  }
  if (gm->RoundSerial() != round_) {
    round_ = gm->RoundSerial();
    // The match settings apply the stored level at Start; the demo's level wins.
    gm->Player_1->Diff = Level;
    gm->Player_2->Diff = Level;
    positions_.clear();
    lastTurn_ = -1;
  }
  const bool loopsProve = gm->Player_1->Diff != AiDifficult::Easy && gm->Player_2->Diff != AiDifficult::Easy;
  if (gm->CurrentState() == GameState::Playing && gm->TurnNumber() != lastTurn_) {
    lastTurn_ = gm->TurnNumber();
    if (!positions_.insert(PositionKey(*gm)).second && loopsProve) {
      if (Message) {
        Message->text = "Endless round: both sides keep taking back the same cards. Dealing again.";
        Message->gameObject->SetActive(true);
        messageTime_ = 3.0f;
      }
      gm->ResetAndStartGame(PlayTurn::Prepare);
      return;
    }
  }
  GameplayHUD* hud = HUDManager::Instance()->GameplayHud;
  PopupRoundScoreHUD* board = hud ? hud->PopupRoundScore : nullptr;
  if (!board || gm->CurrentState() != GameState::EndRound) {
    boardWait_ = 0;
    return;
  }
  Button* next = board->IsFinalRound() ? board->BtnNewGame : board->BtnContinue;
  if (!next || !next->IsInteractable()) return;
  boardCounting_ = true;
  boardWait_ += Time::deltaTime();
  if (boardWait_ < ContinueDelay) return;
  boardWait_ = 0;
  boardCounting_ = false;
  if (board->IsFinalRound()) {
    board->DeActive();
    gm->ClearRoundWins();
    gm->ResetAndStartGame(PlayTurn::Prepare);
  } else {
    board->OnPressContinue();
  }
}

std::optional<double> DemoDriver::NextUpdateTime() const {
  Scene* scene = gameObject->scene();
  if (!scene) return std::nullopt;
  std::optional<double> next;
  // The advert's time is real time; the table's clock may run at another rate.
  if (advertCounting_) next = Time::Earliest(next, scene->time + (AdvertCloseDelay - advertTime_) * scene->timeScale);
  if (messageTime_ > 0) next = Time::Earliest(next, scene->time + messageTime_);
  if (boardCounting_) next = Time::Earliest(next, scene->time + (ContinueDelay - boardWait_));
  return next;
}
