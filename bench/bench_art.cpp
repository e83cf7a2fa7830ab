// Time to draw the procedural art the way the window asks for it: every
// texture of one face skin (52 faces, a back and the shadow) at the card size
// of a given window, and a full-window table background.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "sdl/art/Art.h"

namespace {

// Pixels per reference unit when the 1920 x 1080 canvas is fitted to a window.
double CanvasScale(int windowWidth, int windowHeight) { return std::min(windowWidth / 1920.0, windowHeight / 1080.0); }

int Pixels(float reference, double scale) { return std::max(1, static_cast<int>(std::lround(reference * scale))); }

void BM_BuildSkinTextures(benchmark::State& state) {
  const int skin = static_cast<int>(state.range(0));
  const double scale = CanvasScale(static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
  const int cardW = Pixels(art::kCardWidth, scale), cardH = Pixels(art::kCardHeight, scale);
  const art::SpriteSize shadow = art::DefaultSize("card/shadow");
  const int shadowW = Pixels(shadow.width, scale), shadowH = Pixels(shadow.height, scale);
  const std::vector<std::string> faces = art::SkinHandles(skin);
  art::Pixmap pixmap;
  for (auto _ : state) {
    for (const std::string& face : faces) {
      art::RenderSprite(face, cardW, cardH, pixmap);
      benchmark::DoNotOptimize(pixmap.pixels.data());
    }
    art::RenderSprite("back/" + std::to_string(skin % art::BackCount()), cardW, cardH, pixmap);
    benchmark::DoNotOptimize(pixmap.pixels.data());
    art::RenderSprite("card/shadow", shadowW, shadowH, pixmap);
    benchmark::DoNotOptimize(pixmap.pixels.data());
  }
  state.SetLabel("card " + std::to_string(cardW) + "x" + std::to_string(cardH));
  state.counters["sprites/s"] =
      benchmark::Counter(static_cast<double>(faces.size() + 2), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_BuildSkinTextures)
    ->ArgNames({"skin", "winW", "winH"})
    ->ArgsProduct({{0, 1, 2}, {1280}, {720}})
    ->ArgsProduct({{0, 1, 2}, {2560}, {1440}})
    ->Unit(benchmark::kMillisecond);

void BM_TableBackground(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  art::Pixmap pixmap;
  for (auto _ : state) {
    art::RenderSprite("bg/0", w, h, pixmap);
    benchmark::DoNotOptimize(pixmap.pixels.data());
  }
}
BENCHMARK(BM_TableBackground)
    ->ArgNames({"w", "h"})
    ->Args({1280, 720})
    ->Args({2560, 1440})
    ->Unit(benchmark::kMillisecond);

void BM_CourtCard(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0));
  const int h = static_cast<int>(std::lround(w * art::kCardHeight / art::kCardWidth));
  art::Pixmap pixmap;
  for (auto _ : state) {
    art::RenderSprite("face/0/Heart/K", w, h, pixmap);
    benchmark::DoNotOptimize(pixmap.pixels.data());
  }
}
BENCHMARK(BM_CourtCard)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
