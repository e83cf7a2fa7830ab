#include "sdl/SpriteCache.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/Log.h"
#include "engine/Threads.h"

namespace frontend {

void PlaceholderSprite(const std::string& handle, int w, int h, std::vector<uint32_t>& pixels) {
  uint32_t hash = 2166136261u;
  for (unsigned char c : handle) hash = (hash ^ c) * 16777619u;
  // Mid-bright colours only, so a placeholder never vanishes on the felt or in the dark.
  uint32_t r = 64 + (hash & 0x7f), g = 64 + ((hash >> 8) & 0x7f), b = 64 + ((hash >> 16) & 0x7f);
  uint32_t fill = 0xff000000u | r << 16 | g << 8 | b;
  uint32_t edge = 0xff000000u | (r / 2) << 16 | (g / 2) << 8 | (b / 2);
  pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), fill);
  if (handle.rfind("bg/", 0) == 0) return;

  const float radius = std::max(1.0f, std::min(w, h) * 0.08f);
  const float border = std::max(1.0f, std::min(w, h) * 0.02f);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Distance from the pixel centre to the inside of the rounded outline.
      float px = x + 0.5f, py = y + 0.5f;
      float qx = std::max(radius - px, px - (w - radius)), qy = std::max(radius - py, py - (h - radius));
      float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
      float cover = std::clamp(0.5f - outside, 0.0f, 1.0f);
      uint32_t colour = outside > -border ? edge : fill;
      uint32_t a = static_cast<uint32_t>(std::lround(cover * 255));
      pixels[static_cast<size_t>(y) * w + x] = (colour & 0xffffffu) | a << 24;
    }
  }
}

bool Opaque(const std::vector<uint32_t>& pixels) {
  return std::all_of(pixels.begin(), pixels.end(), [](uint32_t p) { return p >= 0xff000000u; });
}

void SetOpaqueBlend(SDL_Texture* texture, uint8_t alpha) {
  SDL_SetTextureBlendMode(texture, alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
}

SpriteCache::SpriteCache(SDL_Renderer* renderer, Rasterizer rasterizer, size_t byteBudget)
    : renderer_(renderer), rasterizer_(std::move(rasterizer)), budget_(byteBudget) {
  SDL_RendererInfo info{};
  if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0 && !(info.flags & SDL_RENDERER_SOFTWARE))
    opaqueFormat_ = SDL_PIXELFORMAT_ARGB8888;
}

SpriteCache::~SpriteCache() {
  if (worker_.joinable()) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
      queue_.clear();
    }
    wake_.notify_all();
    worker_.join();
  }
  for (Job& job : uploading_) Destroy(job.bands);
  Clear();
}

void SpriteCache::Clear() {
  for (auto& [handle, list] : entries_)
    for (auto& e : list) Destroy(e.bands);
  entries_.clear();
  bytes_ = 0;
}

size_t SpriteCache::textureCount() const {
  size_t n = 0;
  for (auto& [handle, list] : entries_) n += list.size();
  return n;
}

void SpriteCache::BeginFrame(double rasterBudgetSeconds, double now) {
  ++frame_;
  frameSpent_ = 0;
  frameBudget_ = rasterBudgetSeconds;
  now_ = now;
  asked_.clear();
}

// Pixels of a handle, a placeholder when the art has none. Runs on either thread.
// True when the art had the picture (else a placeholder).
bool SpriteCache::Rasterize(const std::string& handle, PixelSize size, std::vector<uint32_t>& pixels) {
  pixels.clear();
  if (rasterizer_ && rasterizer_(handle, size.w, size.h, pixels) &&
      pixels.size() == static_cast<size_t>(size.w) * static_cast<size_t>(size.h))
    return true;
  PlaceholderSprite(handle, size.w, size.h, pixels);
  return false;
}

// An opaque picture (a table's background) is copied rather than blended.
// SDL's software renderer takes it in the window's own format, without alpha:
// then that is a plain copy, and its scaling needs no intermediate picture. A
// GPU renderer keeps the format of the other pictures: it draws each format
// with a shader program of its own, which a page makes while its first frame waits.
// The pixels are the same either way, as a solid pixel blends to itself.
SDL_Texture* SpriteCache::NewTexture(PixelSize size, bool opaque) {
  SDL_Texture* tex = SDL_CreateTexture(renderer_, opaque ? opaqueFormat_ : Uint32{SDL_PIXELFORMAT_ARGB8888},
                                       SDL_TEXTUREACCESS_STATIC, size.w, size.h);
  if (tex) SDL_SetTextureBlendMode(tex, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  return tex;
}

SpriteCache::Entry& SpriteCache::Add(const std::string& handle, PixelSize size, std::vector<Band> bands,
                                     bool opaque) {
  auto& list = entries_[handle];
  list.push_back({size, std::move(bands), opaque, frame_, now_});
  bytes_ += static_cast<size_t>(size.w) * static_cast<size_t>(size.h) * 4;
  return list.back();
}

SpriteCache::Lookup SpriteCache::Found(const Entry& e, bool exact) const {
  return {e.bands.front().texture, exact, e.opaque, e.bands.data(), e.bands.size(), e.size.h};
}

void SpriteCache::Destroy(std::vector<Band>& bands) {
  for (Band& band : bands) SDL_DestroyTexture(band.texture);
  bands.clear();
}

SDL_Texture* SpriteCache::Make(const std::string& handle, PixelSize size, bool& opaque) {
  uint64_t t0 = SDL_GetPerformanceCounter();
  if (!Rasterize(handle, size, scratch_) && unknown_.insert(handle).second)
    Debug::LogWarning("no art for sprite \"" + handle + "\", drawing a placeholder");
  opaque = Opaque(scratch_);
  SDL_Texture* tex = NewTexture(size, opaque);
  if (tex)
    SDL_UpdateTexture(tex, nullptr, scratch_.data(), size.w * 4);
  else
    Debug::LogError("cannot create a texture for \"" + handle + "\": " + SDL_GetError());
  double spent =
      static_cast<double>(SDL_GetPerformanceCounter() - t0) / static_cast<double>(SDL_GetPerformanceFrequency());
  frameSpent_ += spent;
  rasterSeconds += spent;
  ++rasterized;
  if (spent > kSlowPictureSeconds) {
    char line[200];
    std::snprintf(line, sizeof line, "slow picture: \"%s\" at %dx%d took %.1f ms", handle.c_str(), size.w, size.h,
                  spent * 1000);
    Debug::Log(line);
  }
  return tex;
}

SpriteCache::Lookup SpriteCache::Get(const std::string& handle, PixelSize size) {
  auto& list = entries_[handle];
  Entry* nearest = nullptr;
  long bestDistance = 0;
  for (auto& e : list) {
    if (e.size == size) {
      e.lastUsed = frame_;
      e.lastUsedAt = now_;
      return Found(e, true);
    }
    long d = std::labs(static_cast<long>(e.size.w) - size.w) + std::labs(static_cast<long>(e.size.h) - size.h);
    if (!nearest || d < bestDistance) {
      nearest = &e;
      bestDistance = d;
    }
  }
  // A frame without a time limit (the first, a screenshot) makes everything at once.
  const bool large = static_cast<long>(size.w) * size.h >= kBackgroundPixels && frameBudget_ < 1;
  if (nearest && (large || BudgetSpent())) {
    if (large) Request(handle, size);
    asked_.insert({handle, {size.w, size.h}});
    nearest->lastUsed = frame_;
    nearest->lastUsedAt = now_;
    return Found(*nearest, false);
  }
  bool opaque = false;
  SDL_Texture* tex = Make(handle, size, opaque);
  if (!tex) return {};
  return Found(Add(handle, size, {{tex, 0, size.h}}, opaque), true);
}

void SpriteCache::Prefetch(const std::string& handle, PixelSize size) {
  auto it = entries_.find(handle);
  if (it != entries_.end())
    for (auto& e : it->second)
      if (e.size == size) {
        // Kept as if drawn: it is on screen, only hidden for now.
        e.lastUsed = frame_;
        e.lastUsedAt = now_;
        return;
      }
  Request(handle, size);
  asked_.insert({handle, {size.w, size.h}});
}

void SpriteCache::Request(const std::string& handle, PixelSize size) {
  if (!requested_.insert({handle, {size.w, size.h}}).second) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back({handle, size, {}});
  }
  if constexpr (!kHaveThreads) return;  // made by MakeQueued
  if (!worker_.joinable()) worker_ = std::thread([this] { WorkerLoop(); });
  wake_.notify_one();
}

void SpriteCache::HoldWorker(bool held) {
  if constexpr (!kHaveThreads) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    held_ = held;
  }
  if (!held) wake_.notify_one();
}

bool SpriteCache::BackgroundBusy() const { return !requested_.empty(); }

void SpriteCache::MakeQueued() {
  if constexpr (kHaveThreads) return;
  std::lock_guard<std::mutex> lock(mutex_);
  if (queue_.empty()) return;
  Job job = std::move(queue_.front());
  queue_.pop_front();
  job.placeholder = !Rasterize(job.handle, job.size, job.pixels);
  job.opaque = Opaque(job.pixels);
  finished_.push_back(std::move(job));
}

void SpriteCache::WorkerLoop() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    wake_.wait(lock,
               [this] { return stopping_ || (!held_ && (!queue_.empty() || !discarded_.empty() || trimHeap_)); });
    if (stopping_) return;
    if (!discarded_.empty()) {
      std::vector<std::vector<uint32_t>> freed;
      freed.swap(discarded_);
      lock.unlock();
      freed.clear();
      lock.lock();
      continue;
    }
    if (trimHeap_) {  // after freeing what was discarded
      trimHeap_ = false;
      lock.unlock();
      TrimHeap();
      lock.lock();
      continue;
    }
    Job job = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    job.placeholder = !Rasterize(job.handle, job.size, job.pixels);
    job.opaque = Opaque(job.pixels);
    lock.lock();
    finished_.push_back(std::move(job));
    if (wakeUp_) {
      lock.unlock();
      wakeUp_();
      lock.lock();
    }
  }
}

// Takes what the worker made and hands it to the renderer band by band,
// within the frame's budget (at least one band a frame, all of it when the
// frame has no limit); a size made meanwhile on this thread wins. What this
// frame no longer asked for is dropped first (see DropUnasked).
void SpriteCache::TakeFinished() {
  if (requested_.empty()) return;
  DropUnasked();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Job& job : finished_) uploading_.push_back(std::move(job));
    finished_.clear();
  }
  UploadFinished();
}

void SpriteCache::UploadFinished() {
  const uint64_t t0 = SDL_GetPerformanceCounter();
  auto spent = [&] {
    return static_cast<double>(SDL_GetPerformanceCounter() - t0) / static_cast<double>(SDL_GetPerformanceFrequency());
  };
  bool banded = false;
  while (!uploading_.empty() && (!banded || frameSpent_ + spent() < frameBudget_)) {
    Job& job = uploading_.front();
    auto made = entries_.find(job.handle);
    const bool superseded = made != entries_.end() && std::any_of(made->second.begin(), made->second.end(),
                                                                  [&](const Entry& e) { return e.size == job.size; });
    auto drop = [&] {
      Destroy(job.bands);
      Release(job);
      uploading_.pop_front();
    };
    if (superseded) {
      drop();
      continue;
    }
    const int rows = std::min(static_cast<int>(std::max(1L, kUploadBandPixels / job.size.w)),
                              job.size.h - job.rowsUploaded);
    SDL_Texture* band = NewTexture({job.size.w, rows}, job.opaque);
    if (!band) {
      Debug::LogError("cannot create a texture for \"" + job.handle + "\": " + SDL_GetError());
      drop();
      continue;
    }
    SDL_UpdateTexture(band, nullptr, job.pixels.data() + static_cast<size_t>(job.rowsUploaded) * job.size.w,
                      job.size.w * 4);
    job.bands.push_back({band, job.rowsUploaded, rows});
    job.rowsUploaded += rows;
    banded = true;
    if (job.rowsUploaded < job.size.h) continue;
    Add(job.handle, job.size, std::move(job.bands), job.opaque);
    ++rasterized;
    if (job.placeholder && unknown_.insert(job.handle).second)
      Debug::LogWarning("no art for sprite \"" + job.handle + "\", drawing a placeholder");
    Release(job);
    uploading_.pop_front();
  }
  frameSpent_ += spent();
}

// A job done with: no longer asked of the worker, its pixels freed (by the
// worker where there is one: unmapping is slow).
void SpriteCache::Release(Job& job) {
  requested_.erase({job.handle, {job.size.w, job.size.h}});
  if constexpr (kHaveThreads) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      discarded_.push_back(std::move(job.pixels));
    }
    wake_.notify_one();
  }
}

// Drops what the worker made, or is handing over, that the last frame did not
// ask for: a size the window was resized past while it was made. Its texture
// alone can take longer than a frame to make.
void SpriteCache::DropUnasked() {
  auto unasked = [this](const Job& job) { return !asked_.count({job.handle, {job.size.w, job.size.h}}); };
  {
    // Finished ones join those being handed over, and both are dropped below.
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = finished_.begin(); it != finished_.end();) {
      if (unasked(*it)) {
        uploading_.push_back(std::move(*it));
        it = finished_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto it = uploading_.begin(); it != uploading_.end();) {
    if (!unasked(*it)) {
      ++it;
      continue;
    }
    Destroy(it->bands);
    Release(*it);
    it = uploading_.erase(it);
  }
}

bool SpriteCache::Trim(double now) {
  DropUnasked();
  size_t freed = 0;
  for (auto it = entries_.begin(); it != entries_.end();) {
    auto& list = it->second;
    double newest = 0;
    for (auto& e : list) newest = std::max(newest, e.lastUsedAt);
    for (size_t i = list.size(); i-- > 0 && list.size() > 1;) {
      if (list[i].lastUsedAt >= newest || now - list[i].lastUsedAt < kSupersededSeconds) continue;
      const size_t bytes = static_cast<size_t>(list[i].size.w) * static_cast<size_t>(list[i].size.h) * 4;
      bytes_ -= bytes;
      freed += bytes;
      Destroy(list[i].bands);
      list.erase(list.begin() + static_cast<long>(i));
    }
    it = list.empty() ? entries_.erase(it) : std::next(it);
  }
  if (freed < (4u << 20)) return freed > 0;
  if (!worker_.joinable()) {
    TrimHeap();
    return true;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    trimHeap_ = true;
  }
  wake_.notify_one();
  return true;
}

void SpriteCache::TrimHeap() {
#ifdef __GLIBC__
  // Large textures live in the heap; without this the process keeps their pages.
  malloc_trim(0);
#endif
}

std::optional<double> SpriteCache::NextTrimTime() const {
  std::optional<double> next;
  for (const auto& [handle, list] : entries_) {
    if (list.size() < 2) continue;
    double newest = 0;
    for (const Entry& e : list) newest = std::max(newest, e.lastUsedAt);
    for (const Entry& e : list)
      if (e.lastUsedAt < newest && (!next || e.lastUsedAt + kSupersededSeconds < *next))
        next = e.lastUsedAt + kSupersededSeconds;
  }
  return next;
}

void SpriteCache::Remove(const std::string& handle, size_t index) {
  auto& list = entries_[handle];
  bytes_ -= static_cast<size_t>(list[index].size.w) * static_cast<size_t>(list[index].size.h) * 4;
  Destroy(list[index].bands);
  list.erase(list.begin() + static_cast<long>(index));
  if (list.empty()) entries_.erase(handle);
}

void SpriteCache::EndFrame() {
  TakeFinished();
  if (bytes_ <= budget_) return;
  struct Candidate {
    uint64_t lastUsed;
    std::string handle;
    PixelSize size;
  };
  std::vector<Candidate> old;
  for (auto& [handle, list] : entries_)
    for (auto& e : list)
      if (e.lastUsed < frame_) old.push_back({e.lastUsed, handle, e.size});
  std::sort(old.begin(), old.end(), [](const Candidate& a, const Candidate& b) { return a.lastUsed < b.lastUsed; });
  for (auto& c : old) {
    if (bytes_ <= budget_) break;
    auto& list = entries_[c.handle];
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i].size == c.size) {
        Remove(c.handle, i);
        break;
      }
  }
}

void SpriteCache::DropUnused() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    auto& list = it->second;
    for (size_t i = list.size(); i-- > 0;) {
      if (list[i].lastUsed >= frame_) continue;
      bytes_ -= static_cast<size_t>(list[i].size.w) * static_cast<size_t>(list[i].size.h) * 4;
      Destroy(list[i].bands);
      list.erase(list.begin() + static_cast<long>(i));
    }
    it = list.empty() ? entries_.erase(it) : std::next(it);
  }
}

}  // namespace frontend
