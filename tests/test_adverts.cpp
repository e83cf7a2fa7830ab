// The interstitial advert gate, its loads and retries, and the house advert.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "MenuFixture.h"
#include "ServicesFixture.h"
#include "engine/UI.h"
#include "menus/MainMenuHUD.h"
#include "screens/GameplayHUD.h"
#include "screens/HUDManager.h"
#include "services/HouseAdvert.h"
#include "sim/Demo.h"
#include "table/StockController.h"

namespace {
// The value is stored as text, so the result never equals an event that carries a number.
AnalyticsEvent Ev(const std::string& name, const std::string& param, const std::string& value) {
  return {name, param, value};
}
// A due gate sends kShow whether or not an advert is loaded. kShown follows only when one goes up,
// and despite its "close" value it is expected while the advert is still open.
const AnalyticsEvent kShow = Ev(T::ADS_MANAGER, "click", "show");
const AnalyticsEvent kShown = Ev(T::ADS_MANAGER, "Intertital", "close");
}  // namespace

// Each test starts with start-up finished, an empty event list and the load asked for on the first
// frame still unanswered, so the test decides when and how that load ends.
class AdvertTest : public ServicesFixture {
 protected:
  void SetUp() override {
    ServicesFixture::SetUp();
    AnalyticsReady();
    remote->Finish(FetchStatus::Failed);  // the default interval, 120 s
    Events().clear();
  }
  // Runs the gate; true when the continuation ran before the call returned.
  bool Gate(int* runs = nullptr) {
    auto ran = std::make_shared<bool>(false);  // the continuation may run after this returns
    ads()->showInterstitialA([ran, runs] {
      *ran = true;
      // A held continuation writes through this pointer when it runs later, so the caller's
      // counter must outlive the advert.
      if (runs) ++*runs;
    });
    // False means only "not yet": the continuation may be waiting for the advert to close.
    return *ran;
  }
  // Past the first 20 s with an advert loaded.
  void DueAndLoaded() {
    // Half a second over the limit keeps frame rounding from deciding whether the gate is due. The
    // load is answered after the wait, and FinishLoad returns false if none is pending.
    Step(20.5);
    ASSERT_TRUE(adverts->FinishLoad(true));
  }
};

// The setup holds only "1234567890/42"; the prefix is added on the way to the client. The first
// load does not count as a retry, hence zero attempts.
TEST_F(AdvertTest, CreationInitialisesTheClientAndLoadsOnTheFirstFrame) {
  EXPECT_EQ(adverts->initializedWith, "house");
  EXPECT_EQ(adverts->unitId, "ca-app-pub-1234567890/42");
  EXPECT_EQ(ads()->InterstitialUnitId(), "ca-app-pub-1234567890/42");
  ASSERT_EQ(adverts->loads.size(), 1u);
  EXPECT_EQ(adverts->loads[0].testDevices, std::vector<std::string>{"TEST-DEVICE"});
  EXPECT_EQ(ads()->attemps, 0);
}

TEST_F(AdvertTest, TheCountdownFallsByFrameTimeWithNoLowerBound) {
  // Measuring from the current value leaves out the frames that set-up already ran. The 40 s
  // stepped below exceed the initial 20 s, so the countdown ends near -20 instead of stopping at
  // zero.
  const float start = ads()->countDownTimeOut;
  Step(10);
  EXPECT_NEAR(ads()->countDownTimeOut, start - 10, 1e-3);
  Step(30);
  EXPECT_NEAR(ads()->countDownTimeOut, start - 40, 1e-3);
}

TEST_F(AdvertTest, InTheFirstTwentySecondsTheGateRunsAtOnceAndSendsNothing) {
  // With an advert ready, only the countdown can be what keeps the gate from showing it.
  ASSERT_TRUE(adverts->FinishLoad(true));
  Step(19.5);
  EXPECT_TRUE(Gate());
  EXPECT_TRUE(Events().empty());
  EXPECT_EQ(adverts->shows, 0);
}

// Without a loaded advert the countdown is not restarted, so the second call is due as well and
// sends the event again.
TEST_F(AdvertTest, DueButNotLoadedSendsShowOnEveryCall) {
  Step(20.5);
  EXPECT_TRUE(Gate());
  EXPECT_TRUE(Gate());
  EXPECT_EQ(Events(), (std::vector<AnalyticsEvent>{kShow, kShow}));
  EXPECT_LT(ads()->countDownTimeOut, 0);  // still due
}

TEST_F(AdvertTest, ALoadedAdvertHoldsTheContinuationUntilItCloses) {
  DueAndLoaded();
  int runs = 0;
  EXPECT_FALSE(Gate(&runs));
  EXPECT_EQ(adverts->shows, 1);
  EXPECT_EQ(Events(), (std::vector<AnalyticsEvent>{kShow, kShown}));
  // The interval restarts when the advert goes up, not when it closes.
  EXPECT_FLOAT_EQ(ads()->countDownTimeOut, 120);
  StepFrames(5);
  EXPECT_EQ(runs, 0);

  const size_t loadsBefore = adverts->loads.size();
  ASSERT_TRUE(adverts->Close());
  EXPECT_EQ(runs, 0);                                 // queued for the main thread, not run inside the event
  EXPECT_EQ(adverts->loads.size(), loadsBefore + 1);  // the next advert loads at once
  StepFrames(1);
  EXPECT_EQ(runs, 1);
  ASSERT_TRUE(adverts->Close());  // a repeated close runs nothing again
  StepFrames(2);
  EXPECT_EQ(runs, 1);
}

TEST_F(AdvertTest, AfterAnAdvertGatesRunAtOnceForTheInterval) {
  DueAndLoaded();
  EXPECT_FALSE(Gate());
  adverts->Close();
  StepFrames(1);
  adverts->FinishLoad(true);
  Events().clear();
  // The countdown began at 120 when the advert went up and one frame has passed, so 119 s more
  // leaves just under a second. The further 1.5 s takes it below zero.
  Step(119);
  EXPECT_TRUE(Gate());
  EXPECT_TRUE(Events().empty());
  Step(1.5);
  EXPECT_FALSE(Gate());
  EXPECT_EQ(adverts->shows, 2);
}

// The remote value applies only from the first show onwards: even with 300 the gate is due after
// 20.5 s, and the countdown then restarts at 300. The 45.5 case checks that the fraction is kept.
TEST_F(AdvertTest, TheRemoteIntervalSetsTheNextCountdown) {
  struct Case {
    double remoteValue;
    float countdown;
  };
  for (const Case& c : {Case{300, 300}, Case{0, 0}, Case{45.5, 45.5f}}) {
    SCOPED_TRACE(c.remoteValue);
    TearDown();
    analytics = std::make_shared<ScriptedAnalytics>();
    remote = std::make_shared<ScriptedRemoteConfig>();
    adverts = std::make_shared<ScriptedAdverts>();
    // Calls the base version on purpose: AdvertTest::SetUp would finish the fetch as failed before
    // the case's value could be given.
    ServicesFixture::SetUp();
    AnalyticsReady();
    remote->Finish(FetchStatus::Completed, {{"adsIntertitialDurationShow", c.remoteValue}});
    DueAndLoaded();
    EXPECT_FALSE(Gate());
    EXPECT_FLOAT_EQ(ads()->countDownTimeOut, c.countdown);
  }
}

TEST_F(AdvertTest, WithAZeroIntervalEveryGateWithAnAdvertLoadedShowsIt) {
  TearDown();
  analytics = std::make_shared<ScriptedAnalytics>();
  remote = std::make_shared<ScriptedRemoteConfig>();
  adverts = std::make_shared<ScriptedAdverts>();
  ServicesFixture::SetUp();
  AnalyticsReady();
  remote->Finish(FetchStatus::Completed, {{"adsIntertitialDurationShow", 0}});
  DueAndLoaded();
  // Each pass shows one advert: the first gate puts it up and the second finds none loaded.
  // Closing asks for the next load, which must be answered before the following pass, so three
  // passes give three shows.
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    StepFrames(1);  // a frame lowers the countdown below zero again
    EXPECT_FALSE(Gate());
    EXPECT_TRUE(Gate());  // on screen: no longer loaded
    adverts->Close();
    StepFrames(1);
    ASSERT_TRUE(adverts->FinishLoad(true));
  }
  EXPECT_EQ(adverts->shows, 3);
}

// Covers both paths a null continuation can take: the one that would run it at once, and the one
// that would hold it until the close.
TEST_F(AdvertTest, AMissingContinuationIsNothingToRun) {
  ads()->showInterstitialA(nullptr);  // not due
  DueAndLoaded();
  ads()->showInterstitialA(nullptr);  // shown
  EXPECT_EQ(adverts->shows, 1);
  adverts->Close();
  StepFrames(2);
  EXPECT_EQ(MainThreadDispatcher::Instance().Pending(), 0u);
}

TEST_F(AdvertTest, ACloseFromTheClientsThreadRunsTheContinuationOnTheMainThread) {
  DueAndLoaded();
  // A default id belongs to no thread, so it stands for "has not run yet".
  std::thread::id ranOn;
  ads()->showInterstitialA([&] { ranOn = std::this_thread::get_id(); });
  const size_t loadsBefore = adverts->loads.size();
  std::thread client([&] { adverts->Close(); });
  // Joining first makes sure the close has been reported before the checks, and that no other
  // thread is touching the client during them.
  client.join();
  EXPECT_EQ(ranOn, std::thread::id());
  EXPECT_EQ(adverts->loads.size(), loadsBefore);  // the handler itself waits for the main thread
  // Leaves a frame for the queued close handler and another for the continuation it queues in
  // turn.
  StepFrames(2);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  EXPECT_EQ(adverts->loads.size(), loadsBefore + 1);
}

// Failures one to three each start a retry, raising attemps to 3; the fourth starts none. That
// makes four loads, and the gate then runs its continuation at once even when due.
TEST_F(AdvertTest, FourFailedLoadsInARowEndTheAdverts) {
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(adverts->FinishLoad(false)) << i;
  EXPECT_EQ(adverts->loads.size(), 4u);  // the first and three retries
  EXPECT_EQ(ads()->attemps, 3);
  EXPECT_FALSE(adverts->FinishLoad(false));  // nothing more was asked for
  Step(25);
  EXPECT_TRUE(Gate());
  EXPECT_EQ(adverts->shows, 0);
}

// A successful load does not reset attemps. One retry goes before the first advert and one after
// each of the two shown in the loop, so the failure after the third advert finds none left.
TEST_F(AdvertTest, FailuresSpreadOverARunUseUpTheSameRetries) {
  ASSERT_TRUE(adverts->FinishLoad(false));  // 1st failure, retry 1
  ASSERT_TRUE(adverts->FinishLoad(true));
  Step(21);
  int runs = 0;
  for (int shown = 0; shown < 2; ++shown) {
    EXPECT_FALSE(Gate(&runs));
    adverts->Close();
    StepFrames(1);
    ASSERT_TRUE(adverts->FinishLoad(false));  // retry 2, then retry 3
    ASSERT_TRUE(adverts->FinishLoad(true));
    Step(121);
  }
  EXPECT_FALSE(Gate(&runs));
  adverts->Close();
  StepFrames(1);
  ASSERT_TRUE(adverts->FinishLoad(false));  // the 4th failure: no retry left
  EXPECT_FALSE(adverts->FinishLoad(true));
  EXPECT_EQ(ads()->attemps, 3);
  Step(121);
  EXPECT_TRUE(Gate(&runs));
  // Three continuations ran after their adverts closed, and the fourth ran at once because nothing
  // was loaded.
  EXPECT_EQ(runs, 4);
  EXPECT_EQ(adverts->shows, 3);
}

// ---------- the house advert ----------

class HouseAdvertTest : public ServicesFixture {
 protected:
  void SetUp() override {
    // Delays the scene until Build, so a test can set failLoads before MakeClients reads it.
    buildScene = false;
    ServicesFixture::SetUp();
  }
  ServiceClients MakeClients(HouseAdvertPanel* p) override {
    ServiceClients c = ServicesFixture::MakeClients(p);
    // The same client is kept under its own type, because tests read counters and ids from it.
    c.adverts = house = std::make_shared<HouseAdvertClient>(p, failLoads);
    return c;
  }
  void Build() {
    // Must come first: the services have to exist and have asked before analytics and the fetch
    // can be answered.
    BuildScene();
    AnalyticsReady();
    remote->Finish(FetchStatus::Failed);
  }
  InterstitialAd* slot() const { return ads()->interstitial.get(); }
  bool Up() const { return panel->IsOpen(); }

  std::shared_ptr<HouseAdvertClient> house;
  int failLoads = 0;
};

TEST_F(HouseAdvertTest, LoadsCompleteInALaterFrameAndAShownAdvertIsNoLongerLoaded) {
  Build();
  EXPECT_FALSE(slot()->IsLoaded());  // asked on the first frame, not there yet
  StepFrames(1);
  EXPECT_TRUE(slot()->IsLoaded());
  EXPECT_EQ(house->loadsRequested(), 1);
  EXPECT_EQ(house->appId(), "house");
  EXPECT_EQ(house->unitId(), "ca-app-pub-1234567890/42");

  Step(20);
  int runs = 0;
  ads()->showInterstitialA([&] { ++runs; });
  EXPECT_TRUE(Up());
  EXPECT_FALSE(slot()->IsLoaded());
  // A copy, since the label's text changes when the next advert goes up.
  const std::string firstTip = panel->TxtTip->text;
  EXPECT_FALSE(firstTip.empty());

  TapButton(panel->BtnClose);
  EXPECT_FALSE(Up());
  EXPECT_EQ(runs, 0);  // the close event comes in a later frame
  StepFrames(3);
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(slot()->IsLoaded());  // the next one was loaded after the close

  Step(121);
  ads()->showInterstitialA([&] { ++runs; });
  EXPECT_TRUE(Up());
  EXPECT_NE(panel->TxtTip->text, firstTip);  // another tip each time
}

TEST_F(HouseAdvertTest, FailedLoadsAreRetriedAndTheSettingFailsTheNextN) {
  struct Case {
    int fail;
    bool loaded;
    int loads;
  };
  // Loads are the failures plus one success, up to four in all: 2 failures give 3 loads and 3 give
  // 4. With 4 or 9 the three retries are used up, so it stops at 4 with nothing loaded.
  for (const Case& c : {Case{0, true, 1}, Case{2, true, 3}, Case{3, true, 4}, Case{4, false, 4}, Case{9, false, 4}}) {
    SCOPED_TRACE(c.fail);
    TearDown();
    failLoads = c.fail;
    SetUp();
    Build();
    // Each load completes in a later frame, so four tries in a row need several frames.
    StepFrames(20);
    EXPECT_EQ(slot()->IsLoaded(), c.loaded);
    EXPECT_EQ(house->loadsRequested(), c.loads);
  }
}

TEST_F(HouseAdvertTest, WhileUpItTakesTheTablesTouchesAndEscapeClosesIt) {
  Build();
  DealRound(PlayTurn::Player1);
  Step(20);
  ASSERT_TRUE(slot()->IsLoaded());
  int runs = 0;
  ads()->showInterstitialA([&] { ++runs; });
  ASSERT_TRUE(Up());

  // A touch on the upcard does not take it, and the table's buttons do not react.
  const PlayerState before = p1()->State();
  // Hand size and state are noted before the touch, so a card taken or a turn moved on behind the
  // advert would show.
  const size_t hand = p1()->Cards.size();
  Tap(refs.discard->gameObject);
  StepFrames(30);
  EXPECT_EQ(p1()->Cards.size(), hand);
  EXPECT_EQ(p1()->State(), before);
  bool settingsOpened = false;
  // Replacing the callback records the request without opening the real settings screen.
  refs.hud->Screens.settingActiveInGame = [&] { settingsOpened = true; };
  TapButton(hud()->BtnSetting);
  EXPECT_FALSE(settingsOpened);
  EXPECT_TRUE(Up());

  PressKey(KeyCode::Escape);
  EXPECT_FALSE(Up());
  StepFrames(3);
  EXPECT_EQ(runs, 1);

  // Closed, the table takes touches again.
  Tap(refs.discard->gameObject);
  // The same touch and the same 30 frames now add a card, which proves that the advert was what
  // blocked it earlier.
  StepFrames(30);
  EXPECT_EQ(p1()->Cards.size(), hand + 1);
}

// The button goes through the advert gate, with opening the settings as its continuation. The
// count stays 0 while the advert is up, becomes 1 after the close, and 2 on a press that is not
// due.
TEST_F(HouseAdvertTest, TheTablesSettingsButtonOpensTheSettingsOnlyAfterTheAdvert) {
  Build();
  DealRound(PlayTurn::Player1);
  Step(20);
  int opened = 0;
  refs.hud->Screens.settingActiveInGame = [&] { ++opened; };
  TapButton(hud()->BtnSetting);
  EXPECT_TRUE(Up());
  EXPECT_EQ(opened, 0);
  StepFrames(10);
  EXPECT_EQ(opened, 0);
  TapButton(panel->BtnClose);
  StepFrames(3);
  EXPECT_EQ(opened, 1);
  // Within the interval the button opens the settings at once.
  Step(5);
  TapButton(hud()->BtnSetting);
  EXPECT_EQ(opened, 2);
  EXPECT_FALSE(Up());
}

// The main menu's Settings and Statistics through a house advert.
class MenuAdvertTest : public MenuFixture {
 protected:
  void SetUp() override {
    // Has to be set before MenuFixture::SetUp, which builds the scene and with it the clients.
    ServicesSetup& setup = ServicesSetup::Current();
    setup = ServicesSetup::Headless();
    setup.makeClients = [this](HouseAdvertPanel* p) {
      panel = p;
      // Takes the headless defaults and swaps only the adverts, so the other services behave as in
      // other menu tests.
      ServiceClients c = ServicesSetup::Headless().makeClients(p);
      c.adverts = std::make_shared<HouseAdvertClient>(p, 0);
      return c;
    };
    MenuFixture::SetUp();
  }
  void TearDown() override {
    MenuFixture::TearDown();
    ServicesSetup::Current() = ServicesSetup::Headless();
  }
  AdNetworksManager* ads() const { return AdNetworksManager::instance; }
  HouseAdvertPanel* panel = nullptr;
};

TEST_F(MenuAdvertTest, SettingsAndStatisticsOpenOnlyAfterTheAdvertCloses) {
  struct Case {
    const char* button;
    std::function<Behaviour*()> screen;
    const char* event;
    std::function<void()> close;
  };
  const std::vector<Case> cases = {
      {"BtnStatistics", [&] { return statistics(); }, "statistics", [&] { statistics()->OnPressCloseButton(); }},
      {"BtnSetting", [&] { return settings(); }, "settings", [&] { settings()->DeActive(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    Step(125);  // past the first 20 s, and past the interval after the last advert
    // Cleared after the wait, so the full comparison below sees only what the tap sent. It also
    // shows that the menu's own click event is not sent until the advert has closed.
    Events().clear();
    TapButton(FindButton(menu(), c.button));
    ASSERT_TRUE(panel->IsOpen());
    StepFrames(10);
    EXPECT_FALSE(Shown(c.screen()));
    EXPECT_EQ(Events(), (std::vector<AnalyticsEvent>{kShow, kShown}));
    TapButton(panel->BtnClose);
    StepFrames(3);
    EXPECT_TRUE(Shown(c.screen()));
    // Searched for instead of compared as a whole list, since opening a screen may send other
    // events too.
    EXPECT_NE(std::find(Events().begin(), Events().end(), Ev(T::MAINMENU, T::CLICK_ACTION, c.event)), Events().end());
    c.close();
    // The closing fade has to finish before the next case taps the menu.
    StepPastFades();
  }
}

// The second Escape opens the quit popup, so its absence after the first shows that the advert
// used up that key.
TEST_F(MenuAdvertTest, TheBackKeyClosesTheAdvertAndNothingBehindIt) {
  Step(21);
  ads()->showInterstitialA([] {});
  ASSERT_TRUE(panel->IsOpen());
  PressKey(KeyCode::Escape);
  EXPECT_FALSE(panel->IsOpen());
  StepFrames(3);
  EXPECT_FALSE(Shown(quitPopup()));  // the menu did not see the key
  EXPECT_TRUE(menu()->IsActive);
  PressKey(KeyCode::Escape);  // with the advert gone the menu takes it again
  EXPECT_TRUE(Shown(quitPopup()));
}

// In a window nobody touches the demo still closes the advert: it asks for
// the frame its few seconds end in.
TEST_F(MenuAdvertTest, TheDemoClosesAHouseAdvertWithFramesOnlyWhenTheWindowRunsThem) {
  auto* demo = scene->CreateObject("DemoDriver")->AddComponent<DemoDriver>();
  Step(21);
  ads()->showInterstitialA([] {});
  ASSERT_TRUE(panel->IsOpen());
  const double openedAt = scene->unscaledTime;
  // Only frames that a still window would run are stepped, so this fails if the demo does not
  // announce when it needs its next one.
  ASSERT_TRUE(StepLikeAStillWindowUntil([&] { return !panel->IsOpen(); }, 30));
  EXPECT_GE(scene->unscaledTime - openedAt, demo->AdvertCloseDelay - 1e-4);
  // With the advert gone the demo asks for no further frame, and the window may sleep.
  EXPECT_FALSE(demo->NextUpdateTime());
}

TEST_F(MenuAdvertTest, TheDemoClosesAHouseAdvertAfterAFewSeconds) {
  auto* demo = scene->CreateObject("DemoDriver")->AddComponent<DemoDriver>();
  Step(21);
  int closed = 0;
  ads()->showInterstitialA([&] { ++closed; });
  ASSERT_TRUE(panel->IsOpen());
  // Stops half a second short of the delay; the one-second step after it ends half a second past,
  // so the close must fall between the two.
  Step(demo->AdvertCloseDelay - 0.5f);
  EXPECT_TRUE(panel->IsOpen());
  EXPECT_EQ(closed, 0);
  Step(1);
  EXPECT_FALSE(panel->IsOpen());
  StepFrames(3);
  EXPECT_EQ(closed, 1);
  // The next advert gets its own few seconds.
  Step(125);
  ads()->showInterstitialA([&] { ++closed; });
  ASSERT_TRUE(panel->IsOpen());
  // If the first advert's waiting time were carried over, this one would already be closed here.
  Step(demo->AdvertCloseDelay - 0.5f);
  EXPECT_TRUE(panel->IsOpen());
  Step(1);
  EXPECT_FALSE(panel->IsOpen());
}
