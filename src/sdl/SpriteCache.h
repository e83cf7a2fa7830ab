#pragma once
#include <SDL.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "sdl/FrameMath.h"

namespace frontend {

// Straight-alpha ARGB8888 pixels of a handle at an exact size; false for a
// handle the rasteriser does not know. It must be safe to call from a worker
// thread (the art serialises itself).
using Rasterizer = std::function<bool(const std::string& handle, int w, int h, std::vector<uint32_t>& pixels)>;

// True when every pixel is solid.
bool Opaque(const std::vector<uint32_t>& pixels);

// Sets how an opaque picture (Lookup::opaque) is drawn at `alpha` (0-255): a
// plain copy when solid, blended through its alpha modulation when faded.
void SetOpaqueBlend(SDL_Texture* texture, uint8_t alpha);

// A flat stand-in for pictures the art cannot draw: a rounded card shape
// (full rectangle for table backgrounds) in a colour derived from the handle.
void PlaceholderSprite(const std::string& handle, int w, int h, std::vector<uint32_t>& pixels);

// Textures of sprite handles at the pixel sizes they are drawn at. Pictures
// are rasterised at their exact size, so they stay crisp at any window size.
// While a size animates, a frame that has used up its rasterising time draws
// the nearest size already made instead and reports the picture incomplete.
// A large picture (a full-window table after a resize) that has a nearest
// size is made on a worker thread while the old one is drawn scaled, so no
// frame waits for it; pictures a frame hid can be made there ahead of need.
class SpriteCache {
 public:
  // Pictures of at least this many pixels are made on the worker when they can wait.
  static constexpr long kBackgroundPixels = 160 * 1024;
  // A size of a picture left unused this long, while another size of it is in
  // use, is dropped (the sizes of a window before it was resized).
  static constexpr double kSupersededSeconds = 2.0;
  // Pixels in a band of a worker's picture, handed to the renderer one band
  // (and texture) at a time, so that a full-window picture spreads over frames.
  static constexpr long kUploadBandPixels = 512 * 1024;
  // A picture made on the main thread taking longer than this is logged.
  static constexpr double kSlowPictureSeconds = 0.008;

  SpriteCache(SDL_Renderer* renderer, Rasterizer rasterizer, size_t byteBudget = 160u << 20);
  ~SpriteCache();
  SpriteCache(const SpriteCache&) = delete;
  SpriteCache& operator=(const SpriteCache&) = delete;

  // Rows of a picture in a texture of their own. A worker's large picture is
  // handed to the renderer in bands, over frames and within their time, since
  // a window-sized texture takes longer than a frame to create on the
  // software renderer; every other picture is one band.
  struct Band {
    SDL_Texture* texture = nullptr;
    int y = 0, h = 0;  // the picture's rows it holds
  };
  struct Lookup {
    SDL_Texture* texture = nullptr;  // the first band's
    bool exact = false;
    // Every pixel is solid: the texture has no alpha channel and does not
    // blend (see SetOpaqueBlend).
    bool opaque = false;
    // The picture's bands, top to bottom, and its height in rows; valid until
    // the cache is called again.
    const Band* bands = nullptr;
    size_t bandCount = 0;
    int rows = 0;
  };
  // Starts a frame at real time `now` (seconds).
  void BeginFrame(double rasterBudgetSeconds, double now = 0);
  Lookup Get(const std::string& handle, PixelSize size);
  // The frame's time for making pictures is shared with its labels: what they
  // took counts against it, and once it is spent they stand in too.
  void Charge(double seconds) { frameSpent_ += seconds; }
  bool BudgetSpent() const { return frameSpent_ >= frameBudget_; }
  // Asks the worker for a picture this frame does not draw but a later one
  // will (hidden behind the screen on top); nothing when it is made or asked for.
  void Prefetch(const std::string& handle, PixelSize size);
  // True while the worker has pictures to make or to hand over.
  bool BackgroundBusy() const;
  // Called on the worker each time it has finished a picture, so that a loop
  // waiting for events takes it in (or drops it: see Trim). Set it before the
  // first picture is asked for.
  void SetWakeUp(std::function<void()> wakeUp) { wakeUp_ = std::move(wakeUp); }
  // While held, the worker starts no picture and frees no memory: it goes on
  // with the picture it is making and waits before the next. Hold it while a
  // frame is drawn and presented. Mapping or unmapping memory takes the
  // process's lock on its memory map, and the first writes to a window's new
  // picture, after a resize, wait for that lock: a frame at a new size was
  // some milliseconds slower for it.
  void HoldWorker(bool held);
  // Where there are no threads the worker's pictures wait in its queue: makes
  // the oldest of them here, for a loop to call when no frame is being drawn
  // (it is handed over as a worker's picture is). Nothing with a worker.
  void MakeQueued();
  // Drops superseded sizes (see kSupersededSeconds) as of real time `now` and
  // gives the freed memory back (on the worker when there is one). True when
  // it dropped any. It also drops what the worker made that the last frame
  // did not ask for (a size the window has left), which no frame may take.
  bool Trim(double now);
  // The real time at which Trim next has a size to drop; none while every
  // picture has one size only.
  std::optional<double> NextTrimTime() const;
  // Takes in the pictures the worker has finished that this frame asked for
  // (drawn next frame), then evicts least recently used textures beyond the
  // budget (never this frame's).
  void EndFrame();
  // Drops every texture the last frame did not use.
  void DropUnused();
  void Clear();

  size_t bytes() const { return bytes_; }
  size_t textureCount() const;
  uint64_t rasterized = 0;  // pictures made since start
  double rasterSeconds = 0;

 private:
  struct Entry {
    PixelSize size;
    std::vector<Band> bands;
    bool opaque = false;
    uint64_t lastUsed = 0;
    double lastUsedAt = 0;
  };
  struct Job {
    std::string handle;
    PixelSize size;
    std::vector<uint32_t> pixels;  // filled by the worker
    std::vector<Band> bands{};     // while it is uploaded, a band a frame
    int rowsUploaded = 0;
    bool placeholder = false;  // the art had no such picture
    bool opaque = false;
  };
  SDL_Texture* Make(const std::string& handle, PixelSize size, bool& opaque);
  SDL_Texture* NewTexture(PixelSize size, bool opaque);
  bool Rasterize(const std::string& handle, PixelSize size, std::vector<uint32_t>& pixels);
  Entry& Add(const std::string& handle, PixelSize size, std::vector<Band> bands, bool opaque);
  Lookup Found(const Entry& e, bool exact) const;
  static void Destroy(std::vector<Band>& bands);
  void Remove(const std::string& handle, size_t index);
  void Request(const std::string& handle, PixelSize size);
  void TakeFinished();
  void UploadFinished();
  void DropUnasked();
  void Release(Job& job);
  void WorkerLoop();
  static void TrimHeap();

  SDL_Renderer* renderer_;
  Uint32 opaqueFormat_ = SDL_PIXELFORMAT_RGB888;  // of solid pictures (see NewTexture)
  Rasterizer rasterizer_;
  size_t budget_;
  size_t bytes_ = 0;
  uint64_t frame_ = 0;
  double frameSpent_ = 0, frameBudget_ = 0;
  double now_ = 0;
  std::unordered_map<std::string, std::vector<Entry>> entries_;
  std::unordered_set<std::string> unknown_;  // logged once each
  std::vector<uint32_t> scratch_;

  // The worker: asked for pictures through `queue_`, answers in `finished_`.
  std::set<std::pair<std::string, std::pair<int, int>>> requested_;  // main thread only
  std::set<std::pair<std::string, std::pair<int, int>>> asked_;      // of the worker by the last frame
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> queue_, finished_;
  std::vector<std::vector<uint32_t>> discarded_;  // freed by the worker: unmapping is slow
  bool trimHeap_ = false;  // the worker gives freed heap memory back: it takes a few ms
  bool held_ = false;      // see HoldWorker
  std::function<void()> wakeUp_;
  bool stopping_ = false;
  std::deque<Job> uploading_;  // main thread only
  std::thread worker_;
};

}  // namespace frontend
