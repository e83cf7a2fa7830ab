// gin-rummy: the desktop game. Parses the command line, opens the window and
// runs the one scene until the player quits.
#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "cards/CardNotation.h"
#include "common/StartupChecks.h"
#include "engine/Log.h"
#include "engine/Options.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Render.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "engine/WindowShape.h"
#include "menus/ScreenOpener.h"
#include "round/DealCommitment.h"
#include "round/GameManger.h"
#include "round/RoundLine.h"
#include "scene/GameScene.h"
#include "screens/HUDManager.h"
#include "screens/PopupCardDetailHUD.h"
#include "sdl/CommandLine.h"
#include "sdl/SdlAudio.h"
#include "sdl/SdlFrontEnd.h"
#include "sdl/art/Fonts.h"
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
#include "sim/RoundReplay.h"
#include "sim/Simulator.h"
#include "storage/DataManager.h"

namespace {

constexpr const char* kProgram = "gin-rummy";
constexpr uintmax_t kLogKeptBytes = 1u << 20;

// The game's scene; with --demo the computer plays both seats, with a
// recorded round in `replay` the record does. With --record, `rounds` is the
// file opened for it. Gives the replay's driver, if any.
RoundReplay* BuildScene(Scene& scene, const CommandLineOptions& options, const std::string& dataDir,
                        std::ofstream rounds, const std::optional<RoundLine>& replay) {
  SceneOptions sceneOptions;
  if (replay) {
    sceneOptions.startOnMainMenu = false;
    sceneOptions.player1AI = true;
    sceneOptions.player1Difficulty = replay->P1;
  }
  if (options.demo) {
    AiDifficult level = ParseDifficulty(*options.demo).value_or(AiDifficult::Normal);
    sceneOptions.player1AI = true;
    sceneOptions.player1Difficulty = level;
    sceneOptions.startRoundDirectly = true;
  }
  GameSceneRefs refs = BuildGameScene(scene, sceneOptions);
  if (refs.hud && refs.hud->PopupCardDetailHud) refs.hud->PopupCardDetailHud->ExportDir = dataDir;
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
  if (!replay) return nullptr;
  GameObject* line = scene.CreateObject("TxtReplay", &refs.canvas->transform);
  auto* rt = line->AddComponent<RectTransform>();
  rt->sizeDelta = {1400, 50};
  rt->anchoredPosition = {0, 505};
  auto* text = line->AddComponent<Text>();
  text->fontSize = 30;
  text->color = {1, 0.9f, 0.4f, 1};
  auto* driver = scene.CreateObject("RoundReplay")->AddComponent<RoundReplay>();
  driver->Line = *replay;
  driver->Status = text;
  driver->Report = [](const std::string& result) { std::cout << result << std::endl; };
  driver->QuitWhenDone = options.frames || options.after;
  return driver;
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
  config.dataDir = options.saveIn;
  config.progress = &std::cout;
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

// Why `path` cannot serve as a font file, or empty when it is a readable
// regular file (whether it holds a font the text renderer finds out).
std::string FontFileProblem(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::strerror(errno);
  struct stat st {};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  return regular ? std::string() : "not a regular file";
}

// A font the player named that cannot be read is said once; the default font
// is drawn instead. Clears `fontFile` then.
void CheckNamedFonts(std::string& fontFile) {
  if (!fontFile.empty()) {
    if (std::string problem = FontFileProblem(fontFile); !problem.empty()) {
      std::cerr << kProgram << ": cannot read the font file " << fontFile << " (" << problem
                << "): the default font is used\n";
      fontFile.clear();
    }
    return;  // --font wins over the environment
  }
  const char* forced = std::getenv(art::kFontOverrideVariable);
  if (forced == nullptr || *forced == '\0') return;
  if (std::string problem = FontFileProblem(forced); !problem.empty())
    std::cerr << kProgram << ": " << art::kFontOverrideVariable << " names " << forced << ", which cannot be read ("
              << problem << "): the default font is used\n";
}

// With no display to reach, SDL falls back to a driver without a screen and
// the game would play in no window at all. That is right only when the
// environment asks for such a driver by name (tests, benchmarks).
std::string DisplayProblem() {
  const char* current = SDL_GetCurrentVideoDriver();
  if (current == nullptr) return {};
  const std::string driver = current;
  if (driver != "offscreen" && driver != "dummy") return {};
  if (const char* asked = std::getenv("SDL_VIDEODRIVER")) {
    std::string list = asked;
    for (size_t start = 0; start <= list.size();) {
      const size_t end = std::min(list.find(',', start), list.size());
      if (SDL_strcasecmp(list.substr(start, end - start).c_str(), current) == 0) return {};
      start = end + 1;
    }
  }
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  std::string why;
  if ((display == nullptr || *display == '\0') && (wayland == nullptr || *wayland == '\0'))
    why = "neither DISPLAY nor WAYLAND_DISPLAY is set";
  else if (display != nullptr && *display != '\0')
    why = std::string("the display \"") + display + "\" cannot be opened";
  else
    why = std::string("the Wayland display \"") + wayland + "\" cannot be reached";
  return "no display to open the window on: " + why +
         " (to run without a window on purpose, set SDL_VIDEODRIVER=offscreen or dummy)";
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
  if (!options.verifyDeal.empty()) {
    if (options.verifyDeal.size() != 3) {
      std::cerr << kProgram << ": option '--verify-deal' requires 3 arguments\n";
      return 2;
    }
    return Deal::RunVerify(options.verifyDeal[0], options.verifyDeal[1], options.verifyDeal[2], std::cout, std::cerr);
  }
  std::optional<RoundLine> replay;
  if (!options.replay.empty()) {
    std::string error;
    replay = ReadRoundLine(options.replay, options.replayRound.value_or(1), error);
    if (!replay) {
      std::cerr << kProgram << ": " << error << '\n';
      return 1;
    }
  }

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
  // The log lives there too: where nothing can be written, the player reads
  // one message about the directory (below), not a second one about the log.
  std::string saveProblem = Startup::DataDirWriteProblem(dataDir);
#ifdef __EMSCRIPTEN__
  // A page's log stays in memory: the data folder is copied to IndexedDB after
  // every save, and a growing log would be copied with it each time.
  OpenLog("/tmp");
#else
  if (saveProblem.empty()) OpenLog(dataDir);
#endif
  Debug::Log(std::string(kProgram) + " " + GINRUMMY_VERSION + " starting, data in " + dataDir);
  if (options.showReminder) return RunShowReminder(dataDir, *options.showReminder);
  if (saveProblem.empty()) saveProblem = Startup::DataDirSpaceProblem(dataDir);
  // A demo keeps its matches in memory: only a real game saves there.
  if (!options.demo && !saveProblem.empty()) {
    std::cerr << kProgram << ": " << saveProblem << '\n';
    Debug::LogError(saveProblem);
    Startup::SetMenuNotice(std::move(saveProblem));
  }
  std::ofstream rounds;
  if (!options.record.empty()) {
    std::string error;
    if (!RoundRecorder::OpenFile(options.record, rounds, error)) {
      Debug::LogError(error);
      std::cerr << kProgram << ": " << error << '\n';
      return 1;
    }
  }
  // A demo plays matches of its own and a replay its one round: the player's
  // saved round, history and statistics stay as they are.
  Preferences::SetStore(options.demo || replay ? PrefStore::InMemory()
                                               : PrefStore::OpenFile(dataDir, {DataManager::StoredKeys()}));
  if (options.seed)
    Random::Seed(*options.seed);
  else
    Random::SeedFromClock();

  FrontEndConfig config;
  config.fullscreen = options.fullscreen || Preferences::GetInt(WindowShape::kFullscreenKey, 0) != 0;
  config.fontFile = options.font;
  CheckNamedFonts(config.fontFile);
  config.frames = options.frames;
  config.afterSeconds = options.after;
  config.screenshot = options.screenshot;
  config.debug = options.debug;
  config.startCounter = startCounter;
  SdlFrontEnd frontEnd(config);
  std::string error;
  const bool opened = frontEnd.Open(error);
  if (std::string problem = DisplayProblem(); !problem.empty()) error = std::move(problem);
  if (!opened || !error.empty()) {
    std::cerr << kProgram << ": " << error << '\n';
    return 1;
  }
  // Without a font every label and button word is missing: no game to play.
  if (std::string problem = frontEnd.FontProblem(); !problem.empty()) {
    std::cerr << kProgram << ": " << problem << ": the game's text cannot be drawn\n";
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
    RoundReplay* replayer = BuildScene(scene, options, dataDir, std::move(rounds), replay);
    if (!options.openScreen.empty())
      scene.CreateObject("ScreenOpener")->AddComponent<ScreenOpener>()->Target = options.openScreen;
    // The sounds are synthesised once the table is on screen.
    status = frontEnd.Run(scene, [&] {
      if (!frontEnd.audio().Open()) Debug::Log("no sound device: playing silently");
    });
    if (status == 0 && replayer && replayer->Result() == RoundReplay::Outcome::Differed) status = 1;
  }
  Platform::Set(nullptr);
  // Writes what is pending and folds the journal into prefs.json.
  Preferences::SetStore(nullptr);
  return status;
}
