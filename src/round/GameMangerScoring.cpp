#include "cards/Player.h"
#include "cards/RoundScore.h"
#include "common/Durations.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "round/GameManger.h"
#include "screens/GameplayHUD.h"
#include "screens/HUDManager.h"
#include "screens/PopupRoundScoreHUD.h"
#include "services/AdNetworksManager.h"
#include "services/SoundManager.h"
#include "storage/DataManager.h"
#include "storage/Records.h"
#include "table/StockController.h"

namespace {

void MarkDirty() {
  if (Scene* s = Scene::Current()) s->dirty = true;
}

// The score animation's HUD steps, awaited until the HUD reports them done;
// without a gameplay HUD (a bare scene) there is nothing to show and they end
// at once, so the round still reaches its end.
WaitCallback MoveLabel(PlayTurn player) {
  return WaitCallback{[player](std::function<void()> done) {
    if (GameplayHUD* hud = TableHud())
      hud->MoveAnimScorePlayer(player, std::move(done));
    else
      done();
  }};
}

WaitCallback ShowBonus(PlayTurn player, int bonus) {
  return WaitCallback{[player, bonus](std::function<void()> done) {
    if (GameplayHUD* hud = TableHud())
      hud->ShowBonusScoreAnim(player, bonus, std::move(done));
    else
      done();
  }};
}

void SetLabel(PlayTurn player, int score) {
  if (GameplayHUD* hud = TableHud()) hud->UpdateScoreAnimPlayer(player, score);
}

void ShowStatus(PlayTurn player, PlayerHUDStatus status) {
  if (GameplayHUD* hud = TableHud()) hud->UpdateStatusPlayer(player, status);
}
}  // namespace

void GameManger::LayOff() {
  if (GameplayHUD* hud = TableHud()) hud->EnableButtonSettingAndBack(false);
  Player* knocker = PlayerCallKnock;
  if (!knocker) {
    Debug::LogWarning("LayOff: no player declared, nothing to resolve");
    return;
  }
  Player* defender = knocker->PlayerName == PlayTurn::Player1 ? Player_2 : Player_1;
  RoundWin roundWin;
  roundWin.RoundID = roundId;
  SoundManager::Instance()->PlaySoundEffect(SoundItem::Flip);

  const WinType declared = DeclarationOf(knocker->DeadwoodPoint(), knocker->Cards.size());
  if (declared == WinType::Knock) {
    defender->LayOff(knocker);
  } else {
    Debug::Log(declared == WinType::BigGin ? "Going BigGin" : "Going Gin");
    defender->ArrangeCard();
  }
  const RoundScore score = ScoreDeclaration(declared, knocker->DeadwoodPoint(), defender->DeadwoodPoint(),
                                            {.Gin = GinBonus, .Undercut = UndercutBonus, .BigGin = BigGinBonus});
  roundWin.Type = score.Type;
  roundWin.PlayerWin = score.DefenderWins ? defender->PlayerName : knocker->PlayerName;
  roundWin.WinDeadwood = score.WinDeadwood;
  roundWin.Bonus = score.Bonus;
  ShowStatus(roundWin.PlayerWin, StatusOf(score.Type));

  SaveRoundScore(roundWin);

  // An undercut flies the knocker's label to the defender; every other win
  // flies the defender's label to the knocker.
  const bool undercut = roundWin.Type == WinType::UnderCut;
  const PlayTurn mover = undercut ? knocker->PlayerName : defender->PlayerName;
  const int bonus = roundWin.Type == WinType::Knock ? 0 : roundWin.Bonus;
  StopRoutine(scoreAnimRoutine);
  scoreAnimRoutine = StartRoutine(ScoreAnimation(mover, roundWin.PlayerWin, roundWin.WinDeadwood, bonus));
}

// Stopped with its round (CancelRoundSteps): a round left or replaced midway
// gets no further step.
Routine GameManger::ScoreAnimation(PlayTurn mover, PlayTurn winner, int points, int bonus) {
  co_await WaitSeconds(kScoreAnimDelaySeconds);
  co_await MoveLabel(mover);
  SetLabel(winner, points);
  if (bonus != 0) {
    co_await ShowBonus(winner, bonus);
    SetLabel(winner, points + bonus);
  }
  co_await WaitSeconds(kScoreToEndRoundSeconds);
  StartEndRound();
}

void GameManger::StartEndRound() {
  currentState = GameState::EndRound;
  MarkDirty();
  ReportScore();
}

void GameManger::Draw() {
  if (GameplayHUD* hud = TableHud()) hud->EnableButtonSettingAndBack(false);
  RoundWin roundWin;
  roundWin.RoundID = roundId;
  if (Stock) Stock->EnableCardBackSprite(false);
  roundWin.Type = WinType::Draw;
  roundWin.PlayerWin = PlayTurn::Prepare;
  roundWin.WinDeadwood = 0;
  roundWin.Bonus = 0;
  SaveRoundScore(roundWin);
  ShowStatus(PlayTurn::Player1, PlayerHUDStatus::Tie);
  ShowStatus(PlayTurn::Player2, PlayerHUDStatus::Tie);
  RunRoundStep(
      [this] {
        currentState = GameState::EndRound;
        MarkDirty();
        ReportScore();
        if (GameplayHUD* hud = TableHud()) {
          hud->ResetPositionScoreAnim(PlayTurn::Player1);
          hud->ResetPositionScoreAnim(PlayTurn::Player2);
        }
      },
      kDrawToEndRoundSeconds);
}

void GameManger::SaveRoundScore(RoundWin& roundWin) {
  auto listHand = [this](const Player* player, std::vector<CardRounsScore>& out) {
    if (!player) return;
    for (const Group& g : player->GetCurrentGroup())
      if (const Card* c = GetCardDataById(g.ID)) out.push_back(CardRounsScore{c->Suit, c->Rank()});
  };
  listHand(Player_1, roundWin.ListCardPlayer_1);
  listHand(Player_2, roundWin.ListCardPlayer_2);
  roundWin.DealtStock = dealtStock;
  roundWin.Salt = dealSalt;
  roundWin.DealFingerprint = dealFingerprint;
  if (roundMovesKept) roundWin.Moves = roundMoves;

  // A resumed round replays its ending; its record is already in the history.
  for (const RoundWin& r : RoundWins)
    if (r.RoundID == roundId) return;

  // The count and the round it counts are stored together: a crash between
  // the two would leave a count that a replayed ending adds again.
  Preferences::Batch oneWrite;
  DataManager* data = DataManager::Instance();
  if (roundWin.PlayerWin == PlayTurn::Player1) {
    StatisticsData stats = data->LoadStatisticsData().value_or(StatisticsData{});
    if (roundWin.Type == WinType::GoGin) CountOneMore(stats.Gin);
    if (roundWin.Type == WinType::UnderCut) CountOneMore(stats.Undercut);
    if (roundWin.Type == WinType::Knock) CountOneMore(stats.Knock);
    data->SaveStatisticsData(stats);
  }
  RoundWins.push_back(roundWin);
  data->SaveAllRoundResult(RoundWins);
}

void GameManger::CaculatePlayerPoint() {
  int player1 = 0, player2 = 0;
  for (const RoundWin& r : RoundWins) {
    if (r.PlayerWin == PlayTurn::Player1) player1 += r.WinDeadwood + r.Bonus;
    if (r.PlayerWin == PlayTurn::Player2) player2 += r.WinDeadwood + r.Bonus;
  }
  if (Player_1) Player_1->SetScore(player1);
  if (Player_2) Player_2->SetScore(player2);
}

void GameManger::ReportScore() {
  // An advert may keep the continuation waiting; a round left or replaced
  // meanwhile must not get a score board.
  const uint64_t round = roundSerial_;
  auto open = [this, round] {
    if (roundSerial_ != round) return;
    GameplayHUD* hud = TableHud();
    if (!hud) return;
    hud->EnableTxtNumberLeft(false);
    // The round score board; a scene built without it still ends the round.
    if (hud->PopupRoundScore) hud->PopupRoundScore->SetDataToRoundScore(RoundWins);
  };
  if (AdNetworksManager* ads = AdNetworksManager::Instance())
    ads->showInterstitialA(open);
  else
    open();
}

Player* GameManger::GetOpponentPlayer(const Player* player) const {
  return player && player->PlayerName == PlayTurn::Player1 ? Player_2 : Player_1;
}
