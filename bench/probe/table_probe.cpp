// table-probe: the floor a bare SDL program sets for the game's window. It
// opens a 1280 x 720 window and draws what the table draws in mid-round: a
// full-window background texture and 22 cards, each over a soft shadow
// sprite. The pictures are simple computed pixels, so the figures are SDL's
// and the renderer's own: time to the first picture, CPU per animated frame
// (--animate: the cards drift every frame, the whole window drawn again),
// and the frame after a size change (the background made again at the new
// size; with --keep the old pictures are drawn scaled instead, which leaves the
// renderer's own cost of a new window size; with --clear nothing is drawn but
// the cleared window, the least any program pays for a frame at a new size).
// At exit it prints its frame counts to stderr.
//
// Usage: table-probe [--animate] [--keep | --clear] [--seconds S] [--width W --height H]
// SDL_RENDER_DRIVER picks the renderer as it does for the game; the software
// renderer hands its picture to the window directly, as the game's does.
#include <SDL.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

double Seconds() {
  return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

SDL_Texture* MakeTexture(SDL_Renderer* r, int w, int h, const std::vector<uint32_t>& px) {
  SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
  if (!t) return nullptr;
  SDL_UpdateTexture(t, nullptr, px.data(), w * 4);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  return t;
}

// A radial green light, as the table's felt, without its noise.
SDL_Texture* MakeBackground(SDL_Renderer* r, int w, int h) {
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  const float cx = w * 0.5f, cy = h * 0.46f, radius = 0.68f * std::hypot(static_cast<float>(w), static_cast<float>(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float d = std::min(1.0f, std::hypot(x - cx, y - cy) / radius);
      auto g = static_cast<uint32_t>(120 - 70 * d), rb = static_cast<uint32_t>(30 - 20 * d);
      px[static_cast<size_t>(y) * w + x] = 0xff000000u | rb << 16 | g << 8 | rb;
    }
  return MakeTexture(r, w, h, px);
}

// A rounded card (alpha-edged) or its soft shadow.
SDL_Texture* MakeCard(SDL_Renderer* r, int w, int h, bool shadow) {
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  const float radius = std::min(w, h) * (shadow ? 0.2f : 0.08f);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float qx = std::max(radius - (x + 0.5f), (x + 0.5f) - (w - radius));
      float qy = std::max(radius - (y + 0.5f), (y + 0.5f) - (h - radius));
      float out = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
      float cover = shadow ? std::clamp(-out / radius, 0.0f, 1.0f) * 0.5f : std::clamp(0.5f - out, 0.0f, 1.0f);
      uint32_t rgb = shadow ? 0x1E140Cu : ((x / 8 + y / 8) % 2 ? 0xfafaf5u : 0xf0f0ea);
      px[static_cast<size_t>(y) * w + x] = rgb | static_cast<uint32_t>(std::lround(cover * 255)) << 24;
    }
  return MakeTexture(r, w, h, px);
}

struct Table {
  SDL_Texture* background = nullptr;
  std::vector<SDL_Texture*> cards;
  SDL_Texture* shadow = nullptr;
  int width = 0, height = 0, cardW = 0, cardH = 0;

  void Make(SDL_Renderer* r, int w, int h) {
    Destroy();
    width = w;
    height = h;
    const float scale = std::min(w / 1920.0f, h / 1080.0f);
    cardW = std::max(1, static_cast<int>(std::lround(150 * scale)));
    cardH = std::max(1, static_cast<int>(std::lround(210 * scale)));
    background = MakeBackground(r, w, h);
    // One texture per card, as the game has one per face.
    for (int i = 0; i < 22; ++i) cards.push_back(MakeCard(r, cardW, cardH, false));
    const int spread = std::max(1, static_cast<int>(std::lround(12 * scale)));
    shadow = MakeCard(r, cardW + 2 * spread, cardH + 2 * spread, true);
  }
  void Destroy() {
    if (background) SDL_DestroyTexture(background);
    for (SDL_Texture* t : cards) SDL_DestroyTexture(t);
    if (shadow) SDL_DestroyTexture(shadow);
    background = shadow = nullptr;
    cards.clear();
  }
  void Draw(SDL_Renderer* r, double phase) const {
    SDL_RenderClear(r);
    SDL_RenderCopy(r, background, nullptr, nullptr);
    const float spread = (cardW * 12.0f) / 150.0f;
    for (int i = 0; i < 22; ++i) {
      // Two hands of eleven, fanned along the top and the bottom, drifting.
      const int row = i / 11, col = i % 11;
      const float x = width * 0.2f + col * cardW * 0.55f + static_cast<float>(std::sin(phase + i) * 20);
      const float y = row == 0 ? height * 0.08f : height * 0.68f;
      const double angle = (col - 5) * 3.0 + std::sin(phase * 0.7 + i) * 2;
      SDL_FRect s{x - spread, y - spread, cardW + 2 * spread, cardH + 2 * spread};
      SDL_RenderCopyExF(r, shadow, nullptr, &s, angle, nullptr, SDL_FLIP_NONE);
      SDL_FRect c{x, y, static_cast<float>(cardW), static_cast<float>(cardH)};
      SDL_RenderCopyExF(r, cards[static_cast<size_t>(i)], nullptr, &c, angle, nullptr, SDL_FLIP_NONE);
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  const double start = Seconds();
  bool animate = false, keep = false, clearOnly = false;
  double seconds = 0;
  int width = 1280, height = 720;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--animate")
      animate = true;
    else if (a == "--keep")
      keep = true;
    else if (a == "--clear")
      clearOnly = true;
    else if (a == "--seconds" && i + 1 < argc)
      seconds = std::atof(argv[++i]);
    else if (a == "--width" && i + 1 < argc)
      width = std::atoi(argv[++i]);
    else if (a == "--height" && i + 1 < argc)
      height = std::atoi(argv[++i]);
    else {
      std::fprintf(stderr, "usage: table-probe [--animate] [--keep | --clear] [--seconds S] [--width W --height H]\n");
      return 2;
    }
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  const bool software = driver && std::strcmp(driver, "software") == 0;
  // Else SDL hands a software frame to the window through an OpenGL texture.
  if (software) SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "table-probe: %s\n", SDL_GetError());
    return 1;
  }
  // The GL renderer wants a GL window; asking for one up front spares SDL re-creating it.
  Uint32 flags = SDL_WINDOW_RESIZABLE;
  if (!software) flags |= SDL_WINDOW_OPENGL;
  SDL_Window* window =
      SDL_CreateWindow("table-probe", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC) : nullptr;
  if (!renderer) {
    std::fprintf(stderr, "table-probe: %s\n", SDL_GetError());
    return 1;
  }
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  Table table;
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer, &w, &h);
  table.Make(renderer, w, h);
  table.Draw(renderer, 0);
  SDL_RenderPresent(renderer);
  std::fprintf(stderr, "table-probe: first frame presented %.1f ms after start\n", (Seconds() - start) * 1000);

  unsigned long long presents = 0;
  const double cpu0 = CpuSeconds();
  double slowest = 0;
  bool quit = false, dirty = false;
  const double t0 = Seconds();
  while (!quit && (seconds <= 0 || Seconds() - t0 < seconds)) {
    SDL_Event e;
    if (animate ? SDL_PollEvent(&e) : SDL_WaitEventTimeout(&e, 100)) {
      do {
        if (e.type == SDL_QUIT) quit = true;
        if (e.type == SDL_WINDOWEVENT &&
            (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_EXPOSED))
          dirty = true;
      } while (SDL_PollEvent(&e));
    }
    if (!animate && !dirty) continue;
    const double f0 = Seconds();
    SDL_GetRendererOutputSize(renderer, &w, &h);
    if (!keep && !clearOnly && (w != table.width || h != table.height)) table.Make(renderer, w, h);
    if (keep) table.width = w, table.height = h;
    if (clearOnly)
      SDL_RenderClear(renderer);
    else
      table.Draw(renderer, animate ? (f0 - t0) * 2 : 0);
    SDL_RenderPresent(renderer);
    const double ms = (Seconds() - f0) * 1000;
    if (!animate) std::fprintf(stderr, "table-probe: frame at %dx%d took %.1f ms\n", w, h, ms);
    slowest = std::max(slowest, ms);
    ++presents;
    dirty = false;
  }
  std::fprintf(stderr,
               "table-probe: since the first frame: %.2f s, %llu presents, %.0f ms of CPU, slowest frame %.1f ms\n",
               Seconds() - t0, presents, (CpuSeconds() - cpu0) * 1000, slowest);
  table.Destroy();
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
