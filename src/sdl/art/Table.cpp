// Table backgrounds: felt in a few colours with a soft light in the middle
// and a fine fibre texture, computed per pixel in one pass so it stays crisp
// at any size and is quick to redo when the window is resized.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "sdl/art/ArtInternal.h"

namespace art::detail {

namespace {

struct Felt {
  uint32_t centre, middle, edge;
};

constexpr Felt kFelts[kBackgrounds] = {
    {0x35925A, 0x23703F, 0x0F3D22},  // casino green
    {0x3476B0, 0x205688, 0x0D2A47},  // ocean blue
    {0x9E3440, 0x7A202C, 0x3A0C13},  // burgundy
    {0x4C545E, 0x353B44, 0x15181D},  // graphite
};

uint32_t Hash(int32_t x, int32_t y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 0x8DA6B343u ^ static_cast<uint32_t>(y) * 0xD8163841u ^ seed * 0xCB1AB31Fu;
  h ^= h >> 13;
  h *= 0x5BD1E995u;
  h ^= h >> 15;
  return h;
}

// Signed noise in -1..1 from a hash.
float Signed(uint32_t h) { return static_cast<float>(h & 0xFFFF) / 32767.5f - 1.0f; }

// Smooth value noise on a lattice of `cell` pixels, evaluated a row at a
// time: the lattice is blended along y once per row, and the per-column
// lattice index and weight are computed once per picture.
class NoiseLayer {
 public:
  NoiseLayer(int width, double cell, double yStretch, float amplitude, uint32_t seed)
      : inv_(1.0 / std::max(cell, 1.0)), yStretch_(yStretch), amplitude_(amplitude), seed_(seed) {
    column_.resize(width);
    weight_.resize(width);
    for (int x = 0; x < width; ++x) {
      const double fx = x * inv_;
      column_[x] = static_cast<int32_t>(std::floor(fx));
      const double t = fx - column_[x];
      weight_[x] = static_cast<float>(t * t * (3 - 2 * t));
    }
    lattice_.resize(static_cast<size_t>(width > 0 ? column_.back() + 2 : 1));
  }
  void SetRow(int y) {
    const double fy = y * yStretch_ * inv_;
    const int32_t iy = static_cast<int32_t>(std::floor(fy));
    const double t = fy - iy;
    const float ty = static_cast<float>(t * t * (3 - 2 * t));
    for (size_t ix = 0; ix < lattice_.size(); ++ix) {
      const float a = Signed(Hash(static_cast<int32_t>(ix), iy, seed_));
      const float b = Signed(Hash(static_cast<int32_t>(ix), iy + 1, seed_));
      lattice_[ix] = amplitude_ * (a + (b - a) * ty);
    }
  }
  float At(int x) const {
    const float a = lattice_[column_[x]], b = lattice_[column_[x] + 1];
    return a + (b - a) * weight_[x];
  }

 private:
  double inv_, yStretch_;
  float amplitude_;
  uint32_t seed_;
  std::vector<int32_t> column_;
  std::vector<float> weight_, lattice_;
};

// Paints the whole surface opaque: a radial light from (cx, cy) through the
// felt's three colours, multiplied by a little noise (a broad mottling, a
// finer fibre pattern stretched along x, and per-pixel grain). `unit` is the
// size of one reference unit in pixels.
void PaintFelt(cairo_surface_t* surface, int w, int h, const Felt& felt, double cx, double cy, double radius,
               double unit, uint32_t seed) {
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  NoiseLayer broad(w, 110 * unit, 1, 0.045f, seed), fine(w, 9 * unit, 1, 0.022f, seed + 1);
  NoiseLayer fibre(w, 3.2 * unit, 3, 0.018f, seed + 2);
  // Colour along the light is piecewise linear through three stops; with d
  // in 0..2 it is c0 + (c1 - c0) * min(d, 1) + (c2 - c1) * max(d - 1, 0),
  // which needs no branch and lets the compiler vectorise the row loops.
  float base[3], rise[3], fall[3];
  for (int c = 0; c < 3; ++c) {
    const int shift = 16 - 8 * c;
    const float c0 = (felt.centre >> shift) & 0xFF, c1 = (felt.middle >> shift) & 0xFF,
                c2 = (felt.edge >> shift) & 0xFF;
    base[c] = c0;
    rise[c] = c1 - c0;
    fall[c] = c2 - c1;
  }
  const float scale = static_cast<float>(2.0 / radius);
  std::vector<float> dx2(w), k(w), d(w);
  for (int x = 0; x < w; ++x) {
    const float dx = static_cast<float>((x + 0.5 - cx) * scale);
    dx2[x] = dx * dx;
  }
  for (int y = 0; y < h; ++y) {
    broad.SetRow(y);
    fine.SetRow(y);
    fibre.SetRow(y);
    for (int x = 0; x < w; ++x) k[x] = 1.0f + broad.At(x) + fine.At(x) + fibre.At(x);
    const uint32_t rowSeed = Hash(0, y, seed + 3);
    for (int x = 0; x < w; ++x) {
      uint32_t g = (static_cast<uint32_t>(x) + rowSeed) * 0x9E3779B1u;
      g ^= g >> 15;
      g *= 0x85EBCA77u;
      g ^= g >> 13;
      k[x] += 0.022f * Signed(g);
    }
    const float dy = static_cast<float>((y + 0.5 - cy) * scale);
    for (int x = 0; x < w; ++x) d[x] = std::min(2.0f, std::sqrt(dx2[x] + dy * dy));
    uint32_t* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < w; ++x) {
      const float t0 = std::min(d[x], 1.0f), t1 = std::max(d[x] - 1.0f, 0.0f);
      // Through a signed int, which the vector units convert to (the value is 0..255).
      auto channel = [&](int c) {
        const float v = (base[c] + rise[c] * t0 + fall[c] * t1) * k[x] + 0.5f;
        return static_cast<uint32_t>(static_cast<int32_t>(std::min(255.0f, std::max(0.0f, v))));
      };
      row[x] = 0xFF000000u | channel(0) << 16 | channel(1) << 8 | channel(2);
    }
  }
  cairo_surface_mark_dirty(surface);
}

}  // namespace

bool DrawBackground(cairo_t*, cairo_surface_t* surface, int w, int h, int index) {
  if (index < 0 || index >= kBackgrounds) return false;
  PaintFelt(surface, w, h, kFelts[index], w * 0.5, h * 0.46, 0.68 * std::hypot(w, h), std::min(w / 1920.0, h / 1080.0),
            0x51ED + index);
  return true;
}

bool DrawBackgroundIcon(cairo_t* cr, cairo_surface_t* surface, int w, int h, int index) {
  if (index < 0 || index >= kBackgrounds) return false;
  const double s = std::min(w / 160.0, h / 120.0);
  const double radius = 14 * s, line = std::max(1.0, 3 * s);
  // The icon is small: texture it as if it were a piece of the full table.
  PaintFelt(surface, w, h, kFelts[index], w * 0.5, h * 0.42, 0.75 * std::hypot(w, h), 4 * s, 0x51ED + index);
  // Keep only the rounded tile (DEST_IN clears everything outside the path).
  RoundedRect(cr, 0, 0, w, h, radius);
  cairo_set_operator(cr, CAIRO_OPERATOR_DEST_IN);
  cairo_set_source_rgba(cr, 0, 0, 0, 1);
  cairo_fill(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  RoundedRect(cr, line / 2, line / 2, w - line, h - line, radius - line / 2);
  SetRgb(cr, 0xFFFFFF, 0.55);
  cairo_set_line_width(cr, line);
  cairo_stroke(cr);
  return true;
}

}  // namespace art::detail
