#pragma once
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "sdl/FrameMath.h"

namespace frontend {

// Straight-alpha ARGB8888 pixels of a handle at an exact size; false for a
// handle the rasteriser does not know.
using Rasterizer = std::function<bool(const std::string& handle, int w, int h, std::vector<uint32_t>& pixels)>;

// A flat stand-in for pictures the art cannot draw: a rounded card shape
// (full rectangle for table backgrounds) in a colour derived from the handle.
void PlaceholderSprite(const std::string& handle, int w, int h, std::vector<uint32_t>& pixels);

// Textures of sprite handles at the pixel sizes they are drawn at. Pictures
// are rasterised at their exact size, so they stay crisp at any window size.
// While a size animates, a frame that has used up its rasterising time draws
// the nearest size already made instead and reports the picture incomplete.
class SpriteCache {
 public:
  SpriteCache(SDL_Renderer* renderer, Rasterizer rasterizer, size_t byteBudget = 160u << 20);
  ~SpriteCache();
  SpriteCache(const SpriteCache&) = delete;
  SpriteCache& operator=(const SpriteCache&) = delete;

  struct Lookup {
    SDL_Texture* texture = nullptr;
    bool exact = false;
  };
  void BeginFrame(double rasterBudgetSeconds);
  Lookup Get(const std::string& handle, PixelSize size);
  // Evicts least recently used textures beyond the budget (never this frame's).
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
    SDL_Texture* texture = nullptr;
    uint64_t lastUsed = 0;
  };
  SDL_Texture* Make(const std::string& handle, PixelSize size);
  void Remove(const std::string& handle, size_t index);

  SDL_Renderer* renderer_;
  Rasterizer rasterizer_;
  size_t budget_;
  size_t bytes_ = 0;
  uint64_t frame_ = 0;
  double frameSpent_ = 0, frameBudget_ = 0;
  std::unordered_map<std::string, std::vector<Entry>> entries_;
  std::unordered_set<std::string> unknown_;  // logged once each
  std::vector<uint32_t> scratch_;
};

}  // namespace frontend
