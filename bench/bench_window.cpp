#include <benchmark/benchmark.h>

#include <cstdlib>

#include "cards/Player.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "round/GameManger.h"
#include "scene/GameScene.h"
#include "sdl/SdlFrontEnd.h"

// The frame time of the table in mid-round: eleven cards in the user's hand,
// ten in the computer's, both piles, the HUD. Without a display the dummy
// video driver and the software renderer draw it, as under a virtual display.
static void BM_TableFrameMidRound(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_RENDER_DRIVER", "software", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  Preferences::SetStore(PrefStore::InMemory());
  FrontEndConfig config;
  config.width = static_cast<int>(state.range(0));
  config.height = static_cast<int>(state.range(1));
  SdlFrontEnd frontEnd(config);
  std::string error;
  if (!frontEnd.Open(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  Platform::Set(&frontEnd.platform());
  {
    Scene scene;
    SceneOptions options;
    options.startOnMainMenu = false;
    options.startRoundDirectly = false;
    GameSceneRefs refs = BuildGameScene(scene, options);
    frontEnd.DrawFrame(scene);
    scene.Tick(1.0 / 60);
    refs.player2->AI = false;
    refs.gameManger->ResetAndStartGame(PlayTurn::Player1);
    for (int i = 0; i < 600 && refs.gameManger->CurrentState() != GameState::Playing; ++i) scene.Tick(1.0 / 60);
    scene.StepSeconds(0.5);
    refs.gameManger->DrawCardToPlayer(StockType::FaceUp);
    scene.StepSeconds(0.5);
    while (!frontEnd.DrawFrame(scene)) {
    }
    for (auto _ : state) frontEnd.DrawFrame(scene);
    state.counters["cards"] = static_cast<double>(refs.player1->Cards.size() + refs.player2->Cards.size());
  }
  Platform::Set(nullptr);
}
BENCHMARK(BM_TableFrameMidRound)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
