#pragma once
#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/RenderList.h"
#include "sdl/DesktopPlatform.h"
#include "sdl/FrameMath.h"

class Scene;
class SdlAudio;

namespace frontend {
class SpriteCache;
class TextRenderer;
}  // namespace frontend

struct FrontEndConfig {
  int width = 1280, height = 720;  // window size in screen coordinates
  bool fullscreen = false;
  std::string title = "Gin Rummy";
  std::string fontFile;  // empty: fontconfig's "DejaVu Sans" (or GINRUMMY_FONT)
  // Scripted runs: fixed frame steps without waiting, then a screenshot or quit.
  std::optional<int> frames;
  std::optional<double> afterSeconds;
  std::string screenshot;
  bool debug = false;         // frame statistics in the log every few seconds
  uint64_t startCounter = 0;  // SDL_GetPerformanceCounter() at process start, for the first-frame figure
};

// The SDL2 window: turns events into the scene's input, ticks the scene at
// the requested rate while anything moves, and draws the render list when it
// changed. A still window sleeps until an event, the next time something is
// due (Scene::NextEventTime, the front end's own chores) or work handed to
// the main thread (MainThreadDispatcher) wakes it.
class SdlFrontEnd {
 public:
  explicit SdlFrontEnd(FrontEndConfig config);
  ~SdlFrontEnd();
  SdlFrontEnd(const SdlFrontEnd&) = delete;
  SdlFrontEnd& operator=(const SdlFrontEnd&) = delete;

  // Opens the window, the renderer and the fonts; false with a message.
  bool Open(std::string& error);
  // Runs frames until the window closes or the game quits; `afterFirstFrame`
  // runs once the first frame is on screen (the place for slow set-up such as
  // opening the sound device). Returns the process exit status.
  int Run(Scene& scene, const std::function<void()>& afterFirstFrame = {});
  // Draws and presents one frame of the scene at the window's size, outside
  // the loop (benchmarks of the frame time). False until everything is drawn.
  bool DrawFrame(Scene& scene);

  DesktopPlatform& platform() { return platform_; }
  SdlAudio& audio() { return *audio_; }
  SDL_Window* window() const { return window_; }
  // After Open: why no text can be drawn (no font could be opened), or empty.
  std::string FontProblem() const;

  struct Stats {
    uint64_t ticks = 0, presents = 0;
    double firstFrameMs = 0;       // from startCounter to the first present
    int lastWaitMilliseconds = 0;  // the time limit of the last wait for events; -1: none
  };
  const Stats& stats() const { return stats_; }
  // Waits for events with no time limit so far; readable from any thread.
  uint64_t StillWaits() const { return stillWaits_.load(std::memory_order_relaxed); }
#ifdef __EMSCRIPTEN__
  // The page was hidden or shown again (the browser build's loop only).
  void PageVisible(bool visible);
#endif

  struct LoopState;  // the loop's state between frames

 private:
  // One pass of Run's loop: waits for events or the next tick, ticks and
  // presents when due. The exit status once the loop is over, else nothing.
  std::optional<int> Frame(Scene& scene, LoopState& loop, const std::function<void()>& afterFirstFrame);
#ifdef __EMSCRIPTEN__
  void RunInBrowser(Scene& scene, LoopState& loop, const std::function<void()>& afterFirstFrame);
#endif
  // The steps of Frame.
  void WaitForEvents(Scene& scene, LoopState& loop, double frameInterval);
  bool Animating(const Scene& scene, const LoopState& loop) const;
  std::optional<double> NextTickTime(const Scene& scene, const LoopState& loop, double frameInterval) const;
  void Tick(Scene& scene, LoopState& loop, double now, double dueAt, double frameInterval);
  void CountStillWait(Scene& scene, LoopState& loop);
  bool ScreenshotDue(const Scene& scene, const LoopState& loop) const;
  bool PresentIfChanged(Scene& scene, LoopState& loop, bool shoot, const std::function<void()>& afterFirstFrame);
  void FirstFramePresented(LoopState& loop, const std::function<void()>& afterFirstFrame);
  void DropUnusedArtIfAsked();
  void LogFrameStats(LoopState& loop, double now);
  void LogRunTotals(const LoopState& loop);
  void HandleEvent(const SDL_Event& e, Scene& scene, LoopState& loop);
  void UpdateScreenSize(Scene& scene);
  // Full screen on the desktop's own mode, or back to the window; the choice is stored.
  void ToggleFullscreen();
  // Draws the list to the back buffer; false when some picture was only a stand-in.
  bool Draw(const Scene& scene, const std::vector<DrawItem>& items, double rasterBudget);
  frontend::PixelRect SpriteRect(const DrawItem& item, const frontend::CanvasMapping& map) const;
  std::optional<size_t> CoveringItem(const std::vector<DrawItem>& items, const frontend::CanvasMapping& map) const;
  void DrawSprite(const DrawItem& item, const frontend::CanvasMapping& map, bool& complete);
  void DrawText(const DrawItem& item, const frontend::CanvasMapping& map, bool& complete);
  bool SaveScreenshot(std::string& error);
  double Now() const;

  FrontEndConfig config_;
  std::unique_ptr<SdlAudio> audio_;
  DesktopPlatform platform_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* white_ = nullptr;  // tinted for turned plain rectangles
  int maxTexture_ = 0;
  std::unique_ptr<frontend::SpriteCache> sprites_;
  std::unique_ptr<frontend::TextRenderer> text_;
  bool sdlStarted_ = false;
  Stats stats_;
  std::atomic<uint64_t> stillWaits_{0};
  double textSeconds_ = 0;  // spent on labels in the last frame drawn
};
