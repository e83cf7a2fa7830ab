// Costs of the desktop front end that decide how it paces itself: what an
// idle tick costs, and what a new sprite size costs while a card scales.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/Render.h"
#include "engine/RenderList.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "sdl/FrameMath.h"
#include "sdl/SpriteCache.h"
#include "sdl/TextLayout.h"
#include "sdl/TextRenderer.h"
#include "sdl/art/Art.h"
#include "sdl/art/Fonts.h"

namespace {

// Roughly a table in play: background, 52 cards with shadows and marks, a HUD of labels and buttons.
void BuildTable(Scene& scene) {
  scene.pendingInput.screenWidth = 1280;
  scene.pendingInput.screenHeight = 720;
  auto* bg = scene.CreateObject("Background");
  bg->transform.localPosition = {0, 0, 50};
  bg->AddComponent<SpriteRenderer>()->sprite = "bg/0";
  for (int i = 0; i < 52; ++i) {
    auto* card = scene.CreateObject("Card");
    card->transform.localPosition = {-6 + 0.23f * i, -3, -0.01f * i};
    for (const char* part : {"card/shadow", "face/0/Heart/A", "meld/0"}) {
      auto* child = scene.CreateObject(part, &card->transform);
      child->AddComponent<SpriteRenderer>()->sprite = part;
    }
  }
  auto* canvas = scene.CreateObject("Canvas");
  canvas->AddComponent<Canvas>();
  canvas->AddComponent<RectTransform>()->Stretch();
  for (int i = 0; i < 30; ++i) {
    auto* o = scene.CreateObject("Txt", &canvas->transform);
    auto* rt = o->AddComponent<RectTransform>();
    rt->anchoredPosition = {-800 + 50.0f * i, 400};
    rt->sizeDelta = {300, 60};
    if (i % 3 == 0) o->AddComponent<Image>()->sprite = "ui/button";
    o->AddComponent<Text>()->text = "DEADWOOD: <color=#ffd54aff>" + std::to_string(i) + "</color>";
  }
}

// What the loop does on an idle tick: run the frame, list what is on screen, compare.
void BM_IdleTick(benchmark::State& state) {
  Scene scene;
  BuildTable(scene);
  for (auto _ : state) {
    scene.Tick(0.1);
    auto items = BuildRenderList(scene);
    benchmark::DoNotOptimize(frontend::FrameFingerprint(items));
  }
}
BENCHMARK(BM_IdleTick);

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
