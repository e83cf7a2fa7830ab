/*
 * Builds the headless game scene on service clients that the test itself holds, so a test can
 * answer, fail or delay each service by hand. SetUp replaces the shared ServicesSetup first and
 * builds the scene afterwards, because the clients are made through the setup's makeClients.
 * TearDown puts the headless setup back and empties the dispatcher, so nothing carries over to the
 * next test. A self-removing directory and a log line counter stand beside it as helpers.
 */
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "GameFixture.h"
#include "engine/Dispatcher.h"
#include "engine/Log.h"
#include "services/AdNetworksManager.h"
#include "services/HouseAdvert.h"
#include "services/OnlineServicesManager.h"
#include "services/ScriptedClients.h"
#include "services/ServicesSetup.h"

// A directory of its own for one test, removed afterwards.
class ServicesTempDir {
 public:
  ServicesTempDir() {
    // mkdtemp overwrites the six X characters in place, so it needs this writable string; on
    // failure path stays empty.
    std::string pattern = (std::filesystem::temp_directory_path() / "services-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path = pattern;
  }
  ~ServicesTempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  std::string File(const std::string& name) const { return (std::filesystem::path(path) / name).string(); }
  void Write(const std::string& name, const std::string& text) const { std::ofstream(File(name)) << text; }
  // A file that cannot be opened reads as an empty string, the same as an empty file.
  std::string Read(const std::string& name) const {
    std::ifstream in(File(name));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string path;
};

// Counts lines, not occurrences: a line holding the text twice adds one.
inline int CountLinesContaining(const std::string& part) {
  int n = 0;
  for (const std::string& line : Debug::RecentLines())
    if (line.find(part) != std::string::npos) ++n;
  return n;
}

// The whole game scene with the services served by clients the test holds:
// scripted ones by default; a test may swap any before the scene is built
// (override MakeClients).
class ServicesFixture : public GameFixture {
 protected:
  void SetUp() override {
    // Keeps the base SetUp from building the scene before the setup below is in place.
    autoBuild = false;
    GameFixture::SetUp();
    ServicesSetup& setup = ServicesSetup::Current();
    setup = ServicesSetup::Headless();
    setup.RemoteNotification = remoteNotification;
    setup.testDevice = "TEST-DEVICE";
    setup.adUnitIDInterstitial = "1234567890/42";
    // The lambda captures this fixture, so TearDown must replace it before the fixture is gone.
    setup.makeClients = [this](HouseAdvertPanel* panel) {
      this->panel = panel;
      return MakeClients(panel);
    };
    if (buildScene) BuildScene();
  }

  void TearDown() override {
    GameFixture::TearDown();
    ServicesSetup::Current() = ServicesSetup::Headless();
    MainThreadDispatcher::Instance().Clear();
  }

  virtual ServiceClients MakeClients(HouseAdvertPanel*) {
    ServiceClients c;
    c.analytics = analytics;
    c.remoteConfig = remote;
    c.push = push;
    c.adverts = adverts;
    c.reminders = reminders;
    c.clock = clock;
    return c;
  }

  OnlineServicesManager* services() const { return OnlineServicesManager::instance; }
  AdNetworksManager* ads() const { return AdNetworksManager::instance; }
  std::vector<AnalyticsEvent>& Events() const { return services()->SentEvents; }
  // Analytics says it is available (and the start-up of the other clients runs).
  void AnalyticsReady() { ASSERT_TRUE(analytics->Answer({true, "Available"})); }

  // Shared with the scene and stateful; a test that builds a second scene assigns fresh ones
  // before calling SetUp again.
  std::shared_ptr<ScriptedAnalytics> analytics = std::make_shared<ScriptedAnalytics>();
  std::shared_ptr<ScriptedRemoteConfig> remote = std::make_shared<ScriptedRemoteConfig>();
  std::shared_ptr<ScriptedPush> push = std::make_shared<ScriptedPush>();
  std::shared_ptr<ScriptedAdverts> adverts = std::make_shared<ScriptedAdverts>();
  std::shared_ptr<RecordingScheduler> reminders = std::make_shared<RecordingScheduler>();
  std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>();
  HouseAdvertPanel* panel = nullptr;
  NotificationMessage remoteNotification = NotificationMessage::enable;
  bool buildScene = true;
};
