#pragma once
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Math.h"
#include "sdl/TextLayout.h"

namespace frontend {

// Labels through SDL_ttf: rich-text runs coloured per run, wrapped to a width,
// each distinct label kept as one texture. The label's own colour is baked
// in at full opacity; the caller applies the label's alpha when drawing, so
// a fade does not make a new texture every frame. Like the pictures, a label
// can stand in scaled at a size it was not made for while a frame has no
// time left to make it (the first frames after a resize).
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
    int w = 0, h = 0;    // the size to draw it at
    bool exact = true;   // false: the label of another size, scaled to this one
  };
  // The label at this size. With `mayStandIn`, a label made at other sizes
  // but not at this one is not made now: the nearest size stands in, scaled.
  Label Get(const std::string& text, int pixelSize, bool bold, Color base, int wrapWidth, HAlign align,
            bool mayStandIn = false);

  void BeginFrame() { ++frame_; }
  void EndFrame();    // keeps the cache within its budget
  void DropUnused();  // every label and font the last frame did not use
  size_t textureCount() const { return count_; }

 private:
  TTF_Font* Font(int pixelSize, bool bold);
  // One size of a label: its text, weight, colour and alignment are the key
  // of the list it is in.
  struct Entry {
    int pixelSize = 0, wrapWidth = 0;
    Label label;
    size_t bytes = 0;
    uint64_t lastUsed = 0;
  };
  Label Make(const std::string& text, int pixelSize, bool bold, Color base, int wrapWidth, HAlign align,
             size_t& bytes);
  void Evict(bool unusedOnly);

  // A font file's bytes, read once: each size is opened from them. Opened from
  // the file, every size read it again in small pieces, a seek and a read per
  // glyph, some hundreds of system calls for each size a resize asked for.
  struct FontFile {
    struct Free {
      void operator()(void* p) const { SDL_free(p); }
    };
    std::unique_ptr<void, Free> data;
    size_t size = 0;
  };
  // Null, with the reason for TTF_GetError, when the file cannot be read.
  SDL_RWops* OpenFontFile(const std::string& path);

  SDL_Renderer* renderer_;
  std::string regular_, bold_;
  std::map<std::string, FontFile> files_;  // before fonts_: freed after them
  bool ok_ = false;
  std::string error_;
  uint64_t frame_ = 0;
  size_t bytes_ = 0, count_ = 0;
  std::unordered_map<std::string, std::vector<Entry>> labels_;
  struct FontEntry {
    TTF_Font* font = nullptr;
    uint64_t lastUsed = 0;
  };
  std::map<std::pair<int, bool>, FontEntry> fonts_;
};

}  // namespace frontend
