#include "sdl/art/Icon.h"

#include <cairo.h>
#if CAIRO_HAS_SVG_SURFACE  // not in the browser build's cairo; only the icon tool writes SVG
#include <cairo-svg.h>
#endif

#include <mutex>

#include "sdl/art/ArtInternal.h"

namespace art {

using detail::Suit;

namespace {

// The icon is laid out on a 256-unit square.
constexpr double kUnits = 256;
constexpr int kMaxIconSize = 8192;
// A card of the fan, in units (the cards' own 5:7).
constexpr double kFanCardHeight = 150;
constexpr double kFanCardWidth = kFanCardHeight * kCardWidth / kCardHeight;
// The cards turn about a point below the tile, as held in a hand.
constexpr double kPivotX = 128, kPivotY = 264;

// Rounded tile of the first table's felt, with a soft light a little above
// the middle and a thin bright rim so it stands out on a dark panel.
void DrawFeltTile(cairo_t* cr) {
  detail::RoundedRect(cr, 12, 12, 232, 232, 46);
  cairo_pattern_t* felt = cairo_pattern_create_radial(128, 104, 8, 128, 120, 178);
  detail::AddColorStop(felt, 0, 0x35925A);
  detail::AddColorStop(felt, 0.55, 0x23703F);
  detail::AddColorStop(felt, 1, 0x0F3D22);
  cairo_set_source(cr, felt);
  cairo_fill(cr);
  cairo_pattern_destroy(felt);
  detail::RoundedRect(cr, 14.5, 14.5, 227, 227, 43.5);
  detail::SetRgb(cr, 0xFFFFFF, 0.35);
  cairo_set_line_width(cr, 5);
  cairo_stroke(cr);
}

// A card turned by `degrees` about the pivot, with a shadow on the felt.
void DrawFanCard(cairo_t* cr, Suit suit, double degrees) {
  cairo_save(cr);
  cairo_translate(cr, kPivotX, kPivotY);
  cairo_rotate(cr, degrees * 3.14159265358979323846 / 180);
  cairo_translate(cr, -kFanCardWidth / 2, -kFanCardHeight - 62);
  detail::RoundedRect(cr, 3, 5, kFanCardWidth, kFanCardHeight, 7);
  detail::SetRgb(cr, kShadowRgb, 0.4);
  cairo_fill(cr);
  // The face is drawn in its own 150 x 210 units.
  cairo_scale(cr, kFanCardWidth / kCardWidth, kFanCardHeight / kCardHeight);
  detail::DrawFace(cr, static_cast<int>(kCardWidth), static_cast<int>(kCardHeight), 0, suit, 0);
  cairo_restore(cr);
}

// The whole icon on a square `size` units wide. The caller holds ArtMutex().
void DrawIcon(cairo_t* cr, double size) {
  cairo_save(cr);
  cairo_scale(cr, size / kUnits, size / kUnits);
  DrawFeltTile(cr);
  DrawFanCard(cr, Suit::Heart, -13);
  DrawFanCard(cr, Suit::Spade, 12);
  cairo_restore(cr);
}

// A new image surface with the icon drawn on it, or null.
cairo_surface_t* IconSurface(int size) {
  if (size <= 0 || size > kMaxIconSize) return nullptr;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_t* cr = cairo_create(surface);
  DrawIcon(cr, size);
  cairo_destroy(cr);
  return surface;
}

}  // namespace

bool RenderIcon(int size, Pixmap& out) {
  out = Pixmap{};
  std::lock_guard<std::mutex> lock(detail::ArtMutex());
  cairo_surface_t* surface = IconSurface(size);
  if (surface == nullptr) return false;
  detail::CopyUnpremultiplied(surface, size, size, out);
  cairo_surface_destroy(surface);
  return true;
}

bool WriteIconPng(const std::string& path, int size) {
  std::lock_guard<std::mutex> lock(detail::ArtMutex());
  cairo_surface_t* surface = IconSurface(size);
  if (surface == nullptr) return false;
  const cairo_status_t written = cairo_surface_write_to_png(surface, path.c_str());
  cairo_surface_destroy(surface);
  return written == CAIRO_STATUS_SUCCESS;
}

#if CAIRO_HAS_SVG_SURFACE
bool WriteIconSvg(const std::string& path) {
  std::lock_guard<std::mutex> lock(detail::ArtMutex());
  cairo_surface_t* surface = cairo_svg_surface_create(path.c_str(), kUnits, kUnits);
  cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PX);
  cairo_t* cr = cairo_create(surface);
  DrawIcon(cr, kUnits);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok;
}
#endif

}  // namespace art
