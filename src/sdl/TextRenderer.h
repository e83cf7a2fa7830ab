#pragma once
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

#include "engine/Math.h"
#include "sdl/TextLayout.h"

namespace frontend {

// Labels through SDL_ttf: rich-text runs coloured per run, wrapped to a width,
// each distinct label kept as one texture. The label's own colour is baked
// in at full opacity; the caller applies the label's alpha when drawing, so
// a fade does not make a new texture every frame.
class TextRenderer {
 public:
  TextRenderer(SDL_Renderer* renderer, std::string regularFont, std::string boldFont);
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  // False when no font could be opened: labels are then not drawn.
  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }

  struct Label {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
  };
  Label Get(const std::string& text, int pixelSize, bool bold, Color base, int wrapWidth, HAlign align);

  void BeginFrame() { ++frame_; }
  void EndFrame();    // keeps the cache within its budget
  void DropUnused();  // every label and font the last frame did not use
  size_t textureCount() const { return labels_.size(); }

 private:
  TTF_Font* Font(int pixelSize, bool bold);
  struct Entry {
    Label label;
    size_t bytes = 0;
    uint64_t lastUsed = 0;
  };
  void Evict(bool unusedOnly);

  SDL_Renderer* renderer_;
  std::string regular_, bold_;
  bool ok_ = false;
  std::string error_;
  uint64_t frame_ = 0;
  size_t bytes_ = 0;
  std::unordered_map<std::string, Entry> labels_;
  struct FontEntry {
    TTF_Font* font = nullptr;
    uint64_t lastUsed = 0;
  };
  std::map<std::pair<int, bool>, FontEntry> fonts_;
};

}  // namespace frontend
