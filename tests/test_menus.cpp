/*
 * Drives the menu screens as a user would, with taps, key presses and stepped time, then checks
 * what is visible, which screen answers the back key, and what was stored, logged, played or
 * opened. Shown and IsActive are checked separately because a screen can stay visible under a
 * popup while it is deaf to the back key. The platform, preferences, event list and log are shared
 * state that keeps growing, so tests clear the relevant record just before the action they
 * measure. Fades and deals take time, so scene steps must come before the checks that depend on
 * them.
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
#include "menus/MenuCommon.h"
#include "round/GameManger.h"
#include "screens/GameplayHUD.h"
#include "storage/DataManager.h"
#include "table/StockController.h"

namespace {
AnalyticsEvent Ev(const std::string& name, const std::string& param, const std::string& value) {
  return {name, param, value};
}

// Counts lines, not occurrences, among the lines the log still keeps. Callers clear the log first
// so that an exact count means something.
int LinesContaining(const std::string& part) {
  int n = 0;
  for (const std::string& l : Debug::RecentLines())
    if (l.find(part) != std::string::npos) ++n;
  return n;
}
}  // namespace

// The helpers bring the scene to a starting state through the same handlers the buttons use. A
// failed ASSERT inside one returns from the helper only; the test body carries on, so the first
// failure reported is the one to read.
class MenuTest : public MenuFixture {
 protected:
  // A round stored the way play leaves one: dealt under the menu, then left.
  void StoreARound() {
    gm()->ResetAndStartGame(PlayTurn::Prepare);
    // Dealing takes time, so the state is polled up to a limit instead of stepping a fixed time.
    ASSERT_TRUE(StepUntil([&] { return gm()->CurrentState() == GameState::Playing; }, 10));
    // Quitting ends play but must leave the saved round in place, which the next line confirms.
    gm()->SetCurrentState(GameState::Quit);
    ASSERT_TRUE(DataManager::Instance()->HadSaveGame());
  }
  // Play, Start, the fades and the deal: the user's first turn at the table.
  void GoToTable() {
    menu()->OnPlayButtonPress();
    // The continue popup comes up only when a round is stored, so the helper works with or without
    // one.
    if (askContinue()->IsActive) askContinue()->OnPressNewGame();
    matchSetting()->OnPressStartMatchButton();
    // Both conditions are needed: the deal can finish while the overlay is still fading, and until
    // it is clear the overlay takes the touches.
    ASSERT_TRUE(StepUntil([&] { return gm()->CurrentState() == GameState::Playing && black()->color.a == 0; }, 10));
  }
  void OpenRatingPrompt() {
    // The period has to be set before the reset, which loads it into the countdown. Stepping 5.1 s
    // passes the 5 s mark with a little to spare.
    manager()->SecondToShowRatingPopup = 5;
    manager()->ResetCountDownRatingPopup();
    Step(5.1);
    ASSERT_TRUE(rating()->IsActive);
  }
};

// ---------- start and Play ----------

TEST_F(MenuTest, SceneStartsOnTheMenuWithNoRoundDealt) {
  EXPECT_TRUE(Shown(menu()));
  EXPECT_TRUE(menu()->IsActive);
  for (const Behaviour* popup : std::vector<const Behaviour*>{askContinue(), quitPopup(), statistics(), matchSetting(),
                                                              settings(), help(), rating()})
    EXPECT_FALSE(Shown(popup)) << popup->gameObject->name;
  // Idle time on the menu must neither start a deal nor save anything.
  Step(3);
  EXPECT_TRUE(p1()->Cards.empty());
  EXPECT_TRUE(p2()->Cards.empty());
  EXPECT_FALSE(DataManager::Instance()->HadSaveGame());
}

TEST_F(MenuTest, PlayWithNothingStoredOpensTheMatchSettings) {
  // Cleared so that entry 0 below is the event of this tap and the click count covers nothing
  // else.
  Events().clear();
  Platform::Current().played.clear();
  TapButton(FindButton(menu(), "BtnPlay"));
  EXPECT_TRUE(Shown(matchSetting()));
  EXPECT_TRUE(matchSetting()->IsActive);
  EXPECT_FALSE(Shown(askContinue()));
  EXPECT_FALSE(menu()->IsActive);
  EXPECT_TRUE(Shown(menu()));  // stays under the popup
  EXPECT_EQ(ClickCount(), 1);
  // Guards the index below. More events may follow the tap, so only the first is pinned.
  ASSERT_GE(Events().size(), 1u);
  EXPECT_EQ(Events()[0], Ev(T::MAINMENU, T::CLICK_ACTION, "play"));
}

TEST_F(MenuTest, PlayWithAStoredRoundAsksToContinue) {
  StoreARound();
  TapButton(FindButton(menu(), "BtnPlay"));
  EXPECT_TRUE(Shown(askContinue()));
  EXPECT_TRUE(askContinue()->IsActive);
  EXPECT_FALSE(Shown(matchSetting()));
  EXPECT_FALSE(menu()->IsActive);
}

TEST_F(MenuTest, ContinueRebuildsTheRoundBehindTheFade) {
  StoreARound();
  // The test keeps its own copy, so saves made after the round is rebuilt cannot change the
  // expected hand.
  const GameData stored = *DataManager::Instance()->LoadGameData();
  menu()->OnPlayButtonPress();
  TapButton(FindButton(askContinue(), "BtnContinue"));
  // Rebuilt at once, under the menu.
  EXPECT_EQ(HandIds(p1()), std::vector<int>(stored.CardsPlayer1.begin(), stored.CardsPlayer1.end()));
  EXPECT_EQ(p2()->Cards.size(), 10u);
  EXPECT_TRUE(Shown(menu()));
  EXPECT_TRUE(Shown(askContinue()));

  // The steps straddle the two half-second fades: 0.45 s is just before the screens go, 0.55 s
  // just after, 0.95 s not yet clear and 1.05 s clear. Changing the fade length means changing
  // these steps together.
  Step(0.45);
  EXPECT_TRUE(Shown(menu()));
  EXPECT_GT(black()->color.a, 0.5f);
  Step(0.1);  // 0.5 s: black, and both gone
  EXPECT_FALSE(Shown(menu()));
  EXPECT_FALSE(Shown(askContinue()));
  EXPECT_FALSE(askContinue()->IsActive);
  EXPECT_FALSE(menu()->IsActive);
  EXPECT_GT(black()->color.a, 0.5f);
  Step(0.4);
  EXPECT_GT(black()->color.a, 0.0f);
  Step(0.1);  // 1.0 s: the overlay is clear and takes no touch
  EXPECT_FLOAT_EQ(black()->color.a, 0.0f);
  EXPECT_FALSE(black()->raycastTarget);
  EXPECT_EQ(gm()->CurrentState(), GameState::Playing);
  EXPECT_EQ(p1()->Cards.size(), 10u);
  EXPECT_TRUE(AllCardsOnce());
}

TEST_F(MenuTest, NewGameFromTheContinuePopupOpensMatchSettingsWithTheMenuCovered) {
  StoreARound();
  menu()->OnPlayButtonPress();
  TapButton(FindButton(askContinue(), "BtnNewGame"));
  EXPECT_FALSE(Shown(askContinue()));
  EXPECT_TRUE(Shown(matchSetting()));
  // One popup replaces the other, so the menu must not get the back key in between.
  EXPECT_FALSE(menu()->IsActive);
}

TEST_F(MenuTest, TheFadeTakesTheTouchesAndTheMenuCoversTheTable) {
  StoreARound();
  menu()->OnPlayButtonPress();
  askContinue()->OnPressContinue();
  // Far enough to be inside the fade, well short of the half second at which the popup goes.
  Step(0.1);
  // A second press during the fade reaches nothing.
  TapButton(FindButton(askContinue(), "BtnNewGame"));
  EXPECT_FALSE(Shown(matchSetting()));
  StepPastFades();

  // With the menu back over a dealt round, a tap on the upcard reaches the menu, not the pile.
  menu()->Active(nullptr);
  StepPastFades();
  gm()->ResetAndStartGame(PlayTurn::Player1);
  ASSERT_TRUE(StepUntil([&] { return gm()->CurrentState() == GameState::Playing; }, 10));
  Step(0.5);
  ASSERT_TRUE(Shown(menu()));
  Tap(refs.discard->gameObject);
  Step(1);
  // Had the pile received the tap, the hand would hold an eleventh card and the player would be
  // past drawing.
  EXPECT_EQ(p1()->Cards.size(), 10u);
  EXPECT_EQ(p1()->State(), PlayerState::Drawing);
}

TEST_F(MenuTest, MenuComingBackEndsTheRoundOnTheTable) {
  GoToTable();
  ASSERT_FALSE(Shown(menu()));
  ASSERT_EQ(p1()->Cards.size(), 10u);
  hud()->OnPressButtonBack();
  // Just past the half-second point where the screens change behind the black overlay.
  Step(0.55);
  EXPECT_TRUE(Shown(menu()));
  EXPECT_TRUE(menu()->IsActive);
  EXPECT_EQ(gm()->CurrentState(), GameState::Quit);
  // The table is cleared while the save is kept, so Play can offer to continue this round.
  EXPECT_TRUE(p1()->Cards.empty());
  EXPECT_TRUE(DataManager::Instance()->HadSaveGame());  // the round stays stored
  Step(0.5);
  EXPECT_FLOAT_EQ(black()->color.a, 0.0f);
}

TEST_F(MenuTest, SettingsAndStatisticsOpenThroughTheAdvertGate) {
  Events().clear();
  TapButton(FindButton(menu(), "BtnStatistics"));
  EXPECT_TRUE(Shown(statistics()));
  EXPECT_FALSE(menu()->IsActive);
  ASSERT_FALSE(Events().empty());
  EXPECT_EQ(Events()[0], Ev(T::MAINMENU, T::CLICK_ACTION, "statistics"));
  // Closing gives the back key to the menu again, and the second half starts from there.
  statistics()->OnPressCloseButton();
  EXPECT_TRUE(menu()->IsActive);

  Events().clear();
  TapButton(FindButton(menu(), "BtnSetting"));
  EXPECT_TRUE(Shown(settings()));
  EXPECT_EQ(settings()->CurrentType(), SettingType::Setting);
  ASSERT_FALSE(Events().empty());
  EXPECT_EQ(Events()[0], Ev(T::MAINMENU, T::CLICK_ACTION, "settings"));
}

// ---------- the back key over every screen ----------

TEST_F(MenuTest, BackKeyOverEveryScreen) {
  // open brings the screen up, one Escape follows, then check runs. The lambdas use the scene
  // current at the time of the call, so the scene can be rebuilt between rows.
  struct Case {
    const char* screen;
    std::function<void()> open;
    std::function<void()> check;
  };
  const std::vector<Case> cases = {
      {"menu", [] {},
       [&] {
         EXPECT_TRUE(Shown(quitPopup()));
         EXPECT_FALSE(menu()->IsActive);
         EXPECT_EQ(ClickCount(), 1);
       }},
      {"quit popup: deaf",
       [&] {
         // This press opens the popup from the menu. The loop's Escape is then the second one, and
         // it must change nothing and make no click.
         PressKey(KeyCode::Escape);
         Platform::Current().played.clear();
       },
       [&] {
         EXPECT_TRUE(Shown(quitPopup()));
         EXPECT_FALSE(menu()->IsActive);
         EXPECT_EQ(ClickCount(), 0);
       }},
      {"continue popup",
       [&] {
         StoreARound();
         menu()->OnPlayButtonPress();
       },
       [&] {
         EXPECT_FALSE(Shown(askContinue()));
         EXPECT_TRUE(menu()->IsActive);
         EXPECT_FALSE(Shown(quitPopup()));  // one press closes one screen
       }},
      {"statistics", [&] { menu()->OnStatisticsButtonPress(); },
       [&] {
         EXPECT_FALSE(Shown(statistics()));
         EXPECT_TRUE(menu()->IsActive);
         EXPECT_FALSE(Shown(quitPopup()));
       }},
      {"match settings", [&] { menu()->OnPlayButtonPress(); },
       [&] {
         EXPECT_FALSE(Shown(matchSetting()));
         EXPECT_TRUE(menu()->IsActive);
         EXPECT_FALSE(Shown(quitPopup()));
         // Leaving by the back key still stores the match settings.
         EXPECT_TRUE(DataManager::Instance()->LoadMatchSettingData().has_value());
       }},
      {"settings", [&] { menu()->OnSettingButtonPress(); },
       [&] {
         EXPECT_FALSE(Shown(settings()));
         EXPECT_TRUE(menu()->IsActive);
         EXPECT_FALSE(Shown(quitPopup()));
       }},
      {"help",
       [&] {
         menu()->OnSettingButtonPress();
         settings()->OnButtonHelpPress();
         ASSERT_FALSE(settings()->IsActive);
       },
       [&] {
         EXPECT_FALSE(Shown(help()));
         EXPECT_TRUE(Shown(settings()));  // the settings screen stays up
         EXPECT_TRUE(settings()->IsActive);
       }},
      {"rating prompt", [&] { OpenRatingPrompt(); },
       [&] {
         EXPECT_FALSE(Shown(rating()));
         EXPECT_TRUE(menu()->IsActive);
         EXPECT_FALSE(Shown(quitPopup()));
         // The back key acts like "not now": the countdown is full again and the prompt may return
         // later.
         EXPECT_FLOAT_EQ(manager()->CurrentTimeToShowRatingPopup(), manager()->SecondToShowRatingPopup);
         EXPECT_FALSE(manager()->HadShowRateMe());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    // Each row needs an empty store and a new scene. Otherwise the round saved by the continue row
    // would make Play ask to continue in the match settings row.
    Preferences::SetStore(PrefStore::InMemory());
    BuildMenuScene();
    c.open();
    // Sounds made while opening the screen are dropped, so the click count belongs to the Escape
    // alone.
    Platform::Current().played.clear();
    PressKey(KeyCode::Escape);
    c.check();
  }
}

TEST_F(MenuTest, QuitPopupNoGivesTheBackKeyBackAndYesQuits) {
  PressKey(KeyCode::Escape);
  ASSERT_TRUE(Shown(quitPopup()));
  TapButton(FindButton(quitPopup(), "BtnNo"));
  EXPECT_FALSE(Shown(quitPopup()));
  EXPECT_TRUE(menu()->IsActive);
  // A second Escape shows that the menu really answers again, beyond what its flag says.
  PressKey(KeyCode::Escape);
  ASSERT_TRUE(Shown(quitPopup()));
  // Neither opening the popup nor answering No may ask to quit; only the Yes below does.
  EXPECT_FALSE(Platform::Current().quitRequested);
  TapButton(FindButton(quitPopup(), "BtnYes"));
  EXPECT_TRUE(Platform::Current().quitRequested);
}

TEST_F(MenuTest, ClosingTheContinuePopupGivesTheBackKeyBack) {
  StoreARound();
  Platform::Current().played.clear();
  menu()->OnPlayButtonPress();
  TapButton(FindButton(askContinue(), "BtnClose"));
  EXPECT_FALSE(Shown(askContinue()));
  EXPECT_TRUE(menu()->IsActive);
  // One click for Play and one for Close. Play was called directly here, so the sound comes from
  // the handler and not from the tap.
  EXPECT_EQ(ClickCount(), 2);
}

// ---------- rating prompt ----------

TEST_F(MenuTest, RateMeOpensTheStoreByTheLinkRule) {
  struct Case {
    std::string configured, opened;
  };
  // Full web links are opened as they stand; a bare identifier is put behind the market address.
  const std::vector<Case> cases = {
      {"https://example.org/store/gin", "https://example.org/store/gin"},
      {"http://example.org/gin", "http://example.org/gin"},
      {"org.example.gin_rummy", "market://details?id=org.example.gin_rummy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.configured);
    // Replaced once per row, not before the rebuild further down: the stored choice has to survive
    // that simulated restart.
    Preferences::SetStore(PrefStore::InMemory());
    Platform::Current().opened.clear();
    BuildMenuScene();
    manager()->AndroidLinkAppOrID = c.configured;
    OpenRatingPrompt();
    Platform::Current().played.clear();
    Events().clear();
    TapButton(FindButton(rating(), "BtnRateMe"));
    ASSERT_EQ(Platform::Current().opened.size(), 1u);
    EXPECT_EQ(Platform::Current().opened[0], c.opened);
    EXPECT_EQ(Preferences::GetInt("RateMe"), 1);
    EXPECT_TRUE(manager()->HadRateMe);
    // Rate Me is silent, unlike the menu's buttons.
    EXPECT_EQ(ClickCount(), 0);
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_EQ(Events()[0], Ev(T::SETTING_SCENE, "click_button", "rate"));
    // The prompt goes as a pause would take it, and the menu answers the back key.
    EXPECT_FALSE(Shown(rating()));
    EXPECT_TRUE(menu()->IsActive);
    // The period is still 5 s here, so 1300 s would leave room for many more prompts if the choice
    // were not respected.
    scene->StepSeconds(1300, 0.25);
    EXPECT_FALSE(Shown(rating()));
    // Never again, after a restart either.
    BuildMenuScene();
    // The new scene has its own period, so it is shortened again; 30 s is then six periods without
    // a prompt.
    manager()->SecondToShowRatingPopup = 5;
    manager()->ResetCountDownRatingPopup();
    scene->StepSeconds(30, 0.25);
    EXPECT_FALSE(Shown(rating()));
  }
}

TEST_F(MenuTest, RateMeWithALinkTheOpenerRefusesStillStoresTheChoice) {
  manager()->AndroidLinkAppOrID = "org.example gin";  // a space: not a store identifier
  OpenRatingPrompt();
  // Cleared so the refusal must be logged exactly once by this press.
  Debug::ClearRecent();
  rating()->OnPressRateMe();
  EXPECT_TRUE(Platform::Current().opened.empty());
  EXPECT_EQ(LinesContaining("refused to open the link"), 1);
  // The choice is stored whether or not a link opens, so a bad link does not bring the prompt
  // back.
  EXPECT_EQ(Preferences::GetInt("RateMe"), 1);
  EXPECT_TRUE(manager()->HadRateMe);
  EXPECT_TRUE(menu()->IsActive);
}

TEST_F(MenuTest, NotNowAndCloseRestartTheTimerSilently) {
  // Both buttons are tried on the same scene. The second round can open the prompt only because
  // the first press restarted the timer.
  for (const char* button : {"BtnNotNow", "BtnClose"}) {
    SCOPED_TRACE(button);
    OpenRatingPrompt();
    Platform::Current().played.clear();
    TapButton(FindButton(rating(), button));
    EXPECT_FALSE(Shown(rating()));
    EXPECT_TRUE(menu()->IsActive);
    EXPECT_EQ(ClickCount(), 0);
    EXPECT_FALSE(manager()->HadShowRateMe());
    // Putting the prompt off must not be stored as having rated.
    EXPECT_EQ(Preferences::GetInt("RateMe"), 0);
  }
}

TEST_F(MenuTest, APauseHidesThePromptKeepsTheTimerAndGivesTheMenuTheBackKey) {
  OpenRatingPrompt();
  // Read before the pause, to show that hiding the prompt leaves the countdown where it was.
  const float left = manager()->CurrentTimeToShowRatingPopup();
  scene->SetApplicationPaused(true);
  EXPECT_FALSE(Shown(rating()));
  EXPECT_FALSE(rating()->IsActive);
  EXPECT_TRUE(manager()->HadShowRateMe());  // not restarted
  EXPECT_FLOAT_EQ(manager()->CurrentTimeToShowRatingPopup(), left);
  scene->SetApplicationPaused(false);
  EXPECT_TRUE(menu()->IsActive);
  PressKey(KeyCode::Escape);
  EXPECT_TRUE(Shown(quitPopup()));
}

TEST_F(MenuTest, APauseAtTheTableLeavesTheHiddenMenuDeaf) {
  GoToTable();
  scene->SetApplicationPaused(true);
  scene->SetApplicationPaused(false);
  // Coming back from a pause wakes the menu only when it is the screen in view. At the table it is
  // hidden, and waking it would let Escape open the quit popup over a round.
  EXPECT_FALSE(menu()->IsActive);
  PressKey(KeyCode::Escape);
  EXPECT_FALSE(Shown(quitPopup()));
}

// ---------- links ----------

TEST(LinkCheck, OnlyWebLinksAndStoreAddressesOpen) {
  struct Case {
    std::string url;
    bool ok;
  };
  // A web link needs http or https, in either case, with something after the slashes. A market
  // link must be the details address with a plain identifier: a space, a further parameter or an
  // empty identifier fails it. Other schemes fail, as do web links containing a space or a
  // newline.
  const std::vector<Case> cases = {
      {"https://example.org/privacy", true},
      {"http://example.org/", true},
      {"HTTPS://EXAMPLE.ORG/", true},
      {"market://details?id=org.example.gin_rummy2", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"market://details?id=org.example gin", false},
      {"market://details?id=org.example&x=1", false},
      {"market://details?id=", false},
      {"market://search?q=gin", false},
      {"https://example.org/\n--help", false},
      {"https://example.org/a b", false},
      {"https://", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsOpenableLink(c.url), c.ok) << c.url;

  // A separate instance with its own list of opened links, so the shared platform is not touched.
  Platform recording;
  Debug::ClearRecent();
  // OpenLink applies the check itself: a refused link returns false, is logged and is not recorded
  // as opened.
  EXPECT_FALSE(recording.OpenLink("file:///etc/passwd"));
  EXPECT_TRUE(recording.opened.empty());
  EXPECT_EQ(LinesContaining("refused to open the link"), 1);
  EXPECT_TRUE(recording.OpenLink("https://example.org/"));
  EXPECT_EQ(recording.opened, std::vector<std::string>{"https://example.org/"});
}

TEST(StoreLinkRule, FullLinksUnchangedIdentifiersToTheStoreAddress) {
  EXPECT_EQ(menus::StoreLink("https://example.org/app"), "https://example.org/app");
  // The rule looks for "http" anywhere in the text, not only at the start, and does not validate:
  // it only picks the form of the link.
  EXPECT_EQ(menus::StoreLink("see http://x"), "see http://x");  // contains "http"
  EXPECT_EQ(menus::StoreLink("org.example.gin"), "market://details?id=org.example.gin");
}

// ---------- help ----------

TEST_F(MenuTest, HelpTextSizeFollowsTheScreenShape) {
  struct Case {
    int w, h;
    bool wide;
  };
  // Width over height is 1.6 and 1.33 for the narrow rows and about 1.78 for the wide ones, so the
  // limit lies somewhere between 1.6 and 1.78.
  const std::vector<Case> cases = {{1600, 1000, false}, {1920, 1080, true}, {1280, 720, true}, {1024, 768, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    // The size is chosen once per scene, so each shape needs a new one.
    BuildMenuScene();
    scene->pendingInput.screenWidth = c.w;
    scene->pendingInput.screenHeight = c.h;
    // Pending input takes effect with the next frame, so the new size must be stepped in before
    // help opens.
    StepFrames(1);
    menu()->OnSettingButtonPress();
    settings()->OnButtonHelpPress();
    const int expected = static_cast<int>(c.wide ? help()->FontSize_1 : help()->FontSize_2);
    for (Text* t : {help()->Text_1, help()->Text_2, help()->Text_3, help()->Text_4}) EXPECT_EQ(t->fontSize, expected);
  }
  EXPECT_FLOAT_EQ(help()->FontSize_1, 80.0f);
  EXPECT_FLOAT_EQ(help()->FontSize_2, 70.0f);
}

TEST_F(MenuTest, HelpSizeIsChosenOnceAndClosingGivesTheSettingsTheBackKey) {
  menu()->OnSettingButtonPress();
  Events().clear();
  settings()->OnButtonHelpPress();
  EXPECT_FALSE(settings()->IsActive);
  EXPECT_TRUE(help()->IsActive);
  ASSERT_FALSE(Events().empty());
  EXPECT_EQ(Events().back(), Ev(T::SETTING_SCENE, "click_button", "help"));
  EXPECT_EQ(help()->Text_1->fontSize, 80);
  TapButton(FindButton(help(), "BtnClose"));
  EXPECT_FALSE(Shown(help()));
  EXPECT_TRUE(settings()->IsActive);

  // This 4:3 shape would give 70 in a new scene; the text stays at 80 because the first opening
  // already decided.
  scene->pendingInput.screenWidth = 1024;
  scene->pendingInput.screenHeight = 768;
  StepFrames(1);
  settings()->OnButtonHelpPress();
  EXPECT_EQ(help()->Text_1->fontSize, 80);
}

TEST_F(MenuTest, HelpTextsFitTheirBlocksWithoutOverlap) {
  menu()->OnSettingButtonPress();
  settings()->OnButtonHelpPress();
  StepFrames(1);
  std::vector<Text*> blocks = {help()->Text_1, help()->Text_2, help()->Text_3, help()->Text_4};
  for (size_t i = 0; i + 1 < blocks.size(); ++i) {
    // World y grows upwards, so a block's lower edge is y and its upper edge is y + h.
    Rect a = blocks[i]->rectTransform()->WorldRect(), b = blocks[i + 1]->rectTransform()->WorldRect();
    EXPECT_GE(a.y, b.y + b.h) << i;  // each block ends above the next
    // Each block must be taller than three times its font size, so one squeezed to a line or two
    // fails.
    EXPECT_GT(a.h, 3.0f * static_cast<float>(blocks[i]->fontSize));
  }
}

// ---------- statistics ----------

TEST_F(MenuTest, StatisticsWithNothingStoredShowZerosAndStoreNothing) {
  menu()->OnStatisticsButtonPress();
  EXPECT_EQ(statistics()->TxtRound->text, "ROUNDS: 0");
  EXPECT_EQ(statistics()->TxtKnock->text, "KNOCKS: 0");
  EXPECT_EQ(statistics()->TxtGin->text, "GINS: 0");
  EXPECT_EQ(statistics()->TxtUndercut->text, "UNDERCUTS: 0");
  EXPECT_EQ(statistics()->TxtPlayed->text, "PLAYED: 0");
  EXPECT_EQ(statistics()->TxtWon->text, "WON: 0/0");
  EXPECT_EQ(statistics()->TxtHintsUsed->text, "HINTS USED: 0");
  // Opening the screen only reads: zeros are shown without a record being created.
  EXPECT_FALSE(DataManager::Instance()->LoadStatisticsData().has_value());
}

TEST_F(MenuTest, StatisticsShowTheStoredTotalsAndResetWhileOpen) {
  // The seven values all differ, so a total shown under the wrong label cannot pass.
  StatisticsData s;
  s.Round = 27;
  s.Knock = 6;
  s.Gin = 2;
  s.Undercut = 1;
  s.Played = 5;
  s.Won = 3;
  s.HintsUsed = 4;
  DataManager::Instance()->SaveStatisticsData(s);
  menu()->OnStatisticsButtonPress();
  EXPECT_EQ(statistics()->TxtRound->text, "ROUNDS: 27");
  EXPECT_EQ(statistics()->TxtKnock->text, "KNOCKS: 6");
  EXPECT_EQ(statistics()->TxtGin->text, "GINS: 2");
  EXPECT_EQ(statistics()->TxtUndercut->text, "UNDERCUTS: 1");
  EXPECT_EQ(statistics()->TxtPlayed->text, "PLAYED: 5");
  EXPECT_EQ(statistics()->TxtWon->text, "WON: 3/5");
  EXPECT_EQ(statistics()->TxtHintsUsed->text, "HINTS USED: 4");

  // RESET asks first: NO, or the back key, keeps every total and the popup.
  for (int answer = 0; answer < 2; ++answer) {
    SCOPED_TRACE(answer == 0 ? "NO" : "back key");
    TapButton(FindButton(statistics(), "BtnReset"));
    ASSERT_TRUE(Shown(confirm()));
    EXPECT_EQ(confirm()->TxtQuestion->text, "Reset all statistics?");
    if (answer == 0)
      TapButton(FindButton(confirm(), "BtnNo"));
    else
      PressKey(KeyCode::Escape);
    EXPECT_FALSE(Shown(confirm()));
    EXPECT_TRUE(Shown(statistics()));
    // The Escape that closes the question must not reach the statistics popup as well, which would
    // close both.
    EXPECT_TRUE(statistics()->IsActive);
    EXPECT_EQ(statistics()->TxtRound->text, "ROUNDS: 27");
    // Comparing the optional with a value also fails when nothing is stored.
    EXPECT_EQ(DataManager::Instance()->LoadStatisticsData(), s);
  }

  Platform::Current().played.clear();
  TapButton(FindButton(statistics(), "BtnReset"));
  ASSERT_TRUE(Shown(confirm()));
  PressKey(KeyCode::Return);  // Enter presses YES, the default
  EXPECT_EQ(ClickCount(), 2);  // RESET, then YES
  EXPECT_FALSE(Shown(confirm()));
  EXPECT_TRUE(Shown(statistics()));
  // The texts change while the popup is open, without closing and reopening it.
  EXPECT_EQ(statistics()->TxtRound->text, "ROUNDS: 0");
  EXPECT_EQ(statistics()->TxtWon->text, "WON: 0/0");
  EXPECT_EQ(statistics()->TxtHintsUsed->text, "HINTS USED: 0");
  std::optional<StatisticsData> stored = DataManager::Instance()->LoadStatisticsData();
  // A reset stores a record of zeros instead of removing it, so the value must be present before
  // it is read.
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(*stored, StatisticsData{});

  TapButton(FindButton(statistics(), "BtnClose"));
  EXPECT_FALSE(Shown(statistics()));
  EXPECT_TRUE(menu()->IsActive);
}
