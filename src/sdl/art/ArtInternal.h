#pragma once

// Shared drawing helpers of the art module. Everything here runs under the
// module's lock (taken by RenderSprite), so the caches need no locking.

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "sdl/art/Art.h"

namespace art::detail {

enum class Suit : int { Heart = 0, Diamond = 1, Club = 2, Spade = 3 };

// The module's lock, for drawing outside RenderSprite (the icon).
std::mutex& ArtMutex();
// A drawn w x h image surface into straight-alpha pixels.
void CopyUnpremultiplied(cairo_surface_t* surface, int w, int h, Pixmap& out);

void SetRgb(cairo_t* cr, uint32_t rgb, double alpha = 1.0);
void AddColorStop(cairo_pattern_t* pattern, double offset, uint32_t rgb, double alpha = 1.0);
// Mixes two 0xRRGGBB colours; t = 0 gives a, 1 gives b.
uint32_t Mix(uint32_t a, uint32_t b, double t);

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r);

// A path built once in its own unit coordinates and appended under the
// current transformation afterwards: cheap to redraw at any size.
const cairo_path_t* CachedPath(const std::string& key, const std::function<void(cairo_t*)>& build);
void AppendCached(cairo_t* cr, const std::string& key, const std::function<void(cairo_t*)>& build);

// Suit symbol centred on (cx, cy), `size` units wide for a heart (the others
// keep their own proportions), turned upside down when `flipped`.
void AppendSuit(cairo_t* cr, Suit suit, double cx, double cy, double size, bool flipped = false);
void FillSuit(cairo_t* cr, Suit suit, double cx, double cy, double size, uint32_t rgb, bool flipped = false);

enum class TextAlign { Center, Left };

// Text with capital letters `capHeight` units tall, vertically centred on cy
// by the capitals; horizontally centred on x by its ink (or starting at x for
// Left); squeezed horizontally to fit maxWidth (0: no limit). Uses the current
// source. With `asPath` the outline is left as the current path instead.
void DrawText(cairo_t* cr, const std::string& text, double x, double cy, double capHeight, double maxWidth, bool bold,
              TextAlign align = TextAlign::Center, bool asPath = false);

// Draw functions: each paints a full sprite on a cleared surface of w x h pixels.
bool DrawFace(cairo_t* cr, int w, int h, int skin, Suit suit, int rank);
bool DrawBack(cairo_t* cr, int w, int h, int index);
bool DrawBackIcon(cairo_t* cr, int w, int h, int index);
bool DrawBackground(cairo_t* cr, cairo_surface_t* surface, int w, int h, int index);
bool DrawBackgroundIcon(cairo_t* cr, cairo_surface_t* surface, int w, int h, int index);
void DrawShadow(cairo_t* cr, cairo_surface_t* surface, int w, int h);
bool DrawMeldMark(cairo_t* cr, int w, int h, int index);
bool DrawBadge(cairo_t* cr, int w, int h, const std::string& kind);
bool DrawUi(cairo_t* cr, int w, int h, const std::string& kind);

inline constexpr int kFaceSkins = 3;
inline constexpr int kBacks = 4;
inline constexpr int kBackgrounds = 4;

}  // namespace art::detail
