#include "sdl/SdlFrontEnd.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include <sys/resource.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "engine/Dispatcher.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/WindowShape.h"
#include "sdl/Screenshot.h"
#include "sdl/SdlAudio.h"
#include "sdl/SpriteCache.h"
#include "sdl/TextRenderer.h"
#include "sdl/art/Art.h"
#include "sdl/art/Fonts.h"
#include "sdl/art/Icon.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "web/BrowserPage.h"
#endif

using frontend::CanvasMapping;
using frontend::PixelRect;

namespace {
// Time a frame may spend rasterising sprites before it falls back to a
// nearby size already made (a scale animation would otherwise stall): at
// most kRasterBudget, less when the rest of the last frame left less of
// kFrameSeconds, but never under kLeastRasterBudget.
constexpr double kRasterBudget = 0.006, kLeastRasterBudget = 0.001, kFrameSeconds = 0.015;
constexpr double kStatsInterval = 5.0;

// Holds the picture worker from drawing a frame until it is presented (see
// SpriteCache::HoldWorker).
class WorkerHold {
 public:
  explicit WorkerHold(frontend::SpriteCache& cache) : cache_(cache) { cache_.HoldWorker(true); }
  ~WorkerHold() { cache_.HoldWorker(false); }
  WorkerHold(const WorkerHold&) = delete;
  WorkerHold& operator=(const WorkerHold&) = delete;

 private:
  frontend::SpriteCache& cache_;
};

// CPU seconds of the whole process, every thread counted.
double ProcessCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

bool RasterizeArt(const std::string& handle, int w, int h, std::vector<uint32_t>& pixels) {
  art::Pixmap pm;
  if (!art::RenderSprite(handle, w, h, pm)) return false;
  pixels = std::move(pm.pixels);
  return true;
}

// A window made for OpenGL from the start unless the software renderer is asked
// for: the GL renderer would otherwise destroy and re-create it, which costs
// start-up time. A video driver without GL gets a plain window.
SDL_Window* CreateWindowForRenderer(const std::string& title, int w, int h, Uint32 flags, bool openGl) {
  if (openGl) {
    if (SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                              flags | SDL_WINDOW_OPENGL))
      return window;
  }
  return SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
}

// Whether the machine has a graphics device OpenGL could draw with: a DRM
// node, or NVIDIA's own. Without one OpenGL can only be rasterised on the CPU,
// and loading it to find that out costs about 35 ms of the start, two threads
// per core and some 60 MB. A page always has the browser's WebGL.
bool HasGraphicsDevice() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0) return true;
  }
  return std::filesystem::exists("/dev/nvidia0", ec);
#else
  return true;
#endif
}

// True when the current GL context's renderer is a CPU rasteriser (Mesa's
// llvmpipe, softpipe or swrast).
bool RasterisesOnTheCpu() {
  using GetString = const unsigned char* (*)(unsigned int);
  constexpr unsigned int kGlRenderer = 0x1F01;
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!getString || !SDL_GL_GetCurrentContext()) return false;
  const unsigned char* name = getString(kGlRenderer);
  if (!name) return false;
  const std::string renderer(reinterpret_cast<const char*>(name));
  for (const char* soft : {"llvmpipe", "softpipe", "swrast"})
    if (renderer.find(soft) != std::string::npos) return true;
  return false;
}

#ifndef __EMSCRIPTEN__
// The installed icon's picture, for desktops that show the window's own.
void SetWindowIcon(SDL_Window* window) {
  art::Pixmap icon;
  if (!art::RenderIcon(art::kWindowIconSize, icon)) return;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon.pixels.data(), icon.width, icon.height, 32,
                                                            icon.width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return;
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
}
#endif

// F11, and Enter with Alt (either Enter key), switch between full screen and a window.
bool IsFullscreenToggle(const SDL_Keysym& key) {
  if (key.sym == SDLK_F11) return true;
  return (key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER) && (key.mod & KMOD_ALT) != 0;
}

bool RepeatsWhenHeld(SDL_Keycode key) {
  switch (key) {
    case SDLK_LEFT:
    case SDLK_RIGHT:
    case SDLK_UP:  // a draw happens once: the seat leaves its draw step at once
    case SDLK_DOWN:
    case SDLK_TAB:
    case SDLK_PAGEUP:
    case SDLK_PAGEDOWN:
      return true;
    default:
      return false;
  }
}

std::optional<KeyCode> MapKey(SDL_Keycode key) {
  switch (key) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      return KeyCode::Escape;
    case SDLK_r:
      return KeyCode::R;
    case SDLK_s:
      return KeyCode::S;
    case SDLK_l:
      return KeyCode::L;
    case SDLK_h:
      return KeyCode::H;
    case SDLK_SPACE:
      return KeyCode::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return KeyCode::Return;
    case SDLK_F1:
      return KeyCode::F1;
    case SDLK_LEFT:
      return KeyCode::Left;
    case SDLK_RIGHT:
      return KeyCode::Right;
    case SDLK_UP:
      return KeyCode::Up;
    case SDLK_DOWN:
      return KeyCode::Down;
    case SDLK_TAB:
      return KeyCode::Tab;
    case SDLK_u:
      return KeyCode::U;
    case SDLK_p:
      return KeyCode::P;
    case SDLK_k:
      return KeyCode::K;
    case SDLK_g:
      return KeyCode::G;
    case SDLK_PAGEUP:
      return KeyCode::PageUp;
    case SDLK_PAGEDOWN:
      return KeyCode::PageDown;
    case SDLK_HOME:
      return KeyCode::Home;
    case SDLK_END:
      return KeyCode::End;
    default:
      return std::nullopt;
  }
}
}  // namespace

struct SdlFrontEnd::LoopState {
  bool quit = false;
  bool paused = false;
  bool inputPending = false;
  bool forcePresent = false;  // resized or exposed: the old picture is gone
  bool moving = false;        // the last tick changed the picture: something may be animating
  // Nothing moved or was due at the frame rate when this pass began to wait:
  // the wait is still, and whatever ends it (an event, a time asked for, a
  // hand-over) counts whole as game time.
  bool waitedStill = false;
  // The last tick ended a still wait: one more frame lets every Update see
  // what that tick changed (a routine's new state, a handed-over result).
  bool settling = false;
  double lastTick = 0;     // real time of the last tick
  double lastDue = 0;      // when it was due
  bool scripted = false;   // fixed frame steps without waiting, then a screenshot or quit
  bool pagePaced = false;  // a browser's animation frames call the loop: it never waits
  // The picture on screen, by its fingerprint.
  uint64_t presented = 0;
  bool havePresented = false;
  bool incomplete = false;  // some picture on screen was only a stand-in
  bool firstDone = false;   // the first frame has been presented
  // Frame statistics since lastStats.
  double lastStats = 0;
  uint64_t statTicks = 0, statPresents = 0;
  // Since the first frame, for the figures logged at the end of the run.
  double firstAt = 0, firstCpu = 0;
  bool sizeChanged = false;  // the next presented frame is the first at a new size
  double lastOtherWork = 0;  // the last frame's drawing and presenting, less its pictures
  // A pointer event that came after a release in the same frame: it is the
  // first event of the next frame (see WaitForEvents).
  std::optional<SDL_Event> heldBack;
};

SdlFrontEnd::SdlFrontEnd(FrontEndConfig config)
    : config_(std::move(config)), audio_(std::make_unique<SdlAudio>()), platform_(audio_.get()) {}

SdlFrontEnd::~SdlFrontEnd() {
  MainThreadDispatcher::Instance().SetWakeUp(nullptr);
  text_.reset();
  sprites_.reset();
  audio_->Close();
  if (white_) SDL_DestroyTexture(white_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (sdlStarted_) SDL_Quit();
}

double SdlFrontEnd::Now() const {
  return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}

bool SdlFrontEnd::Open(std::string& error) {
#ifdef __GLIBC__
  // Window-sized pictures come and go with the window's size, and once one
  // has been freed the C library keeps such pictures in a heap. The picture
  // cache gives a heap's free memory back after a resize (malloc_trim), but a
  // worker thread's own heap never gives back its top. One heap for every
  // thread lets it all go back; the few threads here hardly contend for it.
  mallopt(M_ARENA_MAX, 1);
#endif
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  // A card game left open must not keep the screen awake.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // The window's class (X11) and app id (Wayland) name the desktop entry, whatever the
  // program file is called. SDL 2 reads it from the environment only; a user's own value stays.
  setenv("SDL_VIDEO_X11_WMCLASS", GINRUMMY_WINDOW_CLASS, 0);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot start the video system: ") + SDL_GetError();
    return false;
  }
  sdlStarted_ = true;
  // Work handed to the main thread ends a wait for events, however long, and
  // so does a picture the worker has finished (see SpriteCache::SetWakeUp).
  std::function<void()> wakeUp;
  const Uint32 wakeEvent = SDL_RegisterEvents(1);
  if (wakeEvent != static_cast<Uint32>(-1)) {
    wakeUp = [wakeEvent] {
      SDL_Event e{};
      e.type = wakeEvent;
      SDL_PushEvent(&e);
    };
    MainThreadDispatcher::Instance().SetWakeUp(wakeUp);
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (config_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  // SDL's own software renderer where OpenGL would be drawn by the CPU: it
  // costs less per frame. Asking for a render driver keeps that driver.
  const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  const bool software = driver ? std::string(driver) == "software" : !HasGraphicsDevice();
  window_ = CreateWindowForRenderer(config_.title, config_.width, config_.height, flags, !software);
  if (!window_) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
#ifndef __EMSCRIPTEN__
  // A page takes the viewport it is given (a phone's is smaller than this),
  // and shows no window icon: drawing one would cost it some 40 ms of the start.
  SDL_SetWindowMinimumSize(window_, WindowShape::kMinimumWidth, WindowShape::kMinimumHeight);
  SetWindowIcon(window_);
#endif
  if (software) {
    if (!driver) Debug::Log("no graphics device: drawing with the software renderer");
  } else {
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (renderer_ && !driver && RasterisesOnTheCpu()) {
      Debug::Log("OpenGL is rasterised on the CPU: drawing with the software renderer");
      SDL_DestroyRenderer(renderer_);
      renderer_ = nullptr;
    }
  }
  if (!renderer_) {
    // The software renderer's picture goes to the window as it is: by default
    // SDL would hand it over through an OpenGL texture, loading OpenGL after all.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!renderer_) {
    error = std::string("cannot create a renderer: ") + SDL_GetError();
    return false;
  }
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer_, &info) == 0) {
    maxTexture_ = std::min(info.max_texture_width, info.max_texture_height);
    Debug::Log(std::string("renderer: ") + info.name);
  }
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);

  // Not 1 x 1: the software renderer drops a clipped stretch of a single pixel.
  white_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 16, 16);
  if (white_) {
    std::vector<uint32_t> px(16 * 16, 0xffffffffu);
    SDL_UpdateTexture(white_, nullptr, px.data(), 16 * 4);
    SDL_SetTextureBlendMode(white_, SDL_BLENDMODE_BLEND);
    // A GPU renderer builds a shader program at its first use and then waits
    // for all it has been handed before: with the first pictures queued that
    // was some 7 ms of a page's start. One dot, filled and copied, builds the
    // two programs the frames use while nothing is queued. The first frame
    // covers it (the felt, or the clear).
    SDL_FRect dot{0, 0, 1, 1};
    SDL_RenderFillRectF(renderer_, &dot);
    SDL_RenderCopyF(renderer_, white_, nullptr, &dot);
    SDL_RenderFlush(renderer_);
  }
  sprites_ = std::make_unique<frontend::SpriteCache>(renderer_, RasterizeArt);
  sprites_->SetWakeUp(wakeUp);

  std::string regular = config_.fontFile.empty() ? art::FindFontFile("DejaVu Sans", false) : config_.fontFile;
  std::string bold = config_.fontFile.empty() ? art::FindFontFile("DejaVu Sans", true) : std::string();
  if (bold == regular) bold.clear();  // no bold face: embolden the regular one
  text_ = std::make_unique<frontend::TextRenderer>(renderer_, regular, bold);
  if (!text_->ok())
    Debug::LogError(text_->error() + "; labels will not be drawn");
  else
    Debug::Log("font: " + regular);
  if (config_.startCounter) {
    char line[96];
    std::snprintf(line, sizeof line, "window open %.1f ms after start",
                  1000.0 * static_cast<double>(SDL_GetPerformanceCounter() - config_.startCounter) /
                      static_cast<double>(SDL_GetPerformanceFrequency()));
    Debug::Log(line);
  }
  return true;
}

void SdlFrontEnd::ToggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) == 0;
  if (SDL_SetWindowFullscreen(window_, full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    Debug::LogError(std::string("cannot switch full screen: ") + SDL_GetError());
    return;
  }
  Preferences::SetInt(WindowShape::kFullscreenKey, full ? 1 : 0);
  Debug::Log(full ? "full screen" : "windowed");
}

std::string SdlFrontEnd::FontProblem() const {
  if (!text_) return "no text renderer";
  return text_->ok() ? std::string() : text_->error();
}

void SdlFrontEnd::UpdateScreenSize(Scene& scene) {
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) SDL_GetWindowSize(window_, &w, &h);
  scene.pendingInput.screenWidth = std::max(1, w);
  scene.pendingInput.screenHeight = std::max(1, h);
}

void SdlFrontEnd::HandleEvent(const SDL_Event& e, Scene& scene, LoopState& loop) {
  InputState& in = scene.pendingInput;
  // Mouse coordinates come in window units; the scene works in drawable pixels.
  auto toPixels = [&](int x, int y) {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    float sx = static_cast<float>(in.screenWidth) / static_cast<float>(std::max(1, ww));
    float sy = static_cast<float>(in.screenHeight) / static_cast<float>(std::max(1, wh));
    return Vector2{(static_cast<float>(x) + 0.5f) * sx, (static_cast<float>(y) + 0.5f) * sy};
  };
  switch (e.type) {
    case SDL_QUIT:
      loop.quit = true;
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button != SDL_BUTTON_LEFT) break;
      in.pointerPosition = toPixels(e.button.x, e.button.y);
      in.pointerDown = in.pointerHeld = true;
      loop.inputPending = true;
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button != SDL_BUTTON_LEFT) break;
      in.pointerPosition = toPixels(e.button.x, e.button.y);
      in.pointerHeld = false;
      in.pointerUp = true;
      loop.inputPending = true;
      break;
    case SDL_MOUSEMOTION:
      // A frame for the hover looks of buttons and cards.
      in.pointerPosition = toPixels(e.motion.x, e.motion.y);
      loop.inputPending = true;
      break;
    case SDL_MOUSEWHEEL: {
      float dy = e.wheel.preciseY;
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dy = -dy;
      in.scrollY += dy;
      loop.inputPending = true;
      break;
    }
    case SDL_KEYDOWN:
      if (IsFullscreenToggle(e.key.keysym)) {
        if (!e.key.repeat) ToggleFullscreen();
        break;
      }
      // Held keys repeat where that means something: moving over the hand, scrolling help.
      if (e.key.repeat && !RepeatsWhenHeld(e.key.keysym.sym)) break;
      if (auto k = MapKey(e.key.keysym.sym)) {
        in.keysDown.insert(*k);
        loop.inputPending = true;
      }
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          UpdateScreenSize(scene);
          loop.inputPending = loop.forcePresent = loop.sizeChanged = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          loop.forcePresent = true;
          break;
        case SDL_WINDOWEVENT_LEAVE:
          // Nothing stays lit once the pointer has left the window.
          in.pointerPosition = {-1e6f, -1e6f};
          loop.inputPending = true;
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
          if (!loop.paused) {
            CountStillWait(scene, loop);
            loop.paused = true;
            scene.SetApplicationPaused(true);
          }
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
          if (loop.paused) {
            loop.paused = false;
            scene.SetApplicationPaused(false);
            // The time spent minimised is not game time.
            loop.lastTick = loop.lastDue = Now();
          }
          loop.forcePresent = true;
          break;
        case SDL_WINDOWEVENT_CLOSE:
          loop.quit = true;
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
}

void SdlFrontEnd::DrawSprite(const DrawItem& item, const CanvasMapping& map, bool& complete) {
  PixelRect p = SpriteRect(item, map);
  if (std::abs(p.w) < 0.5f || std::abs(p.h) < 0.5f || map.Outside(p, item.rotation)) return;

  const frontend::SpriteCache::Band plain{white_, 0, 1};
  frontend::SpriteCache::Lookup found{white_, false, false, &plain, 1, 1};
  frontend::PixelSize size{};
  if (item.kind == DrawItem::Kind::Sprite) {
    size = frontend::RasterSize(p.w, p.h, maxTexture_);
    found = sprites_->Get(item.sprite, size);
    if (!found.exact) complete = false;
  }
  if (!found.texture) return;
  const bool exact = found.exact, opaque = found.opaque;

  int flip = SDL_FLIP_NONE;
  if (p.w < 0) {
    flip |= SDL_FLIP_HORIZONTAL;
    p.x += p.w;
    p.w = -p.w;
  }
  if (p.h < 0) {
    flip |= SDL_FLIP_VERTICAL;
    p.y += p.h;
    p.h = -p.h;
  }
  SDL_FRect dst{p.x, p.y, p.w, p.h};
  if (item.kind == DrawItem::Kind::Rect && item.rotation == 0) {
    SDL_SetRenderDrawColor(renderer_, Byte(item.color.r), Byte(item.color.g), Byte(item.color.b), Byte(item.color.a));
    SDL_RenderFillRectF(renderer_, &dst);
    return;
  }
  if (exact && item.rotation == 0 && size.w == static_cast<int>(std::lround(p.w)) &&
      size.h == static_cast<int>(std::lround(p.h))) {
    // A picture made for this size lands on whole pixels, so it stays sharp.
    dst = {std::round(p.x), std::round(p.y), static_cast<float>(size.w), static_cast<float>(size.h)};
  }
  const PixelRect whole{dst.x, dst.y, dst.w, dst.h};
  for (size_t i = 0; i < found.bandCount; ++i) {
    const frontend::SpriteCache::Band& band = found.bands[i];
    SDL_Texture* tex = band.texture;
    SDL_SetTextureColorMod(tex, Byte(item.color.r), Byte(item.color.g), Byte(item.color.b));
    SDL_SetTextureAlphaMod(tex, Byte(item.color.a));
    if (opaque) {
      frontend::SetOpaqueBlend(tex, Byte(item.color.a));
      // A solid stand-in (the table after a resize) shows for a frame or two:
      // scaled without filtering it costs the software renderer some 4 ms less
      // of the first frame at the new size.
      SDL_SetTextureScaleMode(tex, exact ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    }
    const PixelRect r = frontend::BandRect(whole, found.rows, band.y, band.h, (flip & SDL_FLIP_VERTICAL) != 0);
    const SDL_FRect part{r.x, r.y, r.w, r.h};
    // A band turns about the centre of the whole picture.
    const SDL_FPoint centre{whole.w / 2, whole.h / 2 - (r.y - whole.y)};
    if (item.rotation == 0 && flip == SDL_FLIP_NONE)
      SDL_RenderCopyF(renderer_, tex, nullptr, &part);
    else
      SDL_RenderCopyExF(renderer_, tex, nullptr, &part, -item.rotation, &centre, static_cast<SDL_RendererFlip>(flip));
  }
}

void SdlFrontEnd::DrawText(const DrawItem& item, const CanvasMapping& map, bool& complete) {
  if (!text_->ok()) return;
  PixelRect p = map.ToPixels(item.rect);
  if (p.w < 0) {
    p.x += p.w;
    p.w = -p.w;
  }
  if (p.h < 0) {
    p.y += p.h;
    p.h = -p.h;
  }
  int px = static_cast<int>(std::lround(static_cast<float>(item.fontSize) * map.scale));
  if (px < 1) return;
  int column = static_cast<int>(item.alignment) % 3;  // left, centre, right
  int row = static_cast<int>(item.alignment) / 3;     // upper, middle, lower
  auto halign = column == 0 ? frontend::HAlign::Left : column == 1 ? frontend::HAlign::Center : frontend::HAlign::Right;
  auto label = text_->Get(item.text, px, item.bold, item.color, std::max(1, static_cast<int>(p.w)), halign,
                          sprites_->BudgetSpent());
  if (!label.exact) complete = false;
  if (!label.texture) return;
  float x = column == 0 ? p.x : column == 1 ? p.x + (p.w - label.w) / 2 : p.x + p.w - label.w;
  float y = row == 0 ? p.y : row == 1 ? p.y + (p.h - label.h) / 2 : p.y + p.h - label.h;
  SDL_Rect dst{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), label.w, label.h};
  SDL_SetTextureAlphaMod(label.texture, Byte(item.color.a));
  SDL_RenderCopy(renderer_, label.texture, nullptr, &dst);
}

bool SdlFrontEnd::DrawFrame(Scene& scene) {
  UpdateScreenSize(scene);
  WorkerHold hold(*sprites_);
  bool complete = Draw(scene, BuildRenderList(scene), 1e9);
  SDL_RenderPresent(renderer_);
  return complete;
}

// Where a sprite lands in pixels, fitted to its picture's aspect when asked.
PixelRect SdlFrontEnd::SpriteRect(const DrawItem& item, const CanvasMapping& map) const {
  PixelRect p = map.ToPixels(item.rect);
  if (item.preserveAspect && item.kind == DrawItem::Kind::Sprite) {
    art::SpriteSize natural = art::DefaultSize(item.sprite);
    p = frontend::FitPreserveAspect(p, natural.width, natural.height);
  }
  return p;
}

// The last item that hides everything before it: an opaque table background
// over the whole target (a menu's own felt over the table); none when no item does.
std::optional<size_t> SdlFrontEnd::CoveringItem(const std::vector<DrawItem>& items, const CanvasMapping& map) const {
  for (size_t i = items.size(); i-- > 0;) {
    const DrawItem& item = items[i];
    if (item.kind != DrawItem::Kind::Sprite || item.rotation != 0 || item.color.a < 1 || item.clip ||
        item.sprite.rfind("bg/", 0) != 0)
      continue;
    PixelRect p = SpriteRect(item, map);
    if (p.w > 0 && p.h > 0 && p.x <= 0 && p.y <= 0 && p.x + p.w >= static_cast<float>(map.width) &&
        p.y + p.h >= static_cast<float>(map.height))
      return i;
  }
  return std::nullopt;
}

bool SdlFrontEnd::Draw(const Scene& scene, const std::vector<DrawItem>& items, double rasterBudget) {
  CanvasMapping map{scene.input.screenWidth, scene.input.screenHeight, scene.CanvasScale()};
  sprites_->BeginFrame(rasterBudget, Now());
  text_->BeginFrame();
  SDL_RenderSetClipRect(renderer_, nullptr);
  // Pictures hidden under a full-screen background are not drawn (made
  // meanwhile on the worker, after this frame's own, below), and neither is
  // the black it would cover.
  const std::optional<size_t> covering = CoveringItem(items, map);
  const size_t first = covering.value_or(0);
  if (!covering) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
  }
  bool complete = true;
  std::optional<Rect> currentClip;
  for (size_t i = first; i < items.size(); ++i) {
    const DrawItem& item = items[i];
    if (item.clip != currentClip) {
      currentClip = item.clip;
      if (currentClip) {
        auto c = map.ToClip(*currentClip);
        SDL_Rect r{c.x, c.y, c.w, c.h};
        SDL_RenderSetClipRect(renderer_, &r);
      } else {
        SDL_RenderSetClipRect(renderer_, nullptr);
      }
    }
    if (currentClip && map.ToClip(*currentClip).w * map.ToClip(*currentClip).h == 0) continue;
    if (item.kind == DrawItem::Kind::Text) {
      const double t0 = Now();
      DrawText(item, map, complete);
      const double spent = Now() - t0;
      textSeconds_ += spent;
      sprites_->Charge(spent);
    } else
      DrawSprite(item, map, complete);
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
  // The screen behind is ready when it is uncovered.
  for (size_t i = 0; i < first; ++i) {
    const DrawItem& hidden = items[i];
    if (hidden.kind != DrawItem::Kind::Sprite) continue;
    PixelRect p = SpriteRect(hidden, map);
    if (std::abs(p.w) >= 0.5f && std::abs(p.h) >= 0.5f && !map.Outside(p, hidden.rotation))
      sprites_->Prefetch(hidden.sprite, frontend::RasterSize(std::abs(p.w), std::abs(p.h), maxTexture_));
  }
  sprites_->EndFrame();
  text_->EndFrame();
  return complete;
}

bool SdlFrontEnd::SaveScreenshot(std::string& error) {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4) != 0) {
    error = std::string("cannot read the frame: ") + SDL_GetError();
    return false;
  }
  return frontend::WritePng(config_.screenshot, pixels.data(), w, h, w * 4, error);
}

int SdlFrontEnd::Run(Scene& scene, const std::function<void()>& afterFirstFrame) {
  LoopState loop;
  loop.scripted = config_.frames || config_.afterSeconds || !config_.screenshot.empty();
  loop.lastStats = Now();
  UpdateScreenSize(scene);
  loop.lastTick = loop.lastDue = Now() - frontend::FrameIntervalFor(Application::targetFrameRate);
  loop.forcePresent = true;  // nothing is on screen yet: the first frame is due at once
#ifdef __EMSCRIPTEN__
  RunInBrowser(scene, loop, afterFirstFrame);
#endif
  while (true)
    if (auto status = Frame(scene, loop, afterFirstFrame)) {
      LogRunTotals(loop);
      return *status;
    }
}

#ifdef __EMSCRIPTEN__
namespace {
struct BrowserLoop {
  SdlFrontEnd* frontEnd;
  Scene* scene;
  SdlFrontEnd::LoopState* loop;
  std::function<void()> afterFirstFrame;
  std::function<void()> firstFrameDrawn;  // tells the page, leaves afterFirstFrame for the next call
  bool setUpPending = false;              // the first frame is drawn, afterFirstFrame is still to run
  bool ended = false;
};
BrowserLoop* gBrowserLoop = nullptr;
}  // namespace

// A hidden page gets no animation frames, so the page tells the game at once,
// as a minimised window does: the game pauses (and schedules its reminders).
extern "C" EMSCRIPTEN_KEEPALIVE void ginrummy_page_visible(int visible) {
  if (gBrowserLoop) gBrowserLoop->frontEnd->PageVisible(visible != 0);
}

void SdlFrontEnd::PageVisible(bool visible) {
  LoopState& loop = *gBrowserLoop->loop;
  if (visible == !loop.paused) return;
  if (!visible) CountStillWait(*gBrowserLoop->scene, loop);
  loop.paused = !visible;
  gBrowserLoop->scene->SetApplicationPaused(!visible);
  if (visible) {
    loop.lastTick = loop.lastDue = Now();  // the hidden time is not game time
    loop.forcePresent = true;
  }
}

// The page calls the loop once per animation frame instead: nothing waits, and
// this never returns (main's objects stay alive for the callbacks). The page
// shows a frame only once the call that drew it has returned, so the set-up
// after the first frame (the sound device: up to 70 ms) waits for the next
// call, and the pictures made ahead of need (no worker thread makes them
// here) for the calls after it.
void SdlFrontEnd::RunInBrowser(Scene& scene, LoopState& loop, const std::function<void()>& afterFirstFrame) {
  loop.pagePaced = true;
  gBrowserLoop = new BrowserLoop{this, &scene, new LoopState(loop), afterFirstFrame, [this] {
                                   gBrowserLoop->setUpPending = true;
                                   SignalFirstFrame(stats_.firstFrameMs);
                                 }};
  auto call = [](void* arg) {
    auto* s = static_cast<BrowserLoop*>(arg);
    if (s->ended) {
      emscripten_cancel_main_loop();
      return;
    }
    if (s->setUpPending) {
      s->setUpPending = false;
      if (s->afterFirstFrame) s->afterFirstFrame();
      s->loop->lastTick = s->loop->lastDue = s->frontEnd->Now();  // the set-up is not game time
    } else {
      // The pictures a worker thread would make ahead of need, one a call.
      s->frontEnd->sprites_->MakeQueued();
    }
    if (auto status = s->frontEnd->Frame(*s->scene, *s->loop, s->firstFrameDrawn)) {
      s->ended = true;
      emscripten_cancel_main_loop();
      SignalGameEnded(*status);
    }
  };
  // The first call draws the first frame now, not at the next animation frame
  // (up to 16 ms later): the page shows it as soon as main returns.
  call(gBrowserLoop);
  emscripten_set_main_loop_arg(call, gBrowserLoop, 0, 1);
}
#endif

std::optional<int> SdlFrontEnd::Frame(Scene& scene, LoopState& loop, const std::function<void()>& afterFirstFrame) {
  const double frameInterval = frontend::FrameIntervalFor(Application::targetFrameRate);
  WaitForEvents(scene, loop, frameInterval);
  if (loop.quit) {
    CountStillWait(scene, loop);
    scene.ApplicationQuit();
    return 0;
  }
  if (loop.paused) return std::nullopt;
  const double now = Now();
  const std::optional<double> dueAt = NextTickTime(scene, loop, frameInterval);
  if (!loop.scripted && (!dueAt || *dueAt - now > 0.0005)) return std::nullopt;

  Tick(scene, loop, now, dueAt.value_or(now), frameInterval);
  if (platform_.quitRequested) {
    scene.ApplicationQuit();
    return 0;
  }
  const bool shoot = ScreenshotDue(scene, loop);
  if (!PresentIfChanged(scene, loop, shoot, afterFirstFrame)) {
    scene.ApplicationQuit();
    return 1;
  }
  scene.dirty = false;
  DropUnusedArtIfAsked();
  // Pictures of the window's earlier sizes are gone: so go its labels (and
  // their fonts), which are not drawn at the new size either.
  if (sprites_->Trim(Now())) text_->DropUnused();
  if (shoot) {
    scene.ApplicationQuit();
    return 0;
  }
  if (config_.debug && now - loop.lastStats >= kStatsInterval) LogFrameStats(loop, now);
  return std::nullopt;
}

void SdlFrontEnd::LogRunTotals(const LoopState& loop) {
  if (!loop.firstDone) return;
  const double seconds = Now() - loop.firstAt, cpu = ProcessCpuSeconds() - loop.firstCpu;
  char line[200];
  std::snprintf(line, sizeof line, "since the first frame: %.2f s, %llu ticks, %llu presents, %.0f ms of CPU", seconds,
                static_cast<unsigned long long>(stats_.ticks), static_cast<unsigned long long>(stats_.presents - 1),
                cpu * 1000);
  Debug::Log(line);
}

bool SdlFrontEnd::Animating(const Scene& scene, const LoopState& loop) const {
  return loop.moving || loop.settling || scene.tweens.ActiveCount() > 0 || scene.pendingInput.pointerHeld ||
         loop.incomplete || loop.forcePresent || MainThreadDispatcher::Instance().Pending() > 0;
}

std::optional<double> SdlFrontEnd::NextTickTime(const Scene& scene, const LoopState& loop, double frameInterval) const {
  frontend::PaceInput pace;
  pace.lastTick = loop.lastTick;
  pace.lastDue = loop.lastDue;
  pace.frameInterval = frameInterval;
  pace.animating = Animating(scene, loop);
  pace.inputPending = loop.inputPending;
  if (pace.animating || pace.inputPending) return frontend::NextTickTime(pace);  // the next frame, whatever is due
  pace.nextEventDelay = frontend::RealDelayUntil(scene.NextEventTime(), scene.time, scene.timeScale);
  // The front end's own chores: closing a quiet sound device, dropping the
  // pictures of an old window size.
  const std::optional<double> chore = Time::Earliest(audio_->NextCloseTime(), sprites_->NextTrimTime());
  if (chore) pace.nextEventDelay = Time::Earliest(pace.nextEventDelay, std::max(0.0, *chore - loop.lastTick));
  return frontend::NextTickTime(pace);
}

// Sleeps until an event arrives or the next tick is due, with no time limit
// when nothing is due (a scripted run does not wait; a paused window waits for
// the event that shows it again), then handles every event.
void SdlFrontEnd::WaitForEvents(Scene& scene, LoopState& loop, double frameInterval) {
  loop.waitedStill = !Animating(scene, loop) && !loop.inputPending;
  int timeout = 0;  // milliseconds; -1 waits for the next event
  if (loop.pagePaced) {
    timeout = 0;
  } else if (loop.paused) {
    timeout = -1;
  } else if (!loop.scripted) {
    const std::optional<double> due = NextTickTime(scene, loop, frameInterval);
    timeout = due ? frontend::WaitMilliseconds(*due - Now()) : -1;
  }
  // A frame sees the pointer's last place, at most one press and one release,
  // and handles the press first. So a release ends the frame's pointer events:
  // a move or a new press after it would carry the release to the new place,
  // and the click would be lost (a quick second tap, or two clicks during a
  // slow frame). Such an event waits for the next frame, with every event
  // after it.
  auto take = [&](const SDL_Event& event) {
    const bool pointer =
        event.type == SDL_MOUSEMOTION || (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT);
    if (pointer && scene.pendingInput.pointerUp) {
      loop.heldBack = event;
      return false;
    }
    HandleEvent(event, scene, loop);
    return true;
  };
  if (loop.heldBack) {
    HandleEvent(*loop.heldBack, scene, loop);
    loop.heldBack.reset();
    timeout = 0;
  }
  stats_.lastWaitMilliseconds = timeout;
  if (timeout < 0) stillWaits_.fetch_add(1, std::memory_order_relaxed);
  SDL_Event e;
  if (SDL_WaitEventTimeout(&e, timeout) && take(e))
    while (SDL_PollEvent(&e) && take(e)) {
    }
}

// A still wait is game time like any other, but no frame has counted it yet:
// before the game hears of a pause or a quit, which read what its frames
// counted (the time since start), one frame counts it.
void SdlFrontEnd::CountStillWait(Scene& scene, LoopState& loop) {
  if (loop.scripted || loop.paused || !loop.waitedStill || !loop.firstDone) return;
  const double now = Now();
  Tick(scene, loop, now, now, frontend::FrameIntervalFor(Application::targetFrameRate));
  loop.waitedStill = false;  // counted: later events of this pass find a wait of nothing
}

// A scripted run steps by whole frames; otherwise by the real time since the last tick.
void SdlFrontEnd::Tick(Scene& scene, LoopState& loop, double now, double dueAt, double frameInterval) {
  // After a still wait the whole of it is game time, so countdowns keep real
  // time; while things move, a stall still jumps the clock at most 0.25 s.
  const double maxDelta = frontend::FrameDeltaLimit(loop.waitedStill);
  const double dt = loop.scripted ? frameInterval : frontend::ClampFrameDelta(now - loop.lastTick, maxDelta);
  loop.lastTick = now;
  loop.lastDue = frontend::CadenceBase(dueAt, now, frameInterval);
  loop.inputPending = false;
  loop.settling = loop.waitedStill;
  scene.Tick(dt);
  audio_->Tick(now);
  ++stats_.ticks;
  ++loop.statTicks;
}

// The scripted run's last frame: after its game time, or its count of frames
// (one when only a screenshot is asked for).
bool SdlFrontEnd::ScreenshotDue(const Scene& scene, const LoopState& loop) const {
  if (!loop.scripted) return false;
  if (config_.afterSeconds) return scene.unscaledTime + 1e-9 >= *config_.afterSeconds;
  return stats_.ticks >= static_cast<uint64_t>(config_.frames.value_or(1));
}

// Draws and presents the frame when its picture changed (or must be drawn
// again), writing the screenshot first when `shoot`. False when the
// screenshot could not be written.
bool SdlFrontEnd::PresentIfChanged(Scene& scene, LoopState& loop, bool shoot,
                                   const std::function<void()>& afterFirstFrame) {
  std::vector<DrawItem> items = BuildRenderList(scene);
  const uint64_t fingerprint = frontend::FrameFingerprint(items);
  const bool changed = !loop.havePresented || fingerprint != loop.presented;
  loop.moving = changed;
  if (!changed && !loop.forcePresent && !loop.incomplete && !shoot) return true;
  // The first frame and a screenshot are drawn whole; later frames keep to the
  // budget. The first frame at a new size also pays for the window's new
  // surface, so it makes the least: the rest stands in scaled for a frame or two.
  const double budget = (!loop.firstDone || shoot) ? 1e9
                        : loop.sizeChanged         ? kLeastRasterBudget
                                                   : frontend::RasterBudget(loop.lastOtherWork, kFrameSeconds,
                                                                            kLeastRasterBudget, kRasterBudget);
  const double drawStart = Now();
  textSeconds_ = 0;
  const double rasterBefore = sprites_->rasterSeconds;
  const uint64_t madeBefore = sprites_->rasterized;
  std::optional<WorkerHold> hold(std::in_place, *sprites_);
  loop.incomplete = !Draw(scene, items, budget);
  if (shoot && !config_.screenshot.empty()) {
    std::string error;
    if (!SaveScreenshot(error)) {
      std::fprintf(stderr, "gin-rummy: %s\n", error.c_str());
      return false;
    }
    Debug::Log("screenshot written to " + config_.screenshot);
  }
  const double presentStart = Now();
  SDL_RenderPresent(renderer_);
  hold.reset();
  const double drawMs = (Now() - drawStart) * 1000, presentMs = (Now() - presentStart) * 1000;
  loop.lastOtherWork = std::max(0.0, drawMs / 1000 - (sprites_->rasterSeconds - rasterBefore));
  if (loop.sizeChanged || (loop.firstDone && drawMs > 16)) {
    char line[200];
    std::snprintf(line, sizeof line,
                  "%s frame at %dx%d: %.1f ms (%.1f ms of it presenting, %.1f ms labels, %llu pictures in %.1f ms)",
                  loop.sizeChanged ? "first" : "slow", scene.input.screenWidth, scene.input.screenHeight, drawMs,
                  presentMs, textSeconds_ * 1000, static_cast<unsigned long long>(sprites_->rasterized - madeBefore),
                  (sprites_->rasterSeconds - rasterBefore) * 1000);
    Debug::Log(line);
    loop.sizeChanged = false;
  }
  loop.presented = fingerprint;
  loop.havePresented = true;
  loop.forcePresent = false;
  ++stats_.presents;
  ++loop.statPresents;
  if (!loop.firstDone) FirstFramePresented(loop, afterFirstFrame);
  return true;
}

void SdlFrontEnd::FirstFramePresented(LoopState& loop, const std::function<void()>& afterFirstFrame) {
  loop.firstDone = true;
  if (config_.startCounter)
    stats_.firstFrameMs = 1000.0 * static_cast<double>(SDL_GetPerformanceCounter() - config_.startCounter) /
                          static_cast<double>(SDL_GetPerformanceFrequency());
  char line[160];
  std::snprintf(line, sizeof line, "first frame presented %.1f ms after start (%llu sprites drawn in %.1f ms)",
                stats_.firstFrameMs, static_cast<unsigned long long>(sprites_->rasterized),
                sprites_->rasterSeconds * 1000);
  Debug::Log(line);
  if (afterFirstFrame) afterFirstFrame();
  loop.lastTick = loop.lastDue = Now();  // the set-up above is not game time
  loop.firstAt = loop.lastTick;
  loop.firstCpu = ProcessCpuSeconds();
  loop.statTicks = loop.statPresents = 0;
  loop.lastStats = loop.firstAt;
}

void SdlFrontEnd::DropUnusedArtIfAsked() {
  if (!platform_.unloadRequested) return;
  platform_.unloadRequested = false;
  sprites_->DropUnused();
  text_->DropUnused();
}

void SdlFrontEnd::LogFrameStats(LoopState& loop, double now) {
  const double seconds = now - loop.lastStats;
  char line[200];
  std::snprintf(
      line, sizeof line, "frames: %.1f ticks/s, %.1f presents/s; sprites: %zu textures, %.1f MB, %llu made in %.0f ms",
      loop.statTicks / seconds, loop.statPresents / seconds, sprites_->textureCount(), sprites_->bytes() / 1048576.0,
      static_cast<unsigned long long>(sprites_->rasterized), sprites_->rasterSeconds * 1000);
  Debug::Log(line);
  loop.lastStats = now;
  loop.statTicks = loop.statPresents = 0;
}
