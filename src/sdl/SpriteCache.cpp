#include "sdl/SpriteCache.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"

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

SpriteCache::SpriteCache(SDL_Renderer* renderer, Rasterizer rasterizer, size_t byteBudget)
    : renderer_(renderer), rasterizer_(std::move(rasterizer)), budget_(byteBudget) {}

SpriteCache::~SpriteCache() { Clear(); }

void SpriteCache::Clear() {
  for (auto& [handle, list] : entries_)
    for (auto& e : list) SDL_DestroyTexture(e.texture);
  entries_.clear();
  bytes_ = 0;
}

size_t SpriteCache::textureCount() const {
  size_t n = 0;
  for (auto& [handle, list] : entries_) n += list.size();
  return n;
}

void SpriteCache::BeginFrame(double rasterBudgetSeconds) {
  ++frame_;
  frameSpent_ = 0;
  frameBudget_ = rasterBudgetSeconds;
}

SDL_Texture* SpriteCache::Make(const std::string& handle, PixelSize size) {
  uint64_t t0 = SDL_GetPerformanceCounter();
  scratch_.clear();
  if (!rasterizer_ || !rasterizer_(handle, size.w, size.h, scratch_) ||
      scratch_.size() != static_cast<size_t>(size.w) * static_cast<size_t>(size.h)) {
    if (unknown_.insert(handle).second)
      Debug::LogWarning("no art for sprite \"" + handle + "\", drawing a placeholder");
    PlaceholderSprite(handle, size.w, size.h, scratch_);
  }
  SDL_Texture* tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, size.w, size.h);
  if (tex) {
    SDL_UpdateTexture(tex, nullptr, scratch_.data(), size.w * 4);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  } else {
    Debug::LogError(std::string("cannot create a texture: ") + SDL_GetError());
  }
  double spent =
      static_cast<double>(SDL_GetPerformanceCounter() - t0) / static_cast<double>(SDL_GetPerformanceFrequency());
  frameSpent_ += spent;
  rasterSeconds += spent;
  ++rasterized;
  return tex;
}

SpriteCache::Lookup SpriteCache::Get(const std::string& handle, PixelSize size) {
  auto& list = entries_[handle];
  Entry* nearest = nullptr;
  long bestDistance = 0;
  for (auto& e : list) {
    if (e.size == size) {
      e.lastUsed = frame_;
      return {e.texture, true};
    }
    long d = std::labs(static_cast<long>(e.size.w) - size.w) + std::labs(static_cast<long>(e.size.h) - size.h);
    if (!nearest || d < bestDistance) {
      nearest = &e;
      bestDistance = d;
    }
  }
  if (nearest && frameSpent_ >= frameBudget_) {
    nearest->lastUsed = frame_;
    return {nearest->texture, false};
  }
  SDL_Texture* tex = Make(handle, size);
  if (!tex) return {nullptr, false};
  list.push_back({size, tex, frame_});
  bytes_ += static_cast<size_t>(size.w) * static_cast<size_t>(size.h) * 4;
  return {tex, true};
}

void SpriteCache::Remove(const std::string& handle, size_t index) {
  auto& list = entries_[handle];
  bytes_ -= static_cast<size_t>(list[index].size.w) * static_cast<size_t>(list[index].size.h) * 4;
  SDL_DestroyTexture(list[index].texture);
  list.erase(list.begin() + static_cast<long>(index));
  if (list.empty()) entries_.erase(handle);
}

void SpriteCache::EndFrame() {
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
      SDL_DestroyTexture(list[i].texture);
      list.erase(list.begin() + static_cast<long>(i));
    }
    it = list.empty() ? entries_.erase(it) : std::next(it);
  }
}

}  // namespace frontend
