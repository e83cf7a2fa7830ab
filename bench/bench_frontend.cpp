// Costs of the desktop front end that decide how it paces itself: what an
// idle tick costs, and what a new sprite size costs while a card scales.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Render.h"
#include "engine/RenderList.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "scene/GameScene.h"
#include "sdl/FrameMath.h"
#include "sdl/SpriteCache.h"
#include "sdl/TextLayout.h"
#include "sdl/TextRenderer.h"
#include "sdl/art/Art.h"
#include "sdl/art/Fonts.h"

namespace {

// The game's table after the opening deal, waiting for the player.
struct Table {
  Scene scene;
  Table() {
    Preferences::SetStore(PrefStore::InMemory());
    Platform::Set(&platform);
    Random::Seed(7);
    scene.pendingInput.screenWidth = 1280;
    scene.pendingInput.screenHeight = 720;
    BuildGameScene(scene);
    scene.StepSeconds(6.0);
  }
  ~Table() { Platform::Set(nullptr); }
  Platform platform;
};

// What the loop does on an idle tick: run the frame, list what is on screen, compare.
void BM_IdleTick(benchmark::State& state) {
  Table table;
  for (auto _ : state) {
    table.scene.Tick(0.1);
    auto items = BuildRenderList(table.scene);
    benchmark::DoNotOptimize(frontend::FrameFingerprint(items));
  }
}
BENCHMARK(BM_IdleTick)->Unit(benchmark::kMicrosecond);

// The parts of it: the game's frame alone, and the render list alone.
void BM_IdleTickFrameOnly(benchmark::State& state) {
  Table table;
  for (auto _ : state) table.scene.Tick(0.1);
}
BENCHMARK(BM_IdleTickFrameOnly)->Unit(benchmark::kMicrosecond);

void BM_IdleTickRenderListOnly(benchmark::State& state) {
  Table table;
  for (auto _ : state) {
    auto items = BuildRenderList(table.scene);
    benchmark::DoNotOptimize(frontend::FrameFingerprint(items));
  }
}
BENCHMARK(BM_IdleTickRenderListOnly)->Unit(benchmark::kMicrosecond);

// A new card size, as during a scale animation: rasterise and upload.
void BM_CardTextureAtNewSize(benchmark::State& state) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  frontend::SpriteCache cache(renderer, [](const std::string& h, int w, int ht, std::vector<uint32_t>& px) {
    art::Pixmap pm;
    if (!art::RenderSprite(h, w, ht, pm)) return false;
    px = std::move(pm.pixels);
    return true;
  });
  const int width = static_cast<int>(state.range(0));
  int step = 0;
  for (auto _ : state) {
    cache.BeginFrame(1e9);
    int w = width + (step++ % 7);  // a new size every time, as a scale tween gives
    benchmark::DoNotOptimize(cache.Get("face/0/Spade/Q", {w, w * 7 / 5}).texture);
    cache.EndFrame();
    cache.DropUnused();
  }
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
}
BENCHMARK(BM_CardTextureAtNewSize)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

// A label seen for the first time: layout, glyphs, upload.
void BM_NewLabel(benchmark::State& state) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  {
    frontend::TextRenderer text(renderer, art::FindFontFile("DejaVu Sans", false),
                                art::FindFontFile("DejaVu Sans", true));
    int n = 0;
    for (auto _ : state) {
      text.BeginFrame();
      std::string s = "YOUR SCORE <color=#ffd54aff>" + std::to_string(n++) + "</color> OF 100 POINTS";
      benchmark::DoNotOptimize(text.Get(s, 27, true, Color::White(), 400, frontend::HAlign::Center).texture);
      text.EndFrame();
      text.DropUnused();
    }
  }
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
}
BENCHMARK(BM_NewLabel)->Unit(benchmark::kMicrosecond);

}  // namespace
