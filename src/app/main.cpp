// gin-rummy: the desktop game. Parses the command line, opens the window and
// runs the one scene until the player quits.
#include <SDL.h>

#include <cstdlib>
#include <filesystem>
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
#include "sdl/CommandLine.h"
#include "sdl/SdlAudio.h"
#include "sdl/SdlFrontEnd.h"

namespace {

constexpr const char* kProgram = "gin-rummy";
constexpr uintmax_t kLogKeptBytes = 1u << 20;

// A table to look at until the game's own scene is wired in below.
void BuildPlaceholderTable(Scene& scene) {
  auto* bg = scene.CreateObject("Background");
  bg->transform.localPosition = {0, 0, 10};
  auto* felt = bg->AddComponent<SpriteRenderer>();
  felt->sprite = "bg/0";
  felt->size = {19.2f, 10.8f};
  const char* ranks[] = {"A", "7", "8", "9", "K"};
  const char* suits[] = {"Heart", "Spade", "Spade", "Spade", "Diamond"};
  for (int i = 0; i < 5; ++i) {
    auto* card = scene.CreateObject("Card");
    card->transform.localPosition = {-3.2f + 1.6f * static_cast<float>(i), -2.6f, -static_cast<float>(i) * 0.01f};
    card->AddComponent<SpriteRenderer>()->sprite = std::string("face/0/") + suits[i] + "/" + ranks[i];
  }
  auto* stock = scene.CreateObject("Stock");
  stock->transform.localPosition = {-1.1f, 0.35f, 0};
  stock->AddComponent<SpriteRenderer>()->sprite = "back/0";

  auto* canvas = scene.CreateObject("Canvas");
  canvas->AddComponent<Canvas>();
  canvas->AddComponent<RectTransform>()->Stretch();
  auto* label = scene.CreateObject("TxtTitle", &canvas->transform);
  auto* rt = label->AddComponent<RectTransform>();
  rt->anchorMin = rt->anchorMax = {0.5f, 1};
  rt->pivot = {0.5f, 1};
  rt->anchoredPosition = {0, -40};
  rt->sizeDelta = {1400, 80};
  auto* text = label->AddComponent<Text>();
  text->text = "GIN RUMMY <color=#ffd54aff>\xE2\x99\xA5 \xE2\x99\xA0</color>";
  text->fontSize = 56;
  text->bold = true;
}

// The hook to the game's scene.
void BuildScene(Scene& scene) { BuildPlaceholderTable(scene); }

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

  Debug::SetVerbose(options.verbose || options.debug);
  gDebugMode = options.debug;
  std::string dataDir = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  if (ec || !std::filesystem::is_directory(dataDir)) {
    std::cerr << kProgram << ": cannot use the data directory " << dataDir << ": " << ec.message() << '\n';
    return 1;
  }
  OpenLog(dataDir);
  Debug::Log(std::string(kProgram) + " " + GINRUMMY_VERSION + " starting, data in " + dataDir);
  PlayerPrefs::SetStore(PrefStore::OpenFile(dataDir));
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
  int status = 0;
  {
    Scene scene;
    BuildScene(scene);
    // The sounds are synthesised once the table is on screen.
    status = frontEnd.Run(scene, [&] {
      if (!frontEnd.audio().Open()) Debug::Log("no sound device: playing silently");
    });
  }
  Platform::Set(nullptr);
  PlayerPrefs::Save();
  return status;
}
