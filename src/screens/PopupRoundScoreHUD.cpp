#include "screens/PopupRoundScoreHUD.h"

#include <string>

#include "cards/Player.h"
#include "common/Durations.h"
#include "common/RunAfter.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/Tween.h"
#include "round/GameManger.h"
#include "screens/HUDManager.h"
#include "screens/SimpleScrollView.h"
#include "services/SoundManager.h"
#include "storage/DataManager.h"

namespace {
std::string Plus(int value) { return "+" + std::to_string(value); }

void SetText(Text* t, const std::string& s) {
  if (t) t->text = s;
}

void SetShown(Button* b, bool shown) {
  if (b) b->gameObject->SetActive(shown);
}

void SetInteractable(Button* b, bool value) {
  if (b) b->interactable = value;
}

void PlayClick() { SoundManager::Instance()->PlaySoundEffect(SoundItem::Click); }
}  // namespace

void PopupRoundScoreHUD::Active() {
  for (RectTransform* panel : {PlayerWinPanel, COMWinPanel})
    if (panel) panel->transform().localScale = {0, 0, 0};
  statisticsData = DataManager::Instance()->LoadStatisticsData().value_or(StatisticsData{});
  gameObject->SetActive(true);
  std::string title = playToWinTitleFormat;
  title.replace(title.find("{0}"), 3, std::to_string(GameManger::Instance()->GetPlayToWinPoint()));
  SetText(PlayToWinTitleTxt, title);
  if (gameObject->scene()) gameObject->scene()->dirty = true;
}

void PopupRoundScoreHUD::DeActive() {
  gameObject->SetActive(false);
  if (gameObject->scene()) gameObject->scene()->dirty = true;
}

void PopupRoundScoreHUD::EnableRoot(bool value) {
  if (Root) Root->SetActive(value);
  if (gameObject->scene()) gameObject->scene()->dirty = true;
}

void PopupRoundScoreHUD::UpdateBackground(const std::string& sprite) {
  if (Background) Background->sprite = sprite;
}

void PopupRoundScoreHUD::SetDataToRoundScore(const std::vector<RoundWin>& data) {
  GameManger* gm = GameManger::Instance();
  Active();
  roundWins = data;
  isFinalRound = false;
  const int target = gm->GetPlayToWinPoint();

  if (Scroll) {
    Scroll->SetListData(roundWins);
    Scroll->autoScrollToBottom = true;
  }

  int playerTotal = 0, comTotal = 0, playerLineBonus = 0, comLineBonus = 0;
  for (const RoundWin& r : roundWins) {
    if (r.Type == WinType::Draw) continue;
    if (r.PlayerWin == PlayTurn::Player1) {
      playerTotal += r.WinDeadwood + r.Bonus;
      playerLineBonus += LineBonus;
    } else if (r.PlayerWin == PlayTurn::Player2) {
      comTotal += r.WinDeadwood + r.Bonus;
      comLineBonus += LineBonus;
    }
  }
  isFinalRound = comTotal >= target || playerTotal >= target;
  firstTurnNextRound = roundWins.empty() ? PlayTurn::Prepare : roundWins.back().PlayerWin;
  CountOneMore(statisticsData.Round);

  if (isFinalRound) {
    SetShown(BtnContinue, false);
    SetShown(BtnNewGame, true);
    SetInteractable(BtnMainMenu, false);
    SetInteractable(BtnNewGame, false);
    SetText(LineBonusPlayerTxt, Plus(playerLineBonus));
    SetText(LineBonusCOMTxt, Plus(comLineBonus));
    CountOneMore(statisticsData.Played);
    if (playerTotal > comTotal) {
      Debug::Log("Player 1 Won");
      CountOneMore(statisticsData.Won);
      SetText(GameBonusPlayerTxt, Plus(GameBonus));
      GrowWinPanel(PlayerWinPanel);
      playerTotal += playerLineBonus + GameBonus;
    } else if (comTotal > playerTotal) {
      Debug::Log("Player 2 Won");
      SetText(GameBonusCOMTxt, Plus(GameBonus));
      GrowWinPanel(COMWinPanel);
      comTotal += comLineBonus + GameBonus;
    } else {
      Debug::Log("Player 1 Draw");
      UnlockMatchEndButtons();
    }
    // The match's count and the end of its saved round: one write, so that a
    // crash neither loses the count nor leaves the ended round to replay.
    Preferences::Batch oneWrite;
    gm->ClearGameData();
    DataManager::Instance()->SaveStatisticsData(statisticsData);
  } else {
    SetShown(BtnContinue, true);
    SetShown(BtnNewGame, false);
    for (Text* t : {GameBonusCOMTxt, GameBonusPlayerTxt, LineBonusPlayerTxt, LineBonusCOMTxt}) SetText(t, "0");
  }

  SetText(PlayToWinPlayerTxt, std::to_string(playerTotal));
  SetText(PlayToWinCOMTxt, std::to_string(comTotal));

  if (gm->Player_1) gm->Player_1->ResetPlayer();
  if (gm->Player_2) gm->Player_2->ResetPlayer();
}

// The winner's panel grows after a pause; the way on stays locked until it has.
void PopupRoundScoreHUD::GrowWinPanel(RectTransform* panel) {
  RunAfter(
      [this, panel] {
        if (!panel) {
          UnlockMatchEndButtons();
          return;
        }
        Tween::Scale(&panel->transform(), {1, 1, 1}, kWinPanelGrowSeconds)->OnComplete([this] {
          UnlockMatchEndButtons();
        });
      },
      kWinPanelDelaySeconds);
}

void PopupRoundScoreHUD::UnlockMatchEndButtons() {
  SetInteractable(BtnMainMenu, true);
  SetInteractable(BtnNewGame, true);
}

void PopupRoundScoreHUD::OnPressBackToMenu() {
  PlayClick();
  GameManger* gm = GameManger::Instance();
  if (isFinalRound) gm->ClearRoundWins();
  HUDManager* manager = HUDManager::Instance();
  if (manager->Screens.mainMenuActive) {
    manager->Screens.mainMenuActive([this] { DeActive(); });
    return;
  }
  // No main menu in this scene yet: go back to the table behind the black
  // fade and deal a fresh round there (of the same match, unless it ended).
  manager->ActiveBlackBackground([this, gm, manager] {
    DeActive();
    gm->ResetAndStartGame(PlayTurn::Prepare);
    manager->DeactiveBlackBackground(nullptr);
  });
}

void PopupRoundScoreHUD::OnPressContinue() {
  PlayClick();
  DeActive();
  // The round count and the next round's saved record: one write, so that a
  // crash cannot bring back the ended round to be counted again.
  Preferences::Batch oneWrite;
  DataManager::Instance()->SaveStatisticsData(statisticsData);
  GameManger* gm = GameManger::Instance();
  if (!isFinalRound) {
    gm->ResetAndStartGame(firstTurnNextRound);
  } else {
    gm->ClearRoundWins();
    gm->ResetAndStartGame(PlayTurn::Prepare);
  }
}

void PopupRoundScoreHUD::OnPressNewGame() {
  PlayClick();
  DeActive();
  if (matchSettingActive) {
    matchSettingActive();
    return;
  }
  // No match settings popup in this scene yet: the next match starts at
  // once with the target and level in force.
  GameManger* gm = GameManger::Instance();
  gm->ClearRoundWins();
  gm->ResetAndStartGame(PlayTurn::Prepare);
}

RoutineHandle PopupRoundScoreHUD::RunAfter(std::function<void()> action, double delayTime) {
  return ::RunAfter(std::move(action), delayTime);
}
