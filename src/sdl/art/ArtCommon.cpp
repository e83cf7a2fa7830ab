/*
 * Supplies the colour, outline, suit and text primitives that the card drawing is built on. A
 * shape is recorded once on a tiny shared scratch context, stored under a string key, and replayed
 * under whatever transformation the caller has set; suit symbols go through that route. Text takes
 * a lazily loaded face for its weight and is sized by the measured height of a capital H. The path
 * cache, scratch context, faces and font options are function statics that live until the program
 * ends, so callers must not run these functions concurrently.
 */
#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "sdl/art/ArtInternal.h"
#include "sdl/art/Fonts.h"

namespace art::detail {

void SetRgb(cairo_t* cr, uint32_t rgb, double alpha) {
  // The packed bytes become cairo's 0..1 range: 0xCC1530 has red 204, and 204 / 255 gives 0.8.
  cairo_set_source_rgba(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha);
}

void AddColorStop(cairo_pattern_t* pattern, double offset, uint32_t rgb, double alpha) {
  cairo_pattern_add_color_stop_rgba(pattern, offset, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                                    (rgb & 0xFF) / 255.0, alpha);
}

// Blends the three bytes separately and rounds to nearest: black to white at t = 0.5 gives 127.5,
// rounded to 128, so 0x808080. Keep t within 0..1, as a result outside 0..255 would spill into the
// neighbouring channel's bits.
uint32_t Mix(uint32_t a, uint32_t b, double t) {
  auto channel = [&](int shift) {
    const double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    return static_cast<uint32_t>(std::lround(ca + (cb - ca) * t)) << shift;
  };
  return channel(16) | channel(8) | channel(0);
}

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  // A radius above half the shorter side would make the corner arcs overlap; a 10 x 4 box asked
  // for r = 9 gets r = 2.
  r = std::min(r, std::min(w, h) / 2);
  // Without a fresh sub-path the first arc would be joined by a line to any point the path already
  // ends at.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

namespace {

struct PathDeleter {
  void operator()(cairo_path_t* path) const { cairo_path_destroy(path); }
};

// One pixel is enough because this context serves for recording paths and measuring text, not for
// painting.
cairo_t* ScratchContext() {
  static cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  static cairo_t* cr = cairo_create(surface);
  return cr;
}

}  // namespace

// The key alone identifies a shape: on a hit `build` is not run, so two different shapes must not
// share a key. The cache keeps ownership, and the pointer stays valid because entries are not
// erased and map nodes do not move.
const cairo_path_t* CachedPath(const std::string& key, const std::function<void(cairo_t*)>& build) {
  static std::map<std::string, std::unique_ptr<cairo_path_t, PathDeleter>> cache;
  auto found = cache.find(key);
  if (found != cache.end()) return found->second.get();
  cairo_t* cr = ScratchContext();
  // The context is shared, so matrix and path are reset before recording. A `build` must not
  // request an uncached path itself, since that would wipe the one in progress.
  cairo_identity_matrix(cr);
  cairo_new_path(cr);
  build(cr);
  cairo_path_t* path = cairo_copy_path(cr);
  cairo_new_path(cr);
  return cache.emplace(key, std::unique_ptr<cairo_path_t, PathDeleter>(path)).first->second.get();
}

void AppendCached(cairo_t* cr, const std::string& key, const std::function<void(cairo_t*)>& build) {
  // Points are transformed as they are appended, so a later matrix change does not move them.
  // Whatever path is already present is kept.
  cairo_append_path(cr, CachedPath(key, build));
}

namespace {

// Suit outlines in a box about one unit wide centred on the origin.
void BuildHeart(cairo_t* cr) {
  cairo_move_to(cr, 0, 0.47);
  cairo_curve_to(cr, -0.07, 0.35, -0.5, 0.12, -0.5, -0.17);
  cairo_curve_to(cr, -0.5, -0.37, -0.37, -0.48, -0.245, -0.48);
  cairo_curve_to(cr, -0.12, -0.48, -0.035, -0.41, 0, -0.3);
  cairo_curve_to(cr, 0.035, -0.41, 0.12, -0.48, 0.245, -0.48);
  cairo_curve_to(cr, 0.37, -0.48, 0.5, -0.37, 0.5, -0.17);
  cairo_curve_to(cr, 0.5, 0.12, 0.07, 0.35, 0, 0.47);
  cairo_close_path(cr);
}

// The control points lie inside the straight edges, which makes the sides slightly hollow; the
// shape is 0.8 wide and 1.04 high.
void BuildDiamond(cairo_t* cr) {
  cairo_move_to(cr, 0, -0.52);
  cairo_curve_to(cr, 0.11, -0.33, 0.25, -0.16, 0.4, 0);
  cairo_curve_to(cr, 0.25, 0.16, 0.11, 0.33, 0, 0.52);
  cairo_curve_to(cr, -0.11, 0.33, -0.25, 0.16, -0.4, 0);
  cairo_curve_to(cr, -0.25, -0.16, -0.11, -0.33, 0, -0.52);
  cairo_close_path(cr);
}

void BuildSpade(cairo_t* cr) {
  cairo_move_to(cr, 0, -0.52);
  cairo_curve_to(cr, -0.08, -0.38, -0.5, -0.16, -0.5, 0.1);
  cairo_curve_to(cr, -0.5, 0.28, -0.37, 0.37, -0.25, 0.37);
  cairo_curve_to(cr, -0.14, 0.37, -0.07, 0.32, -0.035, 0.25);
  cairo_curve_to(cr, -0.045, 0.36, -0.1, 0.45, -0.19, 0.52);
  cairo_line_to(cr, 0.19, 0.52);
  cairo_curve_to(cr, 0.1, 0.45, 0.045, 0.36, 0.035, 0.25);
  cairo_curve_to(cr, 0.07, 0.32, 0.14, 0.37, 0.25, 0.37);
  cairo_curve_to(cr, 0.37, 0.37, 0.5, 0.28, 0.5, 0.1);
  cairo_curve_to(cr, 0.5, -0.16, 0.08, -0.38, 0, -0.52);
  cairo_close_path(cr);
}

void BuildClub(cairo_t* cr) {
  // Every sub-path runs the same way round, so the non-zero rule unites them.
  const double r = 0.225;
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, -0.27, r, 0, 2 * M_PI);
  cairo_close_path(cr);
  cairo_new_sub_path(cr);
  cairo_arc(cr, -0.265, 0.07, r, 0, 2 * M_PI);
  cairo_close_path(cr);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0.265, 0.07, r, 0, 2 * M_PI);
  cairo_close_path(cr);
  cairo_new_sub_path(cr);
  // The three lobes leave the origin uncovered (0.27 from the top lobe's centre, radius 0.225), so
  // this small disc plugs the gap and gives the stem something to overlap.
  cairo_arc(cr, 0, 0.0, 0.13, 0, 2 * M_PI);
  cairo_close_path(cr);
  cairo_move_to(cr, 0.04, 0.05);
  cairo_curve_to(cr, 0.045, 0.3, 0.1, 0.43, 0.19, 0.52);
  cairo_line_to(cr, -0.19, 0.52);
  cairo_curve_to(cr, -0.1, 0.43, -0.045, 0.3, -0.04, 0.05);
  cairo_close_path(cr);
}

}  // namespace

void AppendSuit(cairo_t* cr, Suit suit, double cx, double cy, double size, bool flipped) {
  // Both tables are indexed by the enum value and must keep the order of Suit.
  static const char* const keys[] = {"suit/heart", "suit/diamond", "suit/club", "suit/spade"};
  static void (*const builders[])(cairo_t*) = {BuildHeart, BuildDiamond, BuildClub, BuildSpade};
  const int index = static_cast<int>(suit);
  cairo_matrix_t saved;
  cairo_get_matrix(cr, &saved);
  // Points meet these steps in reverse: turned, scaled, then moved. A flipped heart of size 25 at
  // (75, 165) sends its tip from (0, 0.47) to (75, 153.25).
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, size, size);
  if (flipped) cairo_rotate(cr, M_PI);
  AppendCached(cr, keys[index], builders[index]);
  // Restored before the caller strokes, so line widths stay in the caller's units rather than
  // being multiplied by `size`.
  cairo_set_matrix(cr, &saved);
}

void FillSuit(cairo_t* cr, Suit suit, double cx, double cy, double size, uint32_t rgb, bool flipped) {
  // Drops any pending path, which would otherwise be filled along with the suit.
  cairo_new_path(cr);
  AppendSuit(cr, suit, cx, cy, size, flipped);
  SetRgb(cr, rgb);
  cairo_fill(cr);
}

namespace {

struct FontFace {
  cairo_font_face_t* face = nullptr;
  double capRatio = 0.73;  // cap height over em size, measured once
};

FontFace& Face(bool bold) {
  static FontFace faces[2];
  FontFace& slot = faces[bold ? 1 : 0];
  if (slot.face != nullptr) return slot;

  const std::string file = FindFontFile("DejaVu Sans", bold);
  if (!file.empty()) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(file.c_str()));
    FcPatternAddInteger(pattern, FC_INDEX, 0);
    slot.face = cairo_ft_font_face_create_for_pattern(pattern);
    FcPatternDestroy(pattern);
    // Cairo reports failure through an error object rather than null, so it is released here and
    // the generic sans-serif below takes over.
    if (cairo_font_face_status(slot.face) != CAIRO_STATUS_SUCCESS) {
      cairo_font_face_destroy(slot.face);
      slot.face = nullptr;
    }
  }
  if (slot.face == nullptr) {
    slot.face = cairo_toy_font_face_create("sans-serif", CAIRO_FONT_SLANT_NORMAL,
                                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  }

  cairo_t* cr = ScratchContext();
  cairo_identity_matrix(cr);
  cairo_set_font_face(cr, slot.face);
  cairo_set_font_size(cr, 100);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, "H", &ext);
  // At size 100 an H 73 units tall gives 0.73. A face without a usable H keeps the default, which
  // also keeps DrawText from dividing by almost zero.
  if (ext.height > 1) slot.capRatio = ext.height / 100.0;
  return slot;
}

cairo_font_options_t* SmoothOptions() {
  static cairo_font_options_t* options = [] {
    cairo_font_options_t* o = cairo_font_options_create();
    // Unhinted outlines keep the letters' shape identical at every scale.
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
    return o;
  }();
  return options;
}

}  // namespace

void DrawText(cairo_t* cr, const std::string& text, double x, double cy, double capHeight, double maxWidth, bool bold,
              TextAlign align, bool asPath) {
  if (text.empty()) return;
  FontFace& face = Face(bold);
  cairo_save(cr);
  cairo_set_font_face(cr, face.face);
  cairo_set_font_options(cr, SmoothOptions());
  // With a ratio of 0.73, capitals 21 units tall need a font size of about 28.8.
  cairo_set_font_size(cr, capHeight / face.capRatio);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, text.c_str(), &ext);
  const double squeeze = (maxWidth > 0 && ext.width > maxWidth) ? maxWidth / ext.width : 1.0;
  // Moving before scaling keeps x itself unsqueezed; ink 30 wide with a limit of 24 is then
  // narrowed by 0.8 around that point.
  cairo_translate(cr, x, cy);
  cairo_scale(cr, squeeze, 1.0);
  // Placed by the ink horizontally and by the capitals vertically, so a
  // tail (Q) or a low glyph does not shift the line.
  const double startX = align == TextAlign::Left ? -ext.x_bearing : -(ext.x_bearing + ext.width / 2);
  cairo_move_to(cr, startX, capHeight / 2);
  if (asPath) {
    cairo_text_path(cr, text.c_str());
  } else {
    cairo_show_text(cr, text.c_str());
  }
  // The current path is not part of cairo's saved state, so an outline made for `asPath` survives
  // this.
  cairo_restore(cr);
}

}  // namespace art::detail
