/*
 * Drives the match settings popup and the appearance and sound screen through a built menu scene,
 * then checks what the game, the store and the event log show. Records are read back when
 * BuildMenuScene runs, so a test of a restart stores first and builds again. A choice takes effect
 * at once but reaches the store when its screen closes, and several tests pin down that split.
 * Preferences, log lines, recorded sounds and events are shared state, so tests clear them just
 * before the step they measure.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "MenuFixture.h"
#include "cards/Player.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "round/GameManger.h"
#include "screens/GameplayHUD.h"
#include "screens/PopupCardDetailHUD.h"
#include "screens/PopupRoundScoreHUD.h"
#include "services/SoundManager.h"
#include "storage/DataManager.h"
#include "table/StockController.h"

namespace {
AnalyticsEvent Ev(const std::string& name, const std::string& param, const std::string& value) {
  return {name, param, value};
}
// Kept apart from Ev so that a number reaches AnalyticsEvent as an int and not as text.
AnalyticsEvent EvInt(const std::string& name, const std::string& param, int value) { return {name, param, value}; }

// Counts lines, not matches: a line holding the text twice adds one. It looks at whatever the log
// still keeps, so callers run Debug::ClearRecent before the step whose lines they want.
int LinesContaining(const std::string& part) {
  int n = 0;
  for (const std::string& l : Debug::RecentLines())
    if (l.find(part) != std::string::npos) ++n;
  return n;
}

// A template because the row and tile types differ and share just a Border with an enabled flag.
// Comparing the whole result also fixes the number of rows and shows that no second row is lit.
template <class Row>
std::vector<bool> Borders(const std::vector<Row*>& rows) {
  std::vector<bool> out;
  for (const Row* r : rows) out.push_back(r->Border->enabled);
  return out;
}
}  // namespace

class SettingsTest : public MenuFixture {
 protected:
  // Takes the player's own way from the menu to a dealt table. It waits for both the Playing state
  // and a fully clear black image, since the round could be running while the fade still covers
  // the screen. A failed ASSERT in here leaves this helper but not the test that called it.
  void GoToTable() {
    menu()->OnPlayButtonPress();
    // The question about continuing comes up just when a saved game exists, so it is answered only
    // if active; either way the match popup comes next.
    if (askContinue()->IsActive) askContinue()->OnPressNewGame();
    matchSetting()->OnPressStartMatchButton();
    ASSERT_TRUE(StepUntil([&] { return gm()->CurrentState() == GameState::Playing && black()->color.a == 0; }, 10));
  }
  // Writes straight to the store, past the popup, so a test can plant indices that no row press
  // could produce. The scene already built doesn't change; the next BuildMenuScene picks the
  // record up.
  void StoreMatchSetting(int point, int diff) {
    MatchSettingData d;
    d.MatchPointIndex = point;
    d.AiDiffIndex = diff;
    DataManager::Instance()->SaveMatchSettingData(d);
  }
  // Like StoreMatchSetting, for the appearance record. HideComputerDeadwood isn't set here, so it
  // keeps the default of SettingData.
  void StoreSetting(int face, int back, int background, bool sound) {
    SettingData d;
    d.CardFaceIndex = face;
    d.CardBackIndex = back;
    d.BackgroundIndex = background;
    d.SoundOn = sound;
    DataManager::Instance()->SaveSettingData(d);
  }
  // The last n events, oldest first.
  std::vector<AnalyticsEvent> Last(size_t n) const {
    const auto& all = Events();
    // Asking for more than there is returns the whole list. With 3 events and n = 5, end() - 5
    // would otherwise point before the beginning, which is undefined.
    if (all.size() < n) return all;
    return {all.end() - static_cast<long>(n), all.end()};
  }
};

// ---------- match settings ----------

TEST_F(SettingsTest, MatchSettingsFirstStartChoosesTheFirstRows) {
  EXPECT_EQ(Borders(matchSetting()->MatchPointList), (std::vector<bool>{true, false, false, false}));
  EXPECT_EQ(Borders(matchSetting()->DifficultyList), (std::vector<bool>{true, false, false, false}));
  EXPECT_EQ(gm()->GetPlayToWinPoint(), matchSetting()->MatchPoints[0]);
  EXPECT_EQ(gm()->AiDiff(), matchSetting()->Difficulties[0]);
  // The computer player holds its own copy of the level, so it is checked beside the manager's.
  EXPECT_EQ(p2()->Diff, matchSetting()->Difficulties[0]);
  EXPECT_FALSE(DataManager::Instance()->LoadMatchSettingData().has_value());  // nothing stored until a hide
}

TEST_F(SettingsTest, RowsShowTheirValues) {
  std::vector<std::string> points, levels;
  for (MatchPointItem* row : matchSetting()->MatchPointList) points.push_back(row->TxtValue->text);
  for (DifficultyItem* row : matchSetting()->DifficultyList) levels.push_back(row->TxtValue->text);
  EXPECT_EQ(points, (std::vector<std::string>{"100", "150", "200", "250"}));
  EXPECT_EQ(levels, (std::vector<std::string>{"Easy", "Normal", "Hard", "Expert"}));

  MatchPointItem* row = matchSetting()->MatchPointList[0];
  // A value outside the stock list shows that the label is plain digits, with no thousands
  // separator.
  row->SetMatchPoint(1000);
  EXPECT_EQ(row->TxtValue->text, "1000");
  // The border is lit first, so that an unknown status which switched it off would be noticed.
  row->SetStatus(SettingItemStatus::Choose);
  row->SetStatus(static_cast<SettingItemStatus>(7));  // no such status: nothing visible changes
  EXPECT_TRUE(row->Border->enabled);
}

// Point index 2 must give 200 and level index 1 Normal, both in the rows and in the game, although
// the popup was never shown. That proves the record is applied while the scene starts and not when
// the popup opens.
TEST_F(SettingsTest, StoredMatchSettingIsChosenAtStartBeforeThePopupOpens) {
  StoreMatchSetting(2, 1);
  BuildMenuScene();
  EXPECT_FALSE(Shown(matchSetting()));
  EXPECT_EQ(matchSetting()->CurrentMatchPointIndex(), 2);
  EXPECT_EQ(matchSetting()->CurrentDiffIndex(), 1);
  EXPECT_EQ(Borders(matchSetting()->MatchPointList), (std::vector<bool>{false, false, true, false}));
  EXPECT_EQ(Borders(matchSetting()->DifficultyList), (std::vector<bool>{false, true, false, false}));
  EXPECT_EQ(gm()->GetPlayToWinPoint(), 200);
  EXPECT_EQ(gm()->AiDiff(), AiDifficult::Normal);
  EXPECT_EQ(p2()->Diff, AiDifficult::Normal);
}

// The two indices fall back separately: {7, 1} ends as 0 and 1 with one log line, while {-3, 4}
// ends as 0 and 0 with two. {0, 3} is the valid edge and must log nothing.
TEST_F(SettingsTest, StoredMatchIndexOutsideTheListsFallsBackToRowZero) {
  struct Case {
    int point, diff, badLines;
  };
  // Index 3 is the Expert row; 4 lies beyond the last.
  const std::vector<Case> cases = {{7, 1, 1}, {1, -1, 1}, {-3, 4, 2}, {4, 0, 1}, {0, 3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.point) + "," + std::to_string(c.diff));
    // A fresh store for each case, so nothing saved by the case before can leak in.
    Preferences::SetStore(PrefStore::InMemory());
    StoreMatchSetting(c.point, c.diff);
    // Cleared right before the build, so that the count below covers the lines of this one start.
    Debug::ClearRecent();
    BuildMenuScene();
    const int point = c.point >= 0 && c.point < 4 ? c.point : 0;
    const int diff = c.diff >= 0 && c.diff < 4 ? c.diff : 0;
    EXPECT_EQ(matchSetting()->CurrentMatchPointIndex(), point);
    EXPECT_EQ(matchSetting()->CurrentDiffIndex(), diff);
    // point is already between 0 and 3 here, so the cast to size_t can't turn a negative number
    // into a huge index.
    EXPECT_EQ(gm()->GetPlayToWinPoint(), matchSetting()->MatchPoints[static_cast<size_t>(point)]);
    EXPECT_EQ(LinesContaining("is outside the list"), c.badLines);
  }
}

TEST_F(SettingsTest, RowPressAppliesAtOnceAndIsStoredOnlyOnHide) {
  menu()->OnPlayButtonPress();
  // Emptied after the Play press, so that the silence check below covers just the two row taps.
  Platform::Current().played.clear();
  TapButton(FindButton(matchSetting()->MatchPointList[3], "Button"));
  TapButton(FindButton(matchSetting()->DifficultyList[2], "Button"));
  EXPECT_EQ(gm()->GetPlayToWinPoint(), 250);
  EXPECT_EQ(gm()->AiDiff(), AiDifficult::Hard);
  EXPECT_EQ(p2()->Diff, AiDifficult::Hard);
  EXPECT_EQ(Borders(matchSetting()->MatchPointList), (std::vector<bool>{false, false, false, true}));
  EXPECT_EQ(ClickCount(), 0);  // rows are silent
  EXPECT_FALSE(DataManager::Instance()->LoadMatchSettingData().has_value());

  // Row taps may have logged events of their own; clearing here leaves exactly those sent by the
  // close button.
  Events().clear();
  TapButton(FindButton(matchSetting(), "BtnClose"));
  EXPECT_FALSE(Shown(matchSetting()));
  EXPECT_TRUE(menu()->IsActive);
  std::optional<MatchSettingData> stored = DataManager::Instance()->LoadMatchSettingData();
  // Has to be an ASSERT: reading through an empty optional in the next lines would be undefined.
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->MatchPointIndex, 3);
  EXPECT_EQ(stored->AiDiffIndex, 2);
  // The full list is compared, so the order counts too: first the two chosen rows as numbers, 3
  // for 250 points and 2 for Hard, then the hide event.
  EXPECT_EQ(Events(), (std::vector<AnalyticsEvent>{EvInt(T::MATCH_SETTING, "MatchPointItemIndex", 3),
                                                   EvInt(T::MATCH_SETTING, "DifficultyItemIndex", 2),
                                                   Ev(T::MATCH_SETTING, T::CLICK_ACTION, "hide")}));
}

TEST_F(SettingsTest, OpeningLogsShow) {
  Events().clear();
  menu()->OnPlayButtonPress();
  EXPECT_EQ(Events().back(), Ev(T::MATCH_SETTING, T::CLICK_ACTION, "show"));
}

TEST_F(SettingsTest, StartEmptiesTheHistoryAndStoredRoundBeforeTheDeal) {
  // A match in progress, stored, then left for the menu.
  GoToTable();
  // A made-up win is put both into the running game and into the store, so that the two can be
  // seen to be emptied separately by Start.
  RoundWin won;
  won.PlayerWin = PlayTurn::Player1;
  won.WinDeadwood = 12;
  gm()->RoundWins.push_back(won);
  DataManager::Instance()->SaveAllRoundResult(gm()->RoundWins);
  hud()->OnPressButtonBack();
  StepPastFades();
  // Without a saved game the checks after Start would pass without proving anything.
  ASSERT_TRUE(DataManager::Instance()->HadSaveGame());

  menu()->OnPlayButtonPress();
  askContinue()->OnPressNewGame();
  // Cleared after New game has been answered, so that Events()[0] is the first event sent by the
  // Start button itself.
  Events().clear();
  matchSetting()->OnPressStartMatchButton();
  // In the same step: no history and no stored round, so a quit now loses nothing that belongs together.
  EXPECT_TRUE(gm()->RoundWins.empty());
  EXPECT_TRUE(DataManager::Instance()->LoadAllRoundResult().empty());
  EXPECT_FALSE(DataManager::Instance()->HadSaveGame());
  ASSERT_FALSE(Events().empty());
  EXPECT_EQ(Events()[0], Ev(T::MATCH_SETTING, "click_button", "start"));

  Step(0.55);  // behind the black: the popup hides (storing the choice) and the match starts
  EXPECT_FALSE(Shown(matchSetting()));
  EXPECT_FALSE(Shown(menu()));
  EXPECT_TRUE(DataManager::Instance()->LoadMatchSettingData().has_value());
  EXPECT_TRUE(DataManager::Instance()->HadSaveGame());  // the new stock
  ASSERT_TRUE(StepUntil([&] { return gm()->CurrentState() == GameState::Playing; }, 10));
  // The count begins again at 0. In the restart test further down, a history of one win leads to
  // round 1, so a win left over here would show up in this number.
  EXPECT_EQ(gm()->RoundId(), 0);
  EXPECT_EQ(p1()->Cards.size(), 10u);
}

// Closing over the menu hides the popup at once, as the row test shows. Over the table it goes
// through the fade instead: the popup stays up until the screen is black, and then the menu
// appears, the round is quit, the hands are emptied and the choice is stored.
TEST_F(SettingsTest, ClosedOverTheTableBringsTheMenuBackAndEndsTheRound) {
  GoToTable();
  hud()->PopupRoundScore->matchSettingActive();  // the score board's New game
  ASSERT_TRUE(Shown(matchSetting()));
  matchSetting()->OnPressCloseButton();
  EXPECT_TRUE(Shown(matchSetting()));  // goes behind the black
  Step(0.55);
  EXPECT_FALSE(Shown(matchSetting()));
  EXPECT_TRUE(Shown(menu()));
  EXPECT_TRUE(menu()->IsActive);
  EXPECT_EQ(gm()->CurrentState(), GameState::Quit);
  EXPECT_TRUE(p1()->Cards.empty());
  EXPECT_TRUE(DataManager::Instance()->LoadMatchSettingData().has_value());
}

// ---------- appearance and sound ----------

TEST_F(SettingsTest, FirstStartTakesTheFirstSkinsAndSound) {
  EXPECT_EQ(settings()->CardFaceItems().size(), 3u);
  EXPECT_EQ(settings()->CardBackItems().size(), 4u);
  EXPECT_EQ(settings()->BackgroundItems().size(), 4u);
  EXPECT_EQ(Borders(settings()->CardFaceItems()), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(Borders(settings()->CardBackItems()), (std::vector<bool>{true, false, false, false}));
  EXPECT_EQ(Borders(settings()->BackgroundItems()), (std::vector<bool>{true, false, false, false}));
  EXPECT_TRUE(SoundManager::Instance()->SoundOn);
  EXPECT_TRUE(settings()->SoundIconOn->gameObject->activeSelf());
  EXPECT_FALSE(settings()->SoundIconOff->gameObject->activeSelf());
  EXPECT_EQ(gm()->CardBackSprite, "back/0");
  EXPECT_EQ(refs.background->sprite, "bg/0");
  // Index 0 of a suit is the ace, so 12 is the king, the last of the thirteen.
  EXPECT_EQ(gm()->CardSkin.SpadeSprite[12], "face/0/Spade/K");
}

// The order of the tiles has to match the skin numbers, because the index of a tile is what gets
// stored and looked up again. A face tile pictures the ace of hearts of its own skin.
TEST_F(SettingsTest, TilesAreClonesInTheirRowsWithTheSkinsAsIcons) {
  const auto& faces = settings()->CardFaceItems();
  for (size_t i = 0; i < faces.size(); ++i) {
    EXPECT_EQ(faces[i]->gameObject->transform.parent(), settings()->ItemCardFaceParent);
    EXPECT_EQ(faces[i]->Icon->sprite, "face/" + std::to_string(i) + "/Heart/A");
    EXPECT_EQ(faces[i]->ItemIndex(), static_cast<int>(i));
  }
  EXPECT_EQ(settings()->CardBackItems()[2]->Icon->sprite, "back/2");
  EXPECT_EQ(settings()->CardBackItems()[2]->gameObject->transform.parent(), settings()->ItemCardBackParent);
  // A background tile has a separate small icon, unlike the card back tile, which shows the skin
  // sprite itself.
  EXPECT_EQ(settings()->BackgroundItems()[1]->Icon->sprite, "icon/bg/1");
}

TEST_F(SettingsTest, StoredChoiceIsAppliedAtStart) {
  // Three different numbers, so that two members mixed up on the way would be noticed.
  StoreSetting(2, 3, 1, false);
  BuildMenuScene();
  EXPECT_EQ(settings()->CurrentCardFaceIndex(), 2);
  EXPECT_EQ(gm()->CardSkin.HeartSprite[0], "face/2/Heart/A");
  EXPECT_EQ(gm()->CardBackSprite, "back/3");
  EXPECT_EQ(refs.background->sprite, "bg/1");
  EXPECT_EQ(menu()->Background->sprite, "bg/1");
  EXPECT_FALSE(SoundManager::Instance()->SoundOn);
  EXPECT_FALSE(settings()->SoundIconOn->gameObject->activeSelf());
  EXPECT_TRUE(settings()->SoundIconOff->gameObject->activeSelf());
}

// There are three faces but four backs and four backgrounds, so 3 is already one too far for the
// face list. All three members are bad here, and each must log its own line.
TEST_F(SettingsTest, StoredSkinIndexOutsideTheListsFallsBackToTileZero) {
  StoreSetting(3, -1, 9, true);
  Debug::ClearRecent();
  BuildMenuScene();
  EXPECT_EQ(settings()->CurrentCardFaceIndex(), 0);
  EXPECT_EQ(settings()->CurrentCardBackIndex(), 0);
  EXPECT_EQ(settings()->CurrentBackgroundIndex(), 0);
  EXPECT_EQ(gm()->CardBackSprite, "back/0");
  EXPECT_EQ(refs.background->sprite, "bg/0");
  EXPECT_EQ(LinesContaining("is outside the list"), 3);
}

// The three choices are sent as text and come before the show event, whichever way the screen is
// opened. Closing sends the hide event alone.
TEST_F(SettingsTest, OpeningSendsTheThreeChoicesThenTheShowEvent) {
  StoreSetting(1, 2, 3, true);
  BuildMenuScene();
  struct Case {
    SettingType type;
    std::string show;
  };
  for (const Case& c :
       {Case{SettingType::Setting, "showSetting"}, Case{SettingType::SettingInGame, "showSettingInGame"}}) {
    SCOPED_TRACE(c.show);
    Events().clear();
    settings()->Active(c.type);
    EXPECT_EQ(Events(), (std::vector<AnalyticsEvent>{Ev(T::SETTING_SCENE, "active_using_card_face", "1"),
                                                     Ev(T::SETTING_SCENE, "active_using_card_back", "2"),
                                                     Ev(T::SETTING_SCENE, "active_using_bg", "3"),
                                                     Ev(T::SETTING_SCENE, "active", c.show)}));
    Events().clear();
    settings()->DeActive();
    EXPECT_EQ(Events(), (std::vector<AnalyticsEvent>{Ev(T::SETTING_SCENE, "active", "hide")}));
  }
}

TEST_F(SettingsTest, ButtonsShownByHowTheScreenWasOpened) {
  struct Case {
    SettingType type;
    bool home, restart, policy;
  };
  // The first case comes back as the third, to show that the in-game buttons go away again and the
  // policy button returns on the same screen object.
  const std::vector<Case> cases = {{SettingType::Setting, false, false, true},
                                   {SettingType::SettingInGame, true, true, false},
                                   {SettingType::Setting, false, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(ToString(c.type));
    settings()->Active(c.type);
    // The button row is laid out during a frame; before that the rectangles read below would be
    // out of date.
    StepFrames(1);
    EXPECT_EQ(settings()->BtnHome->gameObject->activeSelf(), c.home);
    EXPECT_EQ(settings()->BtnRestart->gameObject->activeSelf(), c.restart);
    EXPECT_EQ(settings()->BtnPolicy->gameObject->activeSelf(), c.policy);
    for (Button* b : {settings()->BtnRate, settings()->BtnHelp, settings()->BtnSound})
      EXPECT_TRUE(b->gameObject->activeSelf());
    // The shown buttons sit side by side without overlapping.
    std::vector<Rect> rects;
    // Listed from left to right as they stand in the row, since the check below compares
    // neighbours. From the menu four of them are shown, in the game five.
    for (Button* b : {settings()->BtnHome, settings()->BtnRestart, settings()->BtnSound, settings()->BtnRate,
                      settings()->BtnHelp, settings()->BtnPolicy})
      if (b->gameObject->activeSelf()) rects.push_back(b->gameObject->GetComponent<RectTransform>()->WorldRect());
    // The right edge of a button may touch the left edge of the next but not pass it. Writing i +
    // 1 < size() keeps an empty list from wrapping around, as size() - 1 would.
    for (size_t i = 0; i + 1 < rects.size(); ++i) EXPECT_LE(rects[i].x + rects[i].w, rects[i + 1].x);
    settings()->DeActive();
  }
}

// The screen is never closed here, so the new background has to spread at the tap itself, to
// popups that aren't open as well.
TEST_F(SettingsTest, BackgroundTwoReachesEveryScreenButTheHelpPage) {
  menu()->OnSettingButtonPress();
  StepFrames(1);  // the rows lay out their tiles
  TapButton(FindButton(settings()->BackgroundItems()[2], "SettingItem"));
  const std::string bg = "bg/2";
  EXPECT_EQ(settings()->CurrentBackgroundIndex(), 2);
  EXPECT_EQ(Borders(settings()->BackgroundItems()), (std::vector<bool>{false, false, true, false}));
  EXPECT_EQ(refs.background->sprite, bg);
  EXPECT_EQ(settings()->Background->sprite, bg);
  EXPECT_EQ(menu()->Background->sprite, bg);
  EXPECT_EQ(statistics()->Background->sprite, bg);
  EXPECT_EQ(askContinue()->Background->sprite, bg);
  EXPECT_EQ(quitPopup()->Background->sprite, bg);
  EXPECT_EQ(matchSetting()->Background->sprite, bg);
  EXPECT_EQ(rating()->Background->sprite, bg);
  EXPECT_EQ(hud()->PopupRoundScore->Background->sprite, bg);
  EXPECT_EQ(manager()->PopupCardDetailHud->Background->sprite, bg);
  // A std::function and not auto, because the lambda calls itself for the children. It walks the
  // whole tree of the help page and looks at every object that has an Image.
  std::function<void(Transform*)> noFelt = [&](Transform* t) {
    if (auto* img = t->gameObject->GetComponent<Image>()) {
      EXPECT_NE(img->sprite, bg) << t->gameObject->name;
    }
    for (Transform* c : t->children()) noFelt(c);
  };
  noFelt(&help()->gameObject->transform);
  EXPECT_EQ(Events().back(), Ev(T::SETTING_SCENE, "active_using_bg", "2"));
}

TEST_F(SettingsTest, FaceAndBackTilesRedrawTheTable) {
  GoToTable();
  hud()->OnPressButtonSetting();
  // The tiles need a frame to be laid out before a tap can hit them.
  StepFrames(1);
  TapButton(FindButton(settings()->CardFaceItems()[1], "SettingItem"));
  TapButton(FindButton(settings()->CardBackItems()[3], "SettingItem"));
  EXPECT_EQ(gm()->CardSkin.HeartSprite[0], "face/1/Heart/A");
  EXPECT_EQ(gm()->CardBackSprite, "back/3");
  // The stock pile draws its back with a renderer of its own, which must change while the settings
  // are still open.
  EXPECT_EQ(refs.stock->CardBackSpriteRenderer->sprite, "back/3");
  settings()->OnPressButtonClose();
  std::optional<SettingData> stored = DataManager::Instance()->LoadSettingData();
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->CardFaceIndex, 1);
  EXPECT_EQ(stored->CardBackIndex, 3);
}

TEST_F(SettingsTest, TheMenusAndTheAdvertsPicturedCardsWearTheChosenFace) {
  auto sprites = [&] {
    std::vector<std::string> out;
    for (const char* name : {"MenuCard0", "MenuCard3", "AdvertCard7", "AdvertCard9"}) {
      // An object that isn't found yields the text "missing ..." in place of a sprite, so the
      // comparison fails with its name and the test doesn't crash on a null pointer. The scene is
      // looked up on every call, so the lambda also works after the scene is built again.
      GameObject* o = scene->Find(name);
      out.push_back(o ? o->GetComponent<Image>()->sprite : std::string("missing ") + name);
    }
    return out;
  };
  EXPECT_EQ(sprites(),
            (std::vector<std::string>{"face/0/Heart/7", "face/0/Spade/K", "face/0/Heart/7", "face/0/Heart/9"}));
  menu()->OnSettingButtonPress();
  StepFrames(1);
  TapButton(FindButton(settings()->CardFaceItems()[2], "SettingItem"));
  // The pictured cards are read after another frame has passed since the tap.
  StepFrames(1);
  EXPECT_EQ(sprites(),
            (std::vector<std::string>{"face/2/Heart/7", "face/2/Spade/K", "face/2/Heart/7", "face/2/Heart/9"}));
  // A restart with the choice stored starts with it.
  settings()->OnPressButtonClose();
  BuildMenuScene();
  StepFrames(1);
  EXPECT_EQ(sprites(),
            (std::vector<std::string>{"face/2/Heart/7", "face/2/Spade/K", "face/2/Heart/7", "face/2/Heart/9"}));
}

// The flag lives in two places, the settings screen and the HUD that draws the count, and both
// must follow the switch. It is then tracked through closing, a new start and the table.
TEST_F(SettingsTest, TheComputersDeadwoodSwitchIsStoredAndShownByDefault) {
  EXPECT_FALSE(settings()->HideComputerDeadwood());
  EXPECT_FALSE(hud()->HideComputerDeadwood);
  menu()->OnSettingButtonPress();
  StepFrames(1);
  EXPECT_EQ(settings()->TxtComputerDeadwood->text, "COMPUTER DEADWOOD: SHOWN");
  TapButton(settings()->BtnComputerDeadwood);
  // The label names the present state and not what a press would do, so it changes with the tap.
  EXPECT_EQ(settings()->TxtComputerDeadwood->text, "COMPUTER DEADWOOD: HIDDEN");
  EXPECT_TRUE(hud()->HideComputerDeadwood);
  settings()->OnPressButtonClose();
  std::optional<SettingData> stored = DataManager::Instance()->LoadSettingData();
  ASSERT_TRUE(stored.has_value());
  EXPECT_TRUE(stored->HideComputerDeadwood);

  // The next start reads it back, and the table hides the count while a round is played.
  BuildMenuScene();
  EXPECT_TRUE(settings()->HideComputerDeadwood());
  // Each time the scene is built again a saved game may be waiting; GoToTable answers that
  // question with New game.
  GoToTable();
  EXPECT_EQ(hud()->TxtDeadwoodPlayer_2->text, "DEADWOOD: ?");

  // An older settings record, without the member, shows it.
  StoreSetting(0, 0, 0, true);
  BuildMenuScene();
  EXPECT_FALSE(settings()->HideComputerDeadwood());
  GoToTable();
  // Worked out from the hand actually dealt, so the test doesn't depend on which cards come.
  EXPECT_EQ(hud()->TxtDeadwoodPlayer_2->text, "DEADWOOD: " + std::to_string(p2()->DeadwoodPoint()));
}

// Three of the four combinations are tried, because a start without a record always means sound
// on. The switch acts at once, but ending the game with the screen open drops it, so the next
// start is back at the old value.
TEST_F(SettingsTest, SoundSwitchIsStoredOnlyWhenTheScreenCloses) {
  struct Case {
    bool stored;  // no record at all when false is not stored
    bool hasRecord;
  };
  for (const Case& c : {Case{true, false}, Case{false, true}, Case{true, true}}) {
    SCOPED_TRACE(std::to_string(c.stored) + std::to_string(c.hasRecord));
    Preferences::SetStore(PrefStore::InMemory());
    if (c.hasRecord) StoreSetting(0, 0, 0, c.stored);
    BuildMenuScene();
    ASSERT_EQ(SoundManager::Instance()->SoundOn, c.stored);
    menu()->OnSettingButtonPress();
    // Opening the screen logs events too, as the opening test shows, so both lists are emptied
    // after it.
    Platform::Current().played.clear();
    Events().clear();
    settings()->OnButtonSoundPress();
    EXPECT_EQ(SoundManager::Instance()->SoundOn, !c.stored);
    EXPECT_EQ(settings()->SoundIconOn->gameObject->activeSelf(), !c.stored);
    // The click goes through the switch it has just changed: turning the sound on lets it be
    // heard, turning it off swallows it.
    EXPECT_EQ(ClickCount(), c.stored ? 0 : 1);  // heard only when just switched on
    EXPECT_EQ(Events().back(), Ev(T::SETTING_SCENE, "click_button", c.stored ? "sound_False" : "sound_True"));
    // The game ends with the screen open: the next start has the old switch.
    scene->ApplicationQuit();
    BuildMenuScene();
    EXPECT_EQ(SoundManager::Instance()->SoundOn, c.stored);
  }
}

TEST_F(SettingsTest, ClosingFromTheMenuGivesItTheBackKey) {
  menu()->OnSettingButtonPress();
  EXPECT_FALSE(menu()->IsActive);
  TapButton(FindButton(settings(), "BtnClose"));
  EXPECT_FALSE(Shown(settings()));
  EXPECT_TRUE(menu()->IsActive);
  // A record is written on close even though nothing was changed on the screen.
  EXPECT_TRUE(DataManager::Instance()->LoadSettingData().has_value());
}

TEST_F(SettingsTest, RateStoresNothingAndPolicyIsSilent) {
  menu()->OnSettingButtonPress();
  StepFrames(1);
  Platform::Current().played.clear();
  Platform::Current().opened.clear();
  Events().clear();
  TapButton(settings()->BtnRate);
  EXPECT_EQ(ClickCount(), 1);
  ASSERT_EQ(Platform::Current().opened.size(), 1u);
  EXPECT_EQ(Platform::Current().opened[0], manager()->AndroidLinkAppOrID);
  // A missing key also reads as 0, so this holds whether nothing was written or a 0 was.
  EXPECT_EQ(Preferences::GetInt("RateMe"), 0);
  EXPECT_FALSE(manager()->HadRateMe);
  EXPECT_EQ(Events().back(), Ev(T::SETTING_SCENE, "click_button", "rate"));

  // Sounds are cleared but the opened links are not, which is why the policy link is expected as
  // the second entry, at index 1.
  Platform::Current().played.clear();
  TapButton(settings()->BtnPolicy);
  EXPECT_EQ(ClickCount(), 0);
  ASSERT_EQ(Platform::Current().opened.size(), 2u);
  EXPECT_EQ(Platform::Current().opened[1], manager()->PrivacePolicyLink);
  EXPECT_EQ(Events().back(), Ev(T::SETTING_SCENE, "click_button", "policy"));
}

// ---------- in game ----------

class InGameSettingsTest : public SettingsTest {
 protected:
  // The computer's first turn, with the settings screen opened before its first step.
  void ComputerTurnUnderTheSettings() {
    // Starts the round directly and not through GoToTable, so that the computer can be named as
    // the first to play. Opening the settings right after Playing is reached pauses the game
    // before the computer has moved.
    menu()->Deactive(nullptr);
    StepPastFades();
    gm()->ResetAndStartGame(PlayTurn::Player2);
    ASSERT_TRUE(StepUntil([&] { return gm()->CurrentState() == GameState::Playing; }, 10));
    hud()->OnPressButtonSetting();
    ASSERT_TRUE(gm()->IsPauseGame());
    StepFrames(1);  // the button row lays out
  }
};

TEST_F(InGameSettingsTest, ClosingLetsTheComputerGoOn) {
  ComputerTurnUnderTheSettings();
  // Time runs on while the game is paused, yet the turn and the ten cards must stay as they are.
  Step(3);
  EXPECT_EQ(gm()->CurrentTurn(), PlayTurn::Player2);
  EXPECT_EQ(p2()->Cards.size(), 10u);
  EXPECT_FALSE(menu()->IsActive);
  TapButton(FindButton(settings(), "BtnClose"));
  EXPECT_FALSE(gm()->IsPauseGame());
  EXPECT_FALSE(menu()->IsActive);  // the table keeps the screen
  EXPECT_TRUE(StepUntil([&] { return gm()->CurrentTurn() == PlayTurn::Player1; }, 5));
  // Ten again after the turn: whatever the computer took in, it has also put down.
  EXPECT_EQ(p2()->Cards.size(), 10u);
}

TEST_F(InGameSettingsTest, HomeGoesBackToTheMenuAndEndsTheRound) {
  ComputerTurnUnderTheSettings();
  Events().clear();
  TapButton(settings()->BtnHome);
  // The round is quit at the tap itself; the menu and the empty hands are checked after the black
  // has come.
  EXPECT_EQ(gm()->CurrentState(), GameState::Quit);
  EXPECT_EQ(Events().back(), Ev(T::SETTING_SCENE, "click_button", "Home"));
  Step(0.55);
  EXPECT_TRUE(Shown(menu()));
  EXPECT_TRUE(menu()->IsActive);
  EXPECT_FALSE(Shown(settings()));
  EXPECT_FALSE(gm()->IsPauseGame());
  EXPECT_TRUE(p1()->Cards.empty());
  EXPECT_TRUE(p2()->Cards.empty());
}

TEST_F(InGameSettingsTest, RestartDealsTheRoundAgainAndKeepsTheHistory) {
  ComputerTurnUnderTheSettings();
  RoundWin earlier;
  earlier.PlayerWin = PlayTurn::Player2;
  // A win put in now doesn't change the running round, which stays at RoundId 0. It counts at the
  // next deal, which then gets 1.
  gm()->RoundWins.push_back(earlier);
  const std::vector<int> hand = HandIds(p1());
  Events().clear();
  // Restart asks first; NO and the back key leave the round and the paused settings as they were.
  for (int answer = 0; answer < 2; ++answer) {
    SCOPED_TRACE(answer == 0 ? "NO" : "back key");
    TapButton(settings()->BtnRestart);
    ASSERT_TRUE(Shown(confirm()));
    EXPECT_EQ(confirm()->TxtQuestion->text, "Abandon this round and deal again?");
    if (answer == 0)
      TapButton(FindButton(confirm(), "BtnNo"));
    else
      PressKey(KeyCode::Escape);
    EXPECT_FALSE(Shown(confirm()));
    EXPECT_TRUE(Shown(settings()));
    EXPECT_TRUE(gm()->IsPauseGame());
    // Asking and refusing log nothing; the restart event is sent after YES.
    EXPECT_TRUE(Events().empty());
    // Some time passes to show that the game is still paused and that no new deal was started
    // behind the question.
    Step(1);
    EXPECT_EQ(HandIds(p1()), hand);
    EXPECT_EQ(gm()->RoundId(), 0);
  }
  // The settings answer the back key again once the question is gone.
  EXPECT_TRUE(settings()->IsActive);

  TapButton(settings()->BtnRestart);
  TapButton(FindButton(confirm(), "BtnYes"));
  EXPECT_FALSE(Shown(confirm()));
  EXPECT_FALSE(Shown(settings()));
  EXPECT_FALSE(gm()->IsPauseGame());
  EXPECT_EQ(Events().back(), Ev(T::SETTING_SCENE, "click_button", "restart"));
  ASSERT_TRUE(StepUntil([&] { return gm()->CurrentState() == GameState::Playing; }, 10));
  EXPECT_EQ(gm()->RoundWins.size(), 1u);
  EXPECT_EQ(gm()->RoundId(), 1);
  EXPECT_EQ(p1()->Cards.size(), 10u);
  // The cards of the abandoned round must all have gone back before the new deal, with none lost
  // and none doubled.
  EXPECT_TRUE(AllCardsOnce());
}

// ---------- sound ----------

TEST_F(SettingsTest, SoundOffPlaysNothingAndStopAlwaysStops) {
  SoundManager* sound = SoundManager::Instance();
  Platform& platform = Platform::Current();
  struct Case {
    bool on;
    std::vector<std::string> played, stopped;
  };
  // With the sound on, Flip shows up in both lists, because playing stops the effect first. With
  // it off, playing does neither, so Deal is the one entry left, from the direct stop that ignores
  // the switch.
  for (const Case& c : {Case{true, {"Flip"}, {"Flip", "Deal"}}, Case{false, {}, {"Deal"}}}) {
    SCOPED_TRACE(c.on);
    sound->SoundOn = c.on;
    platform.played.clear();
    platform.stopped.clear();
    sound->PlaySoundEffect(SoundItem::Flip);  // a restart: stop, then play from the beginning
    // Neither 9 here nor -1 below is a known effect, and neither may leave an entry in the lists.
    sound->PlaySoundEffect(static_cast<SoundItem>(9));
    sound->StopSoundEffect(SoundItem::Deal);
    sound->StopSoundEffect(static_cast<SoundItem>(-1));
    EXPECT_EQ(platform.played, c.played);
    EXPECT_EQ(platform.stopped, c.stopped);
  }
}
