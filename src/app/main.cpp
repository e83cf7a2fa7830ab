// gin-rummy: the desktop game. Parses the command line, opens the window and
// runs the one scene until the player quits.
#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "cards/CardNotation.h"
#include "engine/Log.h"
#include "engine/Options.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Render.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "menus/ScreenOpener.h"
#include "round/GameManger.h"
#include "scene/GameScene.h"
#include "sdl/CommandLine.h"
#include "sdl/SdlAudio.h"
#include "sdl/SdlFrontEnd.h"
#ifdef __EMSCRIPTEN__
#include "web/BrowserServices.h"
#else
#include "services/DbusNotifier.h"
#endif
#include "services/LocalClients.h"
#include "services/LocalReminders.h"
#include "services/ServicesSetup.h"
#include "services/SessionScheduler.h"
#include "sim/Demo.h"
#include "sim/RoundRecorder.h"
#include "sim/Simulator.h"

namespace {

constexpr const char* kProgram = "gin-rummy";
constexpr uintmax_t kLogKeptBytes = 1u << 20;

// The game's scene; with --demo the computer plays both seats.
// With --record, `rounds` is the file opened for it.
void BuildScene(Scene& scene, const CommandLineOptions& options, std::ofstream rounds) {
  SceneOptions sceneOptions;
  if (options.demo) {
    AiDifficult level = ParseDifficulty(*options.demo).value_or(AiDifficult::Normal);
    sceneOptions.player1AI = true;
    sceneOptions.player1Difficulty = level;
    sceneOptions.startRoundDirectly = true;
  }
  GameSceneRefs refs = BuildGameScene(scene, sceneOptions);
  if (options.demo) {
    AiDifficult level = ParseDifficulty(*options.demo).value_or(AiDifficult::Normal);
    refs.gameManger->UpdateMatchSetting(
        refs.gameManger->GetPlayToWinPoint() > 0 ? refs.gameManger->GetPlayToWinPoint() : 100, level);
    GameObject* note = scene.CreateObject("TxtDemoMessage", &refs.canvas->transform);
    auto* rt = note->AddComponent<RectTransform>();
    rt->sizeDelta = {1500, 90};
    rt->anchoredPosition = {0, -120};
    auto* text = note->AddComponent<Text>();
    text->fontSize = 44;
    text->color = {1, 0.9f, 0.4f, 1};
    note->SetActive(false);
    auto* driver = scene.CreateObject("DemoDriver")->AddComponent<DemoDriver>();
    driver->Message = text;
    driver->Level = level;
  }
  if (!options.record.empty())
    scene.CreateObject("RoundRecorder")->AddComponent<RoundRecorder>()->WriteTo(std::move(rounds));
}

int RunSimulate(const CommandLineOptions& options) {
  SimConfig config;
  config.count = *options.simulate;
  config.matches = options.matches;
  config.p1 = ParseDifficulty(options.p1).value_or(AiDifficult::Normal);
  config.p2 = ParseDifficulty(options.p2).value_or(AiDifficult::Normal);
  config.seed = options.seed.value_or(1);
  if (options.target) config.matchTarget = *options.target;
  config.recordFile = options.record;
  SimResult result = RunSimulation(config);
  PrintSimulation(config, result, std::cout, std::cerr);
  return result.ok ? 0 : 3;
}

// The session scheduler's job after the game has closed: one reminder to the
// desktop's notifications (else the log), no window.
int RunShowReminder(const std::string& dataDir, int id) {
  LocalReminderScheduler reminders(dataDir, WallClock::System(), MakeDesktopNotifier(), false);
  if (reminders.ShowHandedOver(id)) return 0;
  Debug::Log("reminders: no reminder " + std::to_string(id) + " waits for a timer");
  std::cerr << kProgram << ": no reminder " << id << " waits in " << reminders.FilePath() << '\n';
  return 1;
}

// The development log goes to the data directory; an old long log is kept aside once.
void OpenLog(const std::string& dataDir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path log = fs::path(dataDir) / "gin-rummy.log";
  if (fs::file_size(log, ec) > kLogKeptBytes && !ec) fs::rename(log, fs::path(dataDir) / "gin-rummy.log.old", ec);
  Debug::SetLogFile(log.string());
}

}  // namespace

int main(int argc, char** argv) {
  const uint64_t startCounter = SDL_GetPerformanceCounter();
  ParsedCommandLine parsed = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.ok()) {
    std::cerr << kProgram << ": " << parsed.error << "\nTry '" << kProgram << " --help' for more information.\n";
    return 2;
  }
  const CommandLineOptions& options = parsed.options;
  if (options.help) {
    std::cout << UsageText(kProgram);
    return 0;
  }
  if (options.version) {
    std::cout << VersionText();
    return 0;
  }
  if (options.arrange) return RunArrangeCommand(*options.arrange, std::cout, std::cerr);
  if (options.simulate) return RunSimulate(options);

  Debug::SetVerbose(options.verbose || options.debug);
  gDebugMode = options.debug;
  std::string dataDir = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  if (ec || !std::filesystem::is_directory(dataDir)) {
    std::cerr << kProgram << ": cannot use the data directory " << dataDir << ": " << ec.message() << '\n';
    return 1;
  }
  if (options.pushMessage) {
    // Left in the inbox of the game using this data directory, which reads it within a second.
    std::string error;
    if (WritePushMessage(dataDir, *options.pushMessage, error)) return 0;
    std::cerr << kProgram << ": " << error << '\n';
    return 1;
  }
#ifdef __EMSCRIPTEN__
  // A page's log stays in memory: the data folder is copied to IndexedDB after
  // every save, and a growing log would be copied with it each time.
  OpenLog("/tmp");
#else
  OpenLog(dataDir);
#endif
  Debug::Log(std::string(kProgram) + " " + GINRUMMY_VERSION + " starting, data in " + dataDir);
  if (options.showReminder) return RunShowReminder(dataDir, *options.showReminder);
  std::ofstream rounds;
  if (!options.record.empty()) {
    std::string error;
    if (!RoundRecorder::OpenFile(options.record, rounds, error)) {
      Debug::LogError(error);
      std::cerr << kProgram << ": " << error << '\n';
      return 1;
    }
  }
  // A demo plays matches of its own: the player's saved round, history and
  // statistics stay as they are.
  Preferences::SetStore(options.demo ? PrefStore::InMemory() : PrefStore::OpenFile(dataDir));
  if (options.seed)
    Random::Seed(*options.seed);
  else
    Random::SeedFromClock();

  FrontEndConfig config;
  config.fullscreen = options.fullscreen;
  config.fontFile = options.font;
  config.frames = options.frames;
  config.afterSeconds = options.after;
  config.screenshot = options.screenshot;
  config.debug = options.debug;
  config.startCounter = startCounter;
  SdlFrontEnd frontEnd(config);
  std::string error;
  if (!frontEnd.Open(error)) {
    std::cerr << kProgram << ": " << error << '\n';
    return 1;
  }
  Platform::Set(&frontEnd.platform());
  // A scripted run (a screenshot, or a set number of frames or seconds) leaves
  // the user's session alone: its reminders stay in the file.
#ifdef __EMSCRIPTEN__
  ServicesSetup::Current() = BrowserServices(dataDir);
#else
  ServicesSetup::SessionFactory makeSession;
  if (!options.frames && !options.after && options.screenshot.empty())
    makeSession = [dataDir] { return std::make_unique<SystemdUserScheduler>(OwnExecutable(), dataDir); };
  ServicesSetup::Current() = ServicesSetup::Desktop(dataDir, MakeDesktopNotifier, makeSession, options.adsFailLoads);
#endif
  if (options.adsFirstAfter) ServicesSetup::Current().firstAdvertAfter = static_cast<float>(*options.adsFirstAfter);
  int status = 0;
  {
    Scene scene;
    BuildScene(scene, options, std::move(rounds));
    if (!options.openScreen.empty())
      scene.CreateObject("ScreenOpener")->AddComponent<ScreenOpener>()->Target = options.openScreen;
    // The sounds are synthesised once the table is on screen.
    status = frontEnd.Run(scene, [&] {
      if (!frontEnd.audio().Open()) Debug::Log("no sound device: playing silently");
    });
  }
  Platform::Set(nullptr);
  Preferences::Save();
  return status;
}
