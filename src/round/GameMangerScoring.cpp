#include "cards/Player.h"
#include "engine/Log.h"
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

// The score animation's HUD steps. Each calls `next` when it has finished;
// without a gameplay HUD (a bare scene) there is nothing to show and `next`
// runs at once, so the round still reaches its end.
void MoveLabel(PlayTurn player, std::function<void()> next) {
  if (GameplayHUD* hud = TableHud())
    hud->MoveAnimScorePlayer(player, std::move(next));
  else
    next();
}

void ShowBonus(PlayTurn player, int bonus, std::function<void()> next) {
  if (GameplayHUD* hud = TableHud())
    hud->ShowBonusScoreAnim(player, bonus, std::move(next));
  else
    next();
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

  if (knocker->DeadwoodPoint() != 0) {
    defender->LayOff(knocker);
    const int d = defender->DeadwoodPoint();
    const int k = knocker->DeadwoodPoint();
    if (k < d) {
      roundWin.Type = WinType::Knock;
      roundWin.PlayerWin = knocker->PlayerName;
      roundWin.WinDeadwood = d - k;
      roundWin.Bonus = 0;
      ShowStatus(knocker->PlayerName, PlayerHUDStatus::Knock);
    } else {
      roundWin.Type = WinType::UnderCut;
      roundWin.PlayerWin = defender->PlayerName;
      roundWin.WinDeadwood = k - d;
      roundWin.Bonus = UndercutBonus;
      ShowStatus(defender->PlayerName, PlayerHUDStatus::UnderCut);
    }
  } else {
    const bool bigGin = knocker->Cards.size() == 11;
    Debug::Log(bigGin ? "Going BigGin" : "Going Gin");
    defender->ArrangeCard();
    roundWin.Type = bigGin ? WinType::BigGin : WinType::GoGin;
    roundWin.PlayerWin = knocker->PlayerName;
    roundWin.WinDeadwood = defender->DeadwoodPoint();
    roundWin.Bonus = bigGin ? BigGinBonus : GinBonus;
    ShowStatus(knocker->PlayerName, bigGin ? PlayerHUDStatus::BigGin : PlayerHUDStatus::GoGin);
  }

  SaveRoundScore(roundWin);

  // An undercut flies the knocker's label to the defender; every other win
  // flies the defender's label to the knocker. The HUD's completions are not
  // round steps, so each link checks that its round is still the current one.
  const bool undercut = roundWin.Type == WinType::UnderCut;
  const PlayTurn mover = undercut ? knocker->PlayerName : defender->PlayerName;
  const PlayTurn winner = roundWin.PlayerWin;
  const int points = roundWin.WinDeadwood;
  const int bonus = roundWin.Type == WinType::Knock ? 0 : roundWin.Bonus;
  const uint64_t round = roundSerial_;
  RunRoundStep(
      [this, round, mover, winner, points, bonus] {
        MoveLabel(mover, [this, round, winner, points, bonus] {
          if (roundSerial_ != round) return;
          SetLabel(winner, points);
          if (bonus == 0) {
            StartEndRound();
            return;
          }
          ShowBonus(winner, bonus, [this, round, winner, points, bonus] {
            if (roundSerial_ != round) return;
            SetLabel(winner, points + bonus);
            StartEndRound();
          });
        });
      },
      2.0);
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
      4.0);
}

void GameManger::SaveRoundScore(RoundWin& roundWin) {
  auto listHand = [this](const Player* player, std::vector<CardRounsScore>& out) {
    if (!player) return;
    for (const Group& g : player->GetCurrentGroup())
      if (const Card* c = GetCardDataById(g.ID)) out.push_back(CardRounsScore{c->Suit, c->Rank()});
  };
  listHand(Player_1, roundWin.ListCardPlayer_1);
  listHand(Player_2, roundWin.ListCardPlayer_2);

  // A resumed round replays its ending; its record is already in the history.
  for (const RoundWin& r : RoundWins)
    if (r.RoundID == roundId) return;

  DataManager* data = DataManager::Instance();
  if (roundWin.PlayerWin == PlayTurn::Player1) {
    StatisticsData stats = data->LoadStatisticsData().value_or(StatisticsData{});
    if (roundWin.Type == WinType::GoGin) ++stats.Gin;
    if (roundWin.Type == WinType::UnderCut) ++stats.Undercut;
    if (roundWin.Type == WinType::Knock) ++stats.Knock;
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

void GameManger::StartEndRound() {
  RunRoundStep(
      [this] {
        currentState = GameState::EndRound;
        MarkDirty();
        ReportScore();
      },
      3.0);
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
