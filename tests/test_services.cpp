// Analytics, remote configuration, push messages and the frame-time label.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>

#include <filesystem>
#include <functional>
#include <thread>

#include "ServicesFixture.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/UI.h"
#include "sdl/CommandLine.h"
#include "services/DirectoryWatcher.h"
#include "services/FpsDisplay.h"
#include "services/LocalClients.h"

namespace fs = std::filesystem;

namespace {
AnalyticsEvent Ev(const std::string& name, const std::string& param, EventValue value) {
  return {name, param, std::move(value)};
}
// The same text stands literally in the files of RemoteConfigurationFileCases, so the two must
// agree letter for letter. A difference would make a value look as if its key were absent.
const std::string kKey = "adsIntertitialDurationShow";
}  // namespace

class ServicesTest : public ServicesFixture {};

// ---------- start-up and the ready flag ----------

TEST_F(ServicesTest, EventsBeforeTheAnswerAreDroppedNotQueued) {
  EXPECT_EQ(analytics->checks, 1);  // asked on the first frame
  // The push client and the remote configuration wait for the analytics answer; until then neither
  // of them is touched.
  EXPECT_EQ(push->calls, 0);
  EXPECT_EQ(remote->fetches, 0);
  services()->logEventString(T::MAINMENU, T::CLICK_ACTION, "play");
  services()->logEventInt(T::MATCH_SETTING, "MatchPointItemIndex", 2);
  EXPECT_TRUE(analytics->events.empty());
  // An early event is dropped before it is even logged, so the log shows no trace of something
  // that was not sent.
  EXPECT_FALSE(Debug::HasLine("LogEvent String"));

  AnalyticsReady();
  EXPECT_TRUE(services()->IsSupported());
  EXPECT_TRUE(analytics->events.empty());  // nothing was kept for later
  EXPECT_EQ(analytics->collectionEnabled, true);
  EXPECT_EQ(analytics->userProperties["sign_up_method"], "Google");
  EXPECT_TRUE(Debug::HasLine("Enabling data collection."));
  EXPECT_TRUE(Debug::HasLine("Set user properties."));
  EXPECT_EQ(push->calls, 2);  // token and message handlers
  // 120 is registered as the default, and it is the interval in force until a fetch brings
  // another.
  EXPECT_EQ(remote->defaults, (std::map<std::string, double>{{kKey, 120}}));
  EXPECT_EQ(remote->fetches, 1);
  EXPECT_EQ(remote->lastCacheExpiration, 0);

  // The same two calls as before the answer now get through. The expected list also checks that
  // text, whole number and fraction each keep their own type.
  services()->logEventString(T::MAINMENU, T::CLICK_ACTION, "play");
  services()->logEventInt(T::MATCH_SETTING, "MatchPointItemIndex", 2);
  services()->logEventFloat("x", "y", 1.5);
  EXPECT_EQ(analytics->events, (std::vector<ScriptedAnalytics::Event>{{T::MAINMENU, T::CLICK_ACTION, "play"},
                                                                      {T::MATCH_SETTING, "MatchPointItemIndex", 2},
                                                                      {"x", "y", 1.5}}));
  EXPECT_TRUE(Debug::HasLine("LogEvent String"));
  EXPECT_TRUE(Debug::HasLine("LogEvent Int"));
  EXPECT_TRUE(Debug::HasLine("LogEvent Float"));
}

TEST_F(ServicesTest, UnavailableAnalyticsLeavesEverythingAlone) {
  ASSERT_TRUE(analytics->Answer({false, "UnavailableOther (disk full)"}));
  EXPECT_FALSE(services()->IsSupported());
  EXPECT_EQ(CountLinesContaining("UnavailableOther (disk full)"), 1);
  services()->logEventString(T::MAINMENU, T::CLICK_ACTION, "play");
  // A pause sends an event once the services are ready, so here it has to stay silent.
  scene->SetApplicationPaused(true);
  EXPECT_TRUE(analytics->events.empty());
  EXPECT_TRUE(Events().empty());
  EXPECT_EQ(remote->fetches, 0);
  EXPECT_EQ(push->calls, 0);
  // The interval has a usable value even though no fetch was ever begun.
  EXPECT_FLOAT_EQ(services()->TimeAdsIntertital(), 120);
}

TEST_F(ServicesTest, AnswersFromAWorkerThreadLandOnTheMainThreadNextFrame) {
  std::thread worker([&] { analytics->Answer({true, "Available"}); });
  // After the join the answer has certainly been delivered, so a flag that is still false proves
  // the result is waiting for the main thread and not merely late.
  worker.join();
  EXPECT_FALSE(services()->IsSupported());  // not written from the worker
  StepFrames(1);
  EXPECT_TRUE(services()->IsSupported());

  // The end of the fetch takes the same route as the first answer: 120 stays in force until the
  // next frame brings 45.
  std::thread fetchEnd([&] { remote->Finish(FetchStatus::Completed, {{kKey, 45}}); });
  fetchEnd.join();
  EXPECT_FLOAT_EQ(services()->TimeAdsIntertital(), 120);
  StepFrames(1);
  EXPECT_FLOAT_EQ(services()->TimeAdsIntertital(), 45);
}

TEST_F(ServicesTest, TheFirstManagerKeepsTheInstance) {
  OnlineServicesManager* first = services();
  auto* second = scene->CreateObject("OnlineServicesManager")->AddComponent<OnlineServicesManager>();
  EXPECT_EQ(services(), first);
  // The newcomer is marked destroyed by the time AddComponent returns, before it has had a frame
  // in which to start.
  EXPECT_TRUE(scene->IsDestroyed(second->gameObject));
  StepFrames(2);
  EXPECT_EQ(analytics->checks, 1);  // the copy never starts
}

// ---------- remote configuration ----------

TEST_F(ServicesTest, FetchEndSendsItsEventAndSetsTheInterval) {
  struct Case {
    const char* name;
    FetchStatus status;
    std::map<std::string, double> values;
    const char* event;
    float interval;
  };
  // A fetched 0 is a real value and replaces the default, while a missing key leaves 120 standing.
  // The failed and cancelled cases carry 300 to show that values arriving with such a status are
  // ignored.
  const Case cases[] = {
      {"completed with 300", FetchStatus::Completed, {{kKey, 300}}, "Load_Completed", 300},
      {"completed with 0", FetchStatus::Completed, {{kKey, 0}}, "Load_Completed", 0},
      {"completed, nothing set", FetchStatus::Completed, {}, "Load_Completed", 120},
      {"failed", FetchStatus::Failed, {{kKey, 300}}, "Faild.", 120},
      {"cancelled", FetchStatus::Cancelled, {{kKey, 300}}, "Faild.", 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture is taken down and set up by hand so that each case starts afresh. The new
    // clients must exist before SetUp(), which puts them into use; the last case stays set up for
    // the framework's own TearDown().
    TearDown();
    analytics = std::make_shared<ScriptedAnalytics>();
    remote = std::make_shared<ScriptedRemoteConfig>();
    SetUp();
    AnalyticsReady();
    ASSERT_TRUE(remote->Finish(c.status, c.values));
    ASSERT_FALSE(Events().empty());
    // Only the last event is compared, as the start-up may have sent others before it.
    EXPECT_EQ(Events().back(), Ev("OnlineServicesManager", "LoadConfig", c.event));
    EXPECT_FLOAT_EQ(services()->TimeAdsIntertital(), c.interval);
  }
}

// ---------- frame time and the pause and quit events ----------

TEST_F(ServicesTest, PauseAndQuitSendTheWholeSecondsOfFrameTime) {
  AnalyticsReady();
  // Steps just the remainder, because the frames run during set-up have already been counted.
  Step(125.7 - services()->TimeStartGame);
  EXPECT_NEAR(services()->TimeStartGame, 125.7, 1e-3);
  Events().clear();
  scene->SetApplicationPaused(true);
  scene->ApplicationQuit();
  // 125.7 is cut to 125 and not rounded to 126. The pause was triggered first, so its event comes
  // first.
  EXPECT_EQ(Events(),
            (std::vector<AnalyticsEvent>{Ev("EndGame", "startToPause", 125), Ev("EndGame", "startToQuit", 125)}));
  Events().clear();
  scene->SetApplicationPaused(false);  // coming back sends nothing
  EXPECT_TRUE(Events().empty());
}

TEST_F(ServicesTest, TheRunningTimeKeepsCountingFramesAfterADay) {
  services()->TimeStartGame = 86400;
  StepFrames(600);
  // 600 frames of a sixtieth of a second make 10 seconds. In single precision, numbers near 86400
  // lie 1/128 apart, so each step would shrink to 2/128 and the sum would reach only 86409.375;
  // the tight tolerance rules that out.
  EXPECT_NEAR(services()->TimeStartGame, 86410, 1e-6);
}

// ---------- push messages ----------

TEST_F(ServicesTest, PushMessagesAreLoggedWithTheSenderEscapedAndTheTokenNever) {
  AnalyticsReady();
  ASSERT_TRUE(push->SendToken("SECRET-TOKEN-123"));
  // The arrival of a token is worth a line in the log, but its text must not appear in any.
  EXPECT_TRUE(Debug::HasLine("Received Registration Token"));
  EXPECT_EQ(CountLinesContaining("SECRET-TOKEN-123"), 0);

  struct Case {
    std::string from, logged;
  };
  const std::string longName(300, 'a');
  // A raw newline would start a second log line, so control characters are written out as visible
  // text. The backslash is doubled to keep an escape distinct from the same characters typed by
  // the sender. A valid heart passes unchanged while the stray byte after it becomes \\xFF, and
  // 300 letters are cut to 200.
  const Case cases[] = {
      {"news", "news"},
      {"evil\nError: forged line", "evil\\nError: forged line"},
      {"bell\x07 esc\x1b[31m", "bell\\x07 esc\\x1B[31m"},
      {"tab\tback\\slash", "tab\\tback\\\\slash"},
      {"c\xc2\x85one", "c\\u0085one"},
      {"\xe2\x99\xa5 h\xff", "\xe2\x99\xa5 h\\xFF"},
      {longName, std::string(200, 'a')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    // Forgets the lines of the previous case, so that the count of one below belongs to this
    // sender alone.
    Debug::ClearRecent();
    ASSERT_TRUE(push->SendMessage(c.from));
    EXPECT_EQ(CountLinesContaining("Received a new message from: "), 1);
    EXPECT_TRUE(Debug::HasLine("Received a new message from: " + c.logged));
  }
}

class ServicesWithoutPushTest : public ServicesFixture {
 protected:
  void SetUp() override {
    // Has to come before the base SetUp(), which builds the scene with this setting in place.
    remoteNotification = NotificationMessage::none;
    ServicesFixture::SetUp();
  }
};

TEST_F(ServicesWithoutPushTest, TheMessagingClientIsNeverTouched) {
  AnalyticsReady();
  StepFrames(10);
  EXPECT_EQ(push->calls, 0);
  EXPECT_EQ(remote->fetches, 1);  // the rest of the start-up runs
}

TEST(TextForLog, CutsAtCharactersNotBytes) {
  std::string hearts;
  // A heart takes three bytes in UTF-8, so the text is 250 characters but 750 bytes. The cut after
  // 200 characters leaves 600 bytes and splits none of them.
  for (int i = 0; i < 250; ++i) hearts += "\xe2\x99\xa5";
  std::string cut = TextForLog(hearts);
  EXPECT_EQ(cut.size(), 200u * 3);
  // The limit can be passed in; the other calls here rely on the default of 200.
  EXPECT_EQ(TextForLog("abc", 2), "ab");
  EXPECT_EQ(TextForLog(""), "");
}

TEST(TextForLog, EscapesLineAndParagraphSeparators) {
  // The literal is split because a hex escape swallows the hex digits that follow it: written in
  // one piece, the letter b would become part of the escape before it.
  EXPECT_EQ(TextForLog("a\xE2\x80\xA8"
                       "b\xE2\x80\xA9"
                       "c"),
            "a\\u2028b\\u2029c");
  // The ellipsis shares its first two bytes with both separators and differs only in the third, so
  // a test of the first two alone would wrongly escape it.
  EXPECT_EQ(TextForLog("\xE2\x80\xA6"), "\xE2\x80\xA6");  // the ellipsis beside them stays
}

// ---------- appends that stop part way ----------

namespace {
// While it lives, files of this process cannot grow past `bytes`: a write
// across the limit stops part way, as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    // By default this signal ends the process. When it is ignored, the write that crosses the
    // limit simply fails and the code under test can react.
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limited = old_;
    // Only the soft limit is lowered. The hard limit stays as it was, which lets the destructor
    // raise the soft one again without special rights.
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    // The limit goes first and the signal handler second, so no write can meet the limit while the
    // default action is back in force.
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit old_{};
  void (*oldHandler_)(int) = nullptr;
};

// Every line of the file is whole JSON.
::testing::AssertionResult WholeJsonLines(const std::string& text, size_t expected) {
  // Checked on the raw text, since getline returns a last line in the same way with or without its
  // newline.
  if (!text.empty() && text.back() != '\n') return ::testing::AssertionFailure() << "no newline at the end: " << text;
  std::istringstream in(text);
  size_t n = 0;
  for (std::string line; std::getline(in, line); ++n)
    if (!Json::Parse(line)) return ::testing::AssertionFailure() << "not JSON: " << line;
  // An exact count also catches lines that were lost, which the parsing alone would not notice.
  if (n != expected) return ::testing::AssertionFailure() << n << " lines, not " << expected;
  return ::testing::AssertionSuccess();
}
}  // namespace

TEST(AppendTest, AnalyticsLinesNeverMergeAndAFailureIsLoggedOnce) {
  ServicesTempDir dir;
  // An earlier run stopped in the middle of a line.
  dir.Write(LocalAnalyticsClient::kFileName, "{\"event\":\"a\"}\n{\"time\"");
  LocalAnalyticsClient client(dir.path, nullptr);
  client.CheckAndFixDependencies(nullptr);
  client.SetAnalyticsCollectionEnabled(true);
  // The unfinished tail is gone before anything is appended. Otherwise the next event would be
  // glued to it and both would be unreadable.
  EXPECT_EQ(dir.Read(LocalAnalyticsClient::kFileName), "{\"event\":\"a\"}\n");

  Debug::ClearRecent();
  {
    // The file holds 14 bytes, so the limit is 34. An event with 100 letters cannot fit, but its
    // beginning can, which forces the client to take a partial line back.
    FileSizeLimit full(fs::file_size(dir.File(LocalAnalyticsClient::kFileName)) + 20);
    for (int n = 0; n < 3; ++n) client.LogEvent("event", "parameter", std::string(100, 'x'));
  }
  EXPECT_TRUE(WholeJsonLines(dir.Read(LocalAnalyticsClient::kFileName), 1));
  // Three appends failed in a row, yet the log mentions it once; repeating it for each event would
  // flood the log.
  EXPECT_EQ(CountLinesContaining("analytics: cannot append"), 1);

  // With the limit lifted the same client recovers by itself, and it reports the recovery once.
  client.LogEvent("event", "parameter", 7);
  EXPECT_TRUE(WholeJsonLines(dir.Read(LocalAnalyticsClient::kFileName), 2));
  EXPECT_EQ(CountLinesContaining("again"), 1);
}

TEST(AppendTest, LogLinesNeverMergeAndAFailureIsToldOnce) {
  ServicesTempDir dir;
  const std::string log = dir.File("game.log");
  dir.Write("game.log", "first\nsecond, cut sh");
  Debug::SetLogFile(log);
  // Choosing the log file already removes the line that was cut short, leaving 6 bytes that end in
  // a newline.
  EXPECT_EQ(dir.Read("game.log"), "first\n");

  // Stderr into a pipe: a file capturing it would meet the size limit too.
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const int savedStderr = dup(2);
  // Nothing reads the pipe until the logging is over, so the output has to fit into the pipe's
  // buffer; more of it would block the test.
  dup2(pipeFds[1], 2);
  {
    // 6 bytes and 10 more make a limit of 16, less than one of these lines but enough for its
    // beginning to be written.
    FileSizeLimit full(fs::file_size(log) + 10);
    for (int n = 0; n < 3; ++n) Debug::Log("a line longer than the room left " + std::to_string(n));
  }
  // Restoring stderr also drops one of the two handles on the pipe's writing end, and the close
  // below drops the other. Were either left open, the reading loop would wait for ever instead of
  // meeting the end.
  dup2(savedStderr, 2);
  close(savedStderr);
  close(pipeFds[1]);
  std::string told;
  char buffer[4096];
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) told.append(buffer, static_cast<size_t>(n));
  close(pipeFds[0]);
  EXPECT_EQ(dir.Read("game.log"), "first\n");
  // One newline in total means that stderr got a single notice for three failed lines.
  EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
  EXPECT_NE(told.find("cannot append to " + log), std::string::npos) << told;

  Debug::Log("room again");
  EXPECT_EQ(dir.Read("game.log"), "first\nroom again\n");
  Debug::SetLogFile("");
}

// ---------- the frame-time label ----------

TEST(FpsDisplayFormat, ShowsFrameTimeRateReadyFlagAndInterval) {
  struct Case {
    float dt;
    bool ready;
    float interval;
    const char* text;
  };
  // A frame of 1/60 second is 16.67 ms, shown as 16.7, and its inverse gives 60 fps. The interval
  // is printed without needless zeros, so 120 has no decimals while 0.5 keeps its one.
  const Case cases[] = {
      {1.0f / 60, false, 120, "16.7 ms (60 fps)-False-120"},
      {0.02f, true, 300, "20.0 ms (50 fps)-True-300"},
      {0.1f, false, 0.5f, "100.0 ms (10 fps)-False-0.5"},
      {0.0333333f, true, 0, "33.3 ms (30 fps)-True-0"},
  };
  for (const Case& c : cases) EXPECT_EQ(FpsDisplay::Format(c.dt, c.ready, c.interval), c.text);
}

TEST_F(ServicesTest, FpsDisplaySmoothsTheUnscaledFrameTime) {
  auto* label = scene->CreateObject("Fps")->AddComponent<Text>();
  auto* fps = label->gameObject->AddComponent<FpsDisplay>();
  fps->TxtFps = label;
  scene->timeScale = 0.5f;  // game time slowed: the label still measures real frames
  StepFrames(1);
  // The smoothing starts at 0 and moves a tenth of the way to the measured time each frame: a
  // tenth of 1/60 is 1/600.
  EXPECT_NEAR(fps->deltaTime, 1.0f / 600, 1e-6);
  // After this many frames the remaining distance, 0.9 to the power of 301, is far too small to
  // show in the label.
  StepFrames(300);
  EXPECT_EQ(label->text, "16.7 ms (60 fps)-False-120");
  AnalyticsReady();
  remote->Finish(FetchStatus::Completed, {{kKey, 90}});
  StepFrames(1);
  EXPECT_EQ(label->text, "16.7 ms (60 fps)-True-90");
}

TEST_F(ServicesTest, FpsDisplayShowsTheFrameTimeTwiceASecondButTheServicesAtOnce) {
  auto* label = scene->CreateObject("Fps")->AddComponent<Text>();
  auto* fps = label->gameObject->AddComponent<FpsDisplay>();
  fps->TxtFps = label;
  StepFrames(1);
  const std::string first = label->text;
  // This is the first smoothed value, 1/600 second, and not yet the true frame time.
  EXPECT_EQ(first, "1.7 ms (600 fps)-False-120");
  // The smoothed time moves every frame; the label waits for its refresh, so a
  // still screen is not redrawn for it every frame.
  StepFrames(static_cast<int>(FpsDisplay::kRefreshSeconds * 60) - 2);
  // The smoothed time has by now passed 5 ms while the label still says 1.7, so the unchanged text
  // below is a withheld refresh and not an unchanged value.
  EXPECT_GT(fps->deltaTime, 0.005f);
  EXPECT_EQ(label->text, first);
  // These two frames carry the elapsed time past the refresh interval.
  StepFrames(2);
  EXPECT_NE(label->text, first);
  AnalyticsReady();
  // One frame is enough here: a change in the ready flag does not wait for the next refresh of the
  // frame time.
  StepFrames(1);
  EXPECT_NE(label->text.find("-True-"), std::string::npos);
}

// With the debugging aids on, a still window still wakes for the label's
// refresh: half a second of real time after the last, whatever the clock's rate.
TEST_F(ServicesTest, FpsDisplayAsksForItsRefreshInRealTime) {
  auto* label = scene->CreateObject("Fps")->AddComponent<Text>();
  auto* fps = label->gameObject->AddComponent<FpsDisplay>();
  EXPECT_FALSE(fps->NextUpdateTime());  // no label, nothing to show
  fps->TxtFps = label;
  scene->timeScale = 2;
  StepFrames(1);
  ASSERT_TRUE(fps->NextUpdateTime());
  // The time asked for is on the scene's clock, which runs at double speed here. Half a real
  // second is therefore one whole second of scene time.
  EXPECT_NEAR(*fps->NextUpdateTime() - scene->time, FpsDisplay::kRefreshSeconds * 2, 1e-6);
  const std::string first = label->text;
  scene->Tick(FpsDisplay::kRefreshSeconds);  // real seconds: the one frame a still window wakes for
  EXPECT_NE(label->text, first);
  EXPECT_EQ(scene->NextEventTime(), fps->NextUpdateTime());  // the scene's next frame is the label's
  // Hidden, as without the debugging aids: no frame for it.
  label->gameObject->SetActive(false);
  EXPECT_NE(scene->NextEventTime(), fps->NextUpdateTime());
}

// ---------- the local clients ----------

class LocalServicesTest : public ServicesFixture {
 protected:
  void SetUp() override {
    // Keeps the base from building the scene, so that a test can first set the clock, the data
    // directory or its files and then call BuildScene() itself.
    buildScene = false;
    ServicesFixture::SetUp();
  }
  ServiceClients MakeClients(HouseAdvertPanel* p) override {
    // The base supplies the full set of clients, and the three with a local version are then
    // replaced.
    ServiceClients c = ServicesFixture::MakeClients(p);
    c.analytics = localAnalytics = std::make_shared<LocalAnalyticsClient>(dataDir, clock);
    c.remoteConfig = std::make_shared<LocalRemoteConfigClient>(dataDir);
    c.push = localPush = std::make_shared<LocalPushClient>(pushDataDir.empty() ? dataDir : pushDataDir);
    return c;
  }
  std::vector<Json::Value> AnalyticsLines() const {
    std::vector<Json::Value> lines;
    std::istringstream in(dir.Read(LocalAnalyticsClient::kFileName));
    for (std::string line; std::getline(in, line);) {
      auto v = Json::Parse(line);
      // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
      // return one. A broken line fails the test but the lines after it are still collected.
      EXPECT_TRUE(v.has_value()) << line;
      if (v) lines.push_back(*v);
    }
    return lines;
  }

  // Must stay declared before dataDir, whose initializer reads its path: members are initialized
  // in the order of their declaration.
  ServicesTempDir dir;
  std::string dataDir = dir.path;
  std::string pushDataDir;  // the push client's own, when not empty
  std::shared_ptr<LocalAnalyticsClient> localAnalytics;
  std::shared_ptr<LocalPushClient> localPush;
};

TEST_F(LocalServicesTest, AnalyticsAnswersInALaterFrameThenWritesOneLinePerEvent) {
  // The clock stands still at this moment, so both events carry the same time, and the 250 added
  // milliseconds show up as .250.
  clock->now = MillisecondsFromCivil(2024, 6, 7, 9, 30, 15) + 250;
  BuildScene();  // one frame: the check is asked, the answer not yet there
  EXPECT_FALSE(services()->IsSupported());
  services()->logEventString(T::SETTING_SCENE, "active_using_card_face", "0");  // dropped
  StepFrames(2);
  ASSERT_TRUE(services()->IsSupported());
  EXPECT_EQ(localAnalytics->UserProperties().at("sign_up_method"), "Google");
  services()->logEventString(T::MAINMENU, T::CLICK_ACTION, "play");
  services()->logEventInt("EndGame", "startToPause", 7);

  std::vector<Json::Value> lines = AnalyticsLines();
  ASSERT_GE(lines.size(), 2u);
  // The fetch's own event may come first; the two logged here are the last two.
  const Json::Value& a = lines[lines.size() - 2];
  const Json::Value& b = lines.back();
  // The text is compared as a whole, which fixes the order of the keys as well. The word stays in
  // quotes, while the 7 of the next event is a bare number.
  EXPECT_EQ(Json::Dump(a),
            R"({"time":"2024-06-07T09:30:15.250Z","event":"main_menu_scene","parameter":"click","value":"play"})");
  EXPECT_EQ(Json::Dump(b),
            R"({"time":"2024-06-07T09:30:15.250Z","event":"EndGame","parameter":"startToPause","value":7})");
  // "0" was the value of the event logged before the answer, so finding it here would mean that
  // the event had been kept.
  for (const Json::Value& line : lines) EXPECT_NE(line["value"], "0");
}

TEST_F(LocalServicesTest, AnalyticsUnavailableWhenTheFileCannotBeOpened) {
  // Neither directory exists, so opening the file fails. The path must be set before BuildScene(),
  // because the clients take it when they are made.
  dataDir = dir.File("missing/deeper");
  BuildScene();
  StepFrames(3);
  EXPECT_FALSE(services()->IsSupported());
  EXPECT_EQ(CountLinesContaining("No such file or directory"), 1);
  EXPECT_FLOAT_EQ(services()->TimeAdsIntertital(), 120);
}

TEST_F(LocalServicesTest, RemoteConfigurationFileCases) {
  struct Case {
    const char* name;
    std::optional<std::string> file;
    const char* event;
    float interval;
    int errorLines;
  };
  // A missing file or key is an ordinary state: the fetch completes, 120 stays and no error is
  // logged. A file that is there but holds a wrong type, an unusable number or broken JSON fails
  // the fetch, with one error line.
  const Case cases[] = {
      {"no file", std::nullopt, "Load_Completed", 120, 0},
      {"a number", R"({"adsIntertitialDurationShow":300})", "Load_Completed", 300, 0},
      {"a fraction", R"({"adsIntertitialDurationShow":42.5})", "Load_Completed", 42.5f, 0},
      {"key absent", R"({"somethingElse":5})", "Load_Completed", 120, 0},
      {"a text value", R"({"adsIntertitialDurationShow":"300"})", "Faild.", 120, 1},
      {"null", R"({"adsIntertitialDurationShow":null})", "Faild.", 120, 1},
      {"out of range", R"({"adsIntertitialDurationShow":1e999})", "Faild.", 120, 1},
      {"an array", "[300]", "Faild.", 120, 1},
      {"broken text", "{\"adsIntertitialDurationShow\":", "Faild.", 120, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    // Written before the scene is built, so that the fetch finds it whenever it reads.
    if (c.file) dir.Write(LocalRemoteConfigClient::kFileName, *c.file);
    BuildScene();
    StepFrames(2);  // the prerequisite answer
    ASSERT_TRUE(services()->IsSupported());
    EXPECT_FLOAT_EQ(services()->TimeAdsIntertital(), 120);  // the fetch has not ended yet
    StepFrames(2);
    EXPECT_FLOAT_EQ(services()->TimeAdsIntertital(), c.interval);
    ASSERT_FALSE(Events().empty());
    EXPECT_EQ(Events().back(), Ev("OnlineServicesManager", "LoadConfig", c.event));
    EXPECT_EQ(CountLinesContaining("remote configuration:"), c.errorLines);
    // The directory belongs to the test object and outlives the TearDown() in this loop, so the
    // file has to go before the next case. With an error code passed in, the removal does not
    // throw.
    std::error_code ec;
    fs::remove(dir.File(LocalRemoteConfigClient::kFileName), ec);
  }
}

TEST_F(LocalServicesTest, PushInboxIsReadEverySecondDeliveredOnceAndBrokenFilesSetAside) {
  BuildScene();
  StepFrames(4);
  ASSERT_TRUE(services()->IsSupported());
  EXPECT_TRUE(Debug::HasLine("Received Registration Token"));

  std::string error;
  ASSERT_TRUE(WritePushMessage(dataDir, "first\nsender", error)) << error;
  ASSERT_TRUE(WritePushMessage(dataDir, "second", error)) << error;
  const fs::path inbox = localPush->InboxPath();
  // The temporary stream closes at the end of the statement, so the file is complete on disk
  // before the inbox is next read.
  std::ofstream(inbox / "bad.json") << "{\"to\":1}";
  std::ofstream(inbox / ".partial.json") << "{\"from\":";  // still being written
  // A little more than the one-second interval, so at least one read takes place.
  Step(1.1);
  EXPECT_EQ(CountLinesContaining("Received a new message from: "), 2);
  EXPECT_TRUE(Debug::HasLine("Received a new message from: first\\nsender"));
  EXPECT_TRUE(Debug::HasLine("Received a new message from: second"));
  // The new ending keeps the file for inspection but takes it out of later reads, and so its
  // complaint is logged only once.
  EXPECT_TRUE(fs::exists(inbox / "bad.json.broken"));
  EXPECT_EQ(CountLinesContaining("bad.json is not a message"), 1);
  EXPECT_TRUE(fs::exists(inbox / ".partial.json"));
  int left = 0;
  // Counts what still waits to be read. The renamed file no longer ends in .json, and a leading
  // dot marks one that is still being written.
  for (auto& e : fs::directory_iterator(inbox))
    left += e.path().extension() == ".json" && e.path().filename().string()[0] != '.';
  EXPECT_EQ(left, 0);

  Step(3);  // nothing delivered twice, nothing logged again
  EXPECT_EQ(CountLinesContaining("Received a new message from: "), 2);
  EXPECT_EQ(CountLinesContaining("bad.json is not a message"), 1);
}

// The inbox is read on its one-second cadence only while a file may have
// come: once read empty, a still window has nothing to wake for; a message
// written later reaches the watcher's thread, whose word (handed to the main
// thread) brings the reads back.
TEST_F(LocalServicesTest, PushInboxIsWatchedSoAStillWindowWakesOnlyWhenAMessageComes) {
  BuildScene();
  StepFrames(4);
  ASSERT_TRUE(services()->IsSupported());
  auto* poller = scene->FindObjectOfType<PushInboxPoller>();
  ASSERT_NE(poller, nullptr);
  ASSERT_TRUE(poller->Watching());
  // At first the inbox may hold messages already: the first read is due within a second.
  ASSERT_TRUE(poller->NextUpdateTime());
  EXPECT_LE(*poller->NextUpdateTime() - scene->time, PushInboxPoller::kInterval);
  Step(1.1);
  // The first read found nothing, and with the watcher on guard there is no later time to wake
  // for.
  EXPECT_FALSE(poller->NextUpdateTime());
  Step(5);
  EXPECT_FALSE(poller->NextUpdateTime());

  std::string error;
  ASSERT_TRUE(WritePushMessage(dataDir, "late", error)) << error;  // makes the inbox, too
  // The hand-over comes from the watcher's thread: wait for it, at most a few seconds.
  for (int i = 0; i < 5000 && MainThreadDispatcher::Instance().Pending() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_GT(MainThreadDispatcher::Instance().Pending(), 0u);
  // The word from the watcher's thread is only queued so far; a frame on the main thread has to
  // run it before the poller changes its plan.
  StepFrames(1);
  ASSERT_TRUE(poller->NextUpdateTime());
  EXPECT_LE(*poller->NextUpdateTime() - scene->time, PushInboxPoller::kInterval);
  EXPECT_EQ(CountLinesContaining("Received a new message from: late"), 0);  // read on the cadence, not at once
  Step(1.1);
  EXPECT_EQ(CountLinesContaining("Received a new message from: late"), 1);
  // With the message delivered and the inbox read, the poller goes back to having no next time.
  EXPECT_FALSE(poller->NextUpdateTime());
}

// Where the inbox cannot be watched (no data directory to watch it in), it is
// read every second, as a message may come at any time.
TEST_F(LocalServicesTest, AnInboxThatCannotBeWatchedIsReadEverySecond) {
  // Only the push client gets the missing directory. The analytics client keeps the existing one,
  // so the services still come up.
  pushDataDir = dir.File("missing");
  BuildScene();
  StepFrames(4);
  auto* poller = scene->FindObjectOfType<PushInboxPoller>();
  ASSERT_NE(poller, nullptr);
  EXPECT_FALSE(poller->Watching());
  for (int second = 0; second < 3; ++second) {
    // A time is due again on each pass, although the reads before it found nothing.
    ASSERT_TRUE(poller->NextUpdateTime());
    EXPECT_LE(*poller->NextUpdateTime() - scene->time, PushInboxPoller::kInterval);
    Step(1);
  }
  std::string error;
  // Writing the message also creates the directory that was missing until now.
  ASSERT_TRUE(WritePushMessage(pushDataDir, "unwatched", error)) << error;
  Step(1.1);
  EXPECT_EQ(CountLinesContaining("Received a new message from: unwatched"), 1);
}

// The watcher of a directory not yet made: its making, a file renamed into
// it and one written there each count as an arrival, and so does a file
// landing after the directory was removed and made again.
TEST(DirectoryWatcherTest, ArrivalsCountFromTheDirectorysMakingOnAndAfterItIsMadeAgain) {
  ServicesTempDir dir;
  const fs::path watched = fs::path(dir.path) / "inbox";
  // Counted up on the watcher's thread and read on this one, hence atomic. It is declared before
  // the watcher so that it is destroyed after it, and a late callback still finds it.
  std::atomic<int> arrivals{0};
  DirectoryWatcher watcher(watched.string(), [&] { ++arrivals; });
  ASSERT_TRUE(watcher.Watching());
  // Makes the change and then polls until the count rises, giving up after about five seconds, so
  // a fast notice costs little and a missing one cannot hang the test.
  auto arrivalAfter = [&](const std::function<void()>& change) {
    const int before = arrivals;
    change();
    for (int i = 0; i < 5000 && arrivals == before; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return arrivals > before;
  };
  EXPECT_TRUE(arrivalAfter([&] { fs::create_directory(watched); }));
  EXPECT_TRUE(arrivalAfter([&] {
    // The file is finished outside the watched directory first, so that its arrival there is a
    // pure rename with no writing.
    std::ofstream(fs::path(dir.path) / "outside.json") << "{}";
    fs::rename(fs::path(dir.path) / "outside.json", watched / "moved.json");
  }));
  EXPECT_TRUE(arrivalAfter([&] { std::ofstream(watched / "written.json") << "{}"; }));
  EXPECT_TRUE(arrivalAfter([&] {
    // The directory made again is a new one on disk, although its path is the same. A watch tied
    // to the old one would see nothing more, which the last check below would reveal.
    fs::remove_all(watched);
    fs::create_directory(watched);
  }));
  EXPECT_TRUE(arrivalAfter([&] { std::ofstream(watched / "again.json") << "{}"; }));
}

class LocalServicesWithoutPushTest : public LocalServicesTest {
 protected:
  void SetUp() override {
    // Set before the fixture's own SetUp(), and so before a test can call BuildScene().
    remoteNotification = NotificationMessage::none;
    LocalServicesTest::SetUp();
  }
};

TEST_F(LocalServicesWithoutPushTest, NothingIsReadFromTheInbox) {
  BuildScene();
  std::string error;
  ASSERT_TRUE(WritePushMessage(dataDir, "someone", error)) << error;
  Step(3);
  EXPECT_EQ(CountLinesContaining("Received"), 0);
  int files = 0;
  for (auto& e : fs::directory_iterator(localPush->InboxPath())) files += e.path().extension() == ".json";
  // The file is still there under its own name: it was neither delivered and removed nor set aside
  // as broken.
  EXPECT_EQ(files, 1);
}

// ---------- the command line of the services ----------

TEST(ServicesCommandLine, PushMessageAndAdvertOptions) {
  // Mixes the two ways of giving a value, as the next argument and after an equals sign; both have
  // to work.
  ParsedCommandLine p =
      ParseCommandLine({"--push-message", "news desk", "--ads-fail-loads=3", "--ads-first-after", "1.5"});
  ASSERT_TRUE(p.ok()) << p.error;
  EXPECT_EQ(p.options.pushMessage, "news desk");
  EXPECT_EQ(p.options.adsFailLoads, 3);
  EXPECT_DOUBLE_EQ(*p.options.adsFirstAfter, 1.5);
  EXPECT_TRUE(ParseCommandLine({"--push-message="}).ok());  // an empty sender is still a message
  EXPECT_EQ(ParseCommandLine({}).options.adsFailLoads, 0);
  EXPECT_EQ(ParseCommandLine({"--show-reminder", "2"}).options.showReminder, 2);
  // This option has no default number. Left out, it stays unset, which can be told apart from a
  // given 0.
  EXPECT_FALSE(ParseCommandLine({}).options.showReminder.has_value());

  // Covers negative values, text, a missing value and an empty one. "1x" shows that the number has
  // to fill the whole argument, and 99999999999 exceeds the 2147483647 of a 32-bit integer.
  for (const std::vector<std::string>& bad : {std::vector<std::string>{"--ads-fail-loads", "-1"},
                                              {"--ads-fail-loads", "x"},
                                              {"--ads-first-after", "-2"},
                                              {"--push-message"},
                                              {"--show-reminder", ""},
                                              {"--show-reminder", "1x"},
                                              {"--show-reminder=one"},
                                              {"--show-reminder", "99999999999"}}) {
    EXPECT_FALSE(ParseCommandLine(bad).ok()) << bad[0];
  }
  // Ties the help text to the parser's options, so that none of these four can drop out of it
  // unnoticed.
  const std::string help = UsageText("gin-rummy");
  for (const char* opt : {"--push-message", "--ads-fail-loads", "--ads-first-after", "--show-reminder"})
    EXPECT_NE(help.find(opt), std::string::npos) << opt;
}

TEST(ServicesCommandLine, APushMessageWrittenForAGameIsReadByItsInbox) {
  ServicesTempDir dir;
  std::string error;
  ASSERT_TRUE(WritePushMessage(dir.path, "desk", error)) << error;
  std::vector<fs::path> files;
  for (auto& e : fs::directory_iterator(fs::path(dir.path) / LocalPushClient::kInboxName)) files.push_back(e.path());
  ASSERT_EQ(files.size(), 1u);  // no temporary file left behind
  std::ifstream in(files[0]);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The file is compared byte for byte, including the newline that ends it.
  EXPECT_EQ(text, "{\"from\":\"desk\"}\n");
}
