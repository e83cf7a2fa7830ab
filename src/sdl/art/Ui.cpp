// Meld marks, status badges and the interface pieces. These are drawn in
// pixels with a uniform unit so that corners stay round when the window asks
// for another aspect than the natural one.

#include <algorithm>
#include <cmath>
#include <string>

#include "sdl/art/ArtInternal.h"

namespace art::detail {

namespace {

// Adds a closed polygon to the current path and leaves the painting to the caller. The first
// corner goes in with a move, so no line ties it to an earlier subpath. As y grows downwards, a
// rotation of -M_PI / 2 puts that corner at the top: the triangle mark, with centre 22 and radius
// 17, has its tip at y 5 and its base at 22 + 8.5 = 30.5.
void RegularPolygon(cairo_t* cr, double cx, double cy, double r, int sides, double rotation) {
  for (int i = 0; i < sides; ++i) {
    const double a = rotation + i * 2 * M_PI / sides;
    if (i == 0) {
      cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    } else {
      cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
  }
  cairo_close_path(cr);
}

// Even steps take the outer radius and odd ones the inner, beginning with a tip straight up. Five
// points therefore need ten corners, 36 degrees apart.
void Star(cairo_t* cr, double cx, double cy, double outer, double inner, int points) {
  for (int i = 0; i < points * 2; ++i) {
    const double a = -M_PI / 2 + i * M_PI / points;
    const double r = (i & 1) ? inner : outer;
    if (i == 0) {
      cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    } else {
      cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
  }
  cairo_close_path(cr);
}

// A disc with an offset disc taken out: the outer arc the long way round
// between the two circles' crossings, back along the inner circle.
void Crescent(cairo_t* cr) {
  // The circles have to cross, or the square root below gets a negative number: d must lie between
  // r1 - r2 = 3 and r1 + r2 = 27, and is about 7.9 here. Then a, the distance from the first
  // centre to the chord through both crossings, is (225 - 144 + 62.5) / 15.8, about 9.08, and half
  // that chord is about 11.94.
  const double x1 = 20, y1 = 20, r1 = 15, x2 = 26.5, y2 = 15.5, r2 = 12;
  const double dx = x2 - x1, dy = y2 - y1, d = std::hypot(dx, dy);
  const double a = (r1 * r1 - r2 * r2 + d * d) / (2 * d), half = std::sqrt(r1 * r1 - a * a);
  const double mx = x1 + a * dx / d, my = y1 + a * dy / d;
  const double p1x = mx - half * dy / d, p1y = my + half * dx / d;
  const double p2x = mx + half * dy / d, p2y = my - half * dx / d;
  const double outerFrom = std::atan2(p1y - y1, p1x - x1);
  double outerTo = std::atan2(p2y - y1, p2x - x1);
  // The crossings lie near (34.3, 24.6) and (20.7, 5.0), at about 18 and -87 degrees. A full turn
  // added to the second makes it 273, so the arc sweeps some 254 degrees through the bottom and
  // the left.
  if (outerTo < outerFrom) outerTo += 2 * M_PI;
  // Without a new subpath cairo_arc would first draw a line from the current point, if there is
  // one, to the start of the arc.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x1, y1, r1, outerFrom, outerTo);
  // Running the other way, from the second crossing back to the first, takes this arc past the
  // left side of the inner circle, which makes the hollow edge.
  cairo_arc_negative(cr, x2, y2, r2, std::atan2(p2y - y2, p2x - x2), std::atan2(p1y - y2, p1x - x2));
  cairo_close_path(cr);
}

// Meld mark shapes in a 40 x 40 box.
void MeldShape(cairo_t* cr, int index) {
  switch (index) {
    case 0:
      cairo_arc(cr, 20, 20, 14, 0, 2 * M_PI);
      break;
    case 1:
      RegularPolygon(cr, 20, 22, 17, 3, -M_PI / 2);
      break;
    case 2:
      RoundedRect(cr, 7.5, 7.5, 25, 25, 4);
      break;
    case 3:
      cairo_move_to(cr, 20, 3);
      cairo_line_to(cr, 34, 20);
      cairo_line_to(cr, 20, 37);
      cairo_line_to(cr, 6, 20);
      cairo_close_path(cr);
      break;
    case 4:
      Star(cr, 20, 21, 17.5, 7.5, 5);
      break;
    case 5:
      RegularPolygon(cr, 20, 20, 16, 6, 0);
      break;
    case 6:
      RoundedRect(cr, 15, 5, 10, 30, 2.5);
      RoundedRect(cr, 5, 15, 30, 10, 2.5);
      break;
    default:
      // Index 7, as DrawMeldMark turns away anything outside 0..7.
      Crescent(cr);
      break;
  }
}

}  // namespace

bool DrawMeldMark(cairo_t* cr, int w, int h, int index) {
  if (index < 0 || index >= 8) return false;
  // The 40-unit box is fitted to the shorter side and centred: 80 x 120 gives a scale of 2 and an
  // offset of (0, 20). Offset and scale are still on the context at return, since the save and
  // restore below enclose the shadow alone.
  const double s = std::min(w, h) / 40.0;
  cairo_translate(cr, (w - 40 * s) / 2, (h - 40 * s) / 2);
  cairo_scale(cr, s, s);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // A faint drop shadow keeps the tinted mark readable on a white card.
  cairo_save(cr);
  cairo_translate(cr, 0, 1.4);
  MeldShape(cr, index);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.28);
  cairo_fill(cr);
  cairo_restore(cr);
  // A light rim outside the shape only: fill, stroke, then fill the inside
  // again so the overlapping arms of the cross show no seam.
  MeldShape(cr, index);
  SetRgb(cr, 0xFFFFFF);
  cairo_fill_preserve(cr);
  SetRgb(cr, 0xC8C8C8);
  // The stroke is centred on the outline, so 0.8 units of it stay visible outside once the last
  // fill has covered the inner half.
  cairo_set_line_width(cr, 1.6);
  cairo_stroke(cr);
  MeldShape(cr, index);
  SetRgb(cr, 0xFFFFFF);
  cairo_fill(cr);
  return true;
}

namespace {

// One row per result: kind is the key DrawBadge compares exactly, word is the text drawn, and
// light and dark are the top and bottom of the body gradient. The rim and the text shadow are
// mixed from dark.
struct BadgeStyle {
  const char* kind;
  const char* word;
  uint32_t light, dark;
};

constexpr BadgeStyle kBadges[] = {
    {"Pass", "PASS", 0x8294AE, 0x4A5A73},         {"Knock", "KNOCK", 0xFFA040, 0xD2620F},
    {"UnderCut", "UNDERCUT", 0xA56AE0, 0x6A2FA3}, {"GoGin", "GIN", 0x5FD173, 0x1F8A3A},
    {"BigGin", "BIG GIN", 0xFFD659, 0xD08D0C},    {"Tie", "TIE", 0x52BCC9, 0x1E7C89},
};

// A four-pointed star. Both control points of each curve coincide close to the centre, at 0.12 of
// the radius, and this pulls the sides inwards between the tips.
void Sparkle(cairo_t* cr, double cx, double cy, double r) {
  cairo_move_to(cr, cx, cy - r);
  cairo_curve_to(cr, cx + r * 0.12, cy - r * 0.12, cx + r * 0.12, cy - r * 0.12, cx + r, cy);
  cairo_curve_to(cr, cx + r * 0.12, cy + r * 0.12, cx + r * 0.12, cy + r * 0.12, cx, cy + r);
  cairo_curve_to(cr, cx - r * 0.12, cy + r * 0.12, cx - r * 0.12, cy + r * 0.12, cx - r, cy);
  cairo_curve_to(cr, cx - r * 0.12, cy - r * 0.12, cx - r * 0.12, cy - r * 0.12, cx, cy - r);
  cairo_close_path(cr);
}

// A glossy pill: drop shadow, gradient body, highlight and a rim.
void Pill(cairo_t* cr, int w, int h, uint32_t light, uint32_t dark, double u) {
  const double inset = 3 * u;
  // The body gives up a further 3 units of height so that the shadow fits below it. At 300 x 96
  // the body is 294 x 87 from (3, 3), and the shadow, 3.5 lower, ends at 93.5.
  const double x = inset, y = inset, bw = w - 2 * inset, bh = h - 2 * inset - 3 * u;
  const double r = bh / 2;

  RoundedRect(cr, x, y + 3.5 * u, bw, bh, r);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.32);
  cairo_fill(cr);

  RoundedRect(cr, x, y, bw, bh, r);
  cairo_pattern_t* body = cairo_pattern_create_linear(0, y, 0, y + bh);
  AddColorStop(body, 0, light);
  AddColorStop(body, 1, dark);
  cairo_set_source(cr, body);
  cairo_fill_preserve(cr);
  // The context holds its own reference to the pattern once it is the source, so ours can go here;
  // the fill has already used it.
  cairo_pattern_destroy(body);
  SetRgb(cr, Mix(dark, 0x000000, 0.35));
  cairo_set_line_width(cr, 2 * u);
  cairo_stroke(cr);

  cairo_save(cr);
  // The clip keeps the highlight off the rim. It belongs to the saved state, so the restore below
  // lifts it before the inner line is stroked.
  RoundedRect(cr, x + 2 * u, y + 2 * u, bw - 4 * u, bh - 4 * u, r - 2 * u);
  cairo_clip(cr);
  RoundedRect(cr, x + 4 * u, y + 3 * u, bw - 8 * u, bh * 0.46, r * 0.8);
  cairo_pattern_t* gloss = cairo_pattern_create_linear(0, y + 3 * u, 0, y + 3 * u + bh * 0.46);
  AddColorStop(gloss, 0, 0xFFFFFF, 0.42);
  AddColorStop(gloss, 1, 0xFFFFFF, 0.04);
  cairo_set_source(cr, gloss);
  cairo_fill(cr);
  cairo_pattern_destroy(gloss);
  cairo_restore(cr);

  RoundedRect(cr, x + 2 * u, y + 2 * u, bw - 4 * u, bh - 4 * u, r - 2 * u);
  SetRgb(cr, 0xFFFFFF, 0.3);
  cairo_set_line_width(cr, 1 * u);
  cairo_stroke(cr);
}

}  // namespace

bool DrawBadge(cairo_t* cr, int w, int h, const std::string& kind) {
  const BadgeStyle* style = nullptr;
  for (const BadgeStyle& b : kBadges)
    if (kind == b.kind) style = &b;
  // An unknown kind leaves before anything is painted.
  if (style == nullptr) return false;

  const double u = std::min(w / 300.0, h / 96.0);
  Pill(cr, w, h, style->light, style->dark, u);
  // Must agree with the body height in Pill, h - 2 * 3u - 3u. The text sits slightly above the
  // middle of the body: at 300 x 96 the body's centre is 46.5 and cy is 45.
  const double bodyH = h - 9 * u;
  const double cy = 3 * u + (bodyH - 3 * u) / 2;
  const bool sparkles = kind == "BigGin";
  // Big gin keeps room at both ends for its sparkles.
  const double cap = bodyH * (sparkles ? 0.34 : 0.4);
  // At 300 x 96 this is 300 - 2 * (31.32 + 22), about 193.4, so centred text begins no further
  // left than 53.3. The large sparkle ends at 51.3, which leaves a gap of 2 units; change this
  // together with sx below.
  const double maxWidth = sparkles ? w - 2 * (bodyH * 0.36 + 22 * u) : w - bodyH * 0.9;
  cairo_new_path(cr);
  // The word is drawn twice, first darker and 2.2 units lower as a shadow, then in white. Each
  // pass starts from an empty path so that its fill colours nothing else.
  DrawText(cr, style->word, w / 2.0, cy + 2.2 * u, cap, maxWidth, true, TextAlign::Center, true);
  SetRgb(cr, Mix(style->dark, 0x000000, 0.5), 0.55);
  cairo_fill(cr);
  cairo_new_path(cr);
  DrawText(cr, style->word, w / 2.0, cy, cap, maxWidth, true, TextAlign::Center, true);
  SetRgb(cr, 0xFFFFFF);
  cairo_fill(cr);
  if (sparkles) {
    const double sx = bodyH * 0.36 + 10 * u;
    cairo_new_path(cr);
    Sparkle(cr, sx, cy, 10 * u);
    Sparkle(cr, w - sx, cy, 10 * u);
    // The small sparkles are placed half a turn apart about the text's centre: up and outwards on
    // the left, down and outwards on the right.
    Sparkle(cr, sx - 10 * u, cy - 12 * u, 4 * u);
    Sparkle(cr, w - sx + 10 * u, cy + 12 * u, 4 * u);
    SetRgb(cr, 0xFFFFFF, 0.95);
    cairo_fill(cr);
  }
  return true;
}

namespace {

// Layers from back to front: shadow, the whole shape in dark, then a face shorter by the lip, so
// that a dark edge shows below it. At 300 x 96 the shape is 90 high and the face 83, leaving 7.
// The gloss is clipped inside the face, and the rim goes last, around the lip as well.
void Button(cairo_t* cr, int w, int h, uint32_t light, uint32_t base, uint32_t dark) {
  const double u = std::min(w / 300.0, h / 96.0);
  const double lip = 7 * u, margin = 2 * u;
  const double x = margin, y = margin, bw = w - 2 * margin, bh = h - 2 * margin - 2 * u;
  const double r = std::min(24 * u, bh / 2);

  RoundedRect(cr, x, y + 2 * u, bw, bh, r);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
  cairo_fill(cr);
  RoundedRect(cr, x, y, bw, bh, r);
  SetRgb(cr, dark);
  cairo_fill(cr);

  const double fh = bh - lip;
  RoundedRect(cr, x, y, bw, fh, r);
  cairo_pattern_t* face = cairo_pattern_create_linear(0, y, 0, y + fh);
  AddColorStop(face, 0, light);
  AddColorStop(face, 1, base);
  cairo_set_source(cr, face);
  cairo_fill(cr);
  cairo_pattern_destroy(face);

  cairo_save(cr);
  RoundedRect(cr, x + 2 * u, y + 2 * u, bw - 4 * u, fh - 3 * u, r - 2 * u);
  cairo_clip(cr);
  RoundedRect(cr, x + 5 * u, y + 3 * u, bw - 10 * u, fh * 0.45, r * 0.75);
  cairo_pattern_t* gloss = cairo_pattern_create_linear(0, y + 3 * u, 0, y + 3 * u + fh * 0.45);
  AddColorStop(gloss, 0, 0xFFFFFF, 0.35);
  AddColorStop(gloss, 1, 0xFFFFFF, 0.03);
  cairo_set_source(cr, gloss);
  cairo_fill(cr);
  cairo_pattern_destroy(gloss);
  cairo_restore(cr);

  // Moved in by half the line width, so the outer edge of the stroke falls on the shape's own
  // edge.
  RoundedRect(cr, x + 0.75 * u, y + 0.75 * u, bw - 1.5 * u, bh - 1.5 * u, r);
  SetRgb(cr, Mix(dark, 0x000000, 0.3));
  cairo_set_line_width(cr, 1.5 * u);
  cairo_stroke(cr);
}

void Panel(cairo_t* cr, int w, int h) {
  const double u = std::min(w / 1000.0, h / 640.0);
  // Never thinner than a pixel: at 200 x 128 the unit is 0.2 and 3 * u would give 0.6. The outline
  // is inset by half of this, which keeps the whole rim on the surface.
  const double line = std::max(1.0, 3 * u);
  const double r = 28 * u;
  RoundedRect(cr, line / 2, line / 2, w - line, h - line, r);
  cairo_pattern_t* body = cairo_pattern_create_linear(0, 0, 0, h);
  AddColorStop(body, 0, 0x2C3D57, 0.97);
  AddColorStop(body, 1, 0x18222F, 0.97);
  cairo_set_source(cr, body);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(body);
  cairo_pattern_t* rim = cairo_pattern_create_linear(0, 0, 0, h);
  AddColorStop(rim, 0, 0xF1D386);
  AddColorStop(rim, 1, 0xB48A34);
  cairo_set_source(cr, rim);
  cairo_set_line_width(cr, line);
  cairo_stroke(cr);
  cairo_pattern_destroy(rim);
  const double in = 9 * u;
  // Taking the inset from the radius keeps the inner corners in line with the outer ones, 28 - 9 =
  // 19 at full size.
  RoundedRect(cr, in, in, w - 2 * in, h - 2 * in, std::max(1.0, r - in));
  SetRgb(cr, 0xFFFFFF, 0.1);
  cairo_set_line_width(cr, std::max(0.75, 1.2 * u));
  cairo_stroke(cr);
}

void TurnBorder(cairo_t* cr, int w, int h) {
  const double s = std::min(w, h) / 200.0;
  const double cx = w / 2.0, cy = h / 2.0;
  // The gradient runs over the ring from radius 74 to 100, so the brightest stop, 0.38, lies near
  // 84. Inside 74 cairo extends the first stop, whose alpha is 0, and the middle stays clear.
  cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, 74 * s, cx, cy, 100 * s);
  AddColorStop(glow, 0, 0xFFD24A, 0);
  AddColorStop(glow, 0.2, 0xFFD24A, 0.95);
  AddColorStop(glow, 0.38, 0xFFF2B8, 1);
  AddColorStop(glow, 0.56, 0xFFC233, 0.8);
  AddColorStop(glow, 1, 0xFFB000, 0);
  cairo_arc(cr, cx, cy, 100 * s, 0, 2 * M_PI);
  cairo_set_source(cr, glow);
  cairo_fill(cr);
  cairo_pattern_destroy(glow);
}

// A card-shaped ring in white, tinted by whoever draws it: the keyboard's
// focus and the piles that may be drawn from.
void FocusRing(cairo_t* cr, int w, int h) {
  const double line = std::max(2.0, std::min(w, h) * 0.045);
  RoundedRect(cr, line / 2, line / 2, w - line, h - line, std::min(w, h) * 0.1);
  cairo_set_source_rgba(cr, 1, 1, 1, 1);
  cairo_set_line_width(cr, line);
  cairo_stroke(cr);
}

// Drawn in a 160-unit box, fitted and centred; the scale stays on the context at return. The
// background's inner circle sits 25 units above the centre, which puts the light part high on the
// disc.
void Avatar(cairo_t* cr, int w, int h, bool computer) {
  const double s = std::min(w, h) / 160.0;
  cairo_translate(cr, (w - 160 * s) / 2, (h - 160 * s) / 2);
  cairo_scale(cr, s, s);
  const double c = 80, r = 77;
  cairo_arc(cr, c, c, r, 0, 2 * M_PI);
  cairo_pattern_t* bg = cairo_pattern_create_radial(c, c - 25, 5, c, c, r);
  AddColorStop(bg, 0, computer ? 0xF08A5D : 0x5EA2E8);
  AddColorStop(bg, 1, computer ? 0x9C3320 : 0x1F4F8F);
  cairo_set_source(cr, bg);
  cairo_fill(cr);
  cairo_pattern_destroy(bg);

  cairo_save(cr);
  // The figures run past the disc, which ends at y 157: the bust reaches 160 and the robot's body
  // 174. The clip cuts both to the round edge.
  cairo_arc(cr, c, c, r, 0, 2 * M_PI);
  cairo_clip(cr);
  if (!computer) {
    // Head and shoulders share one path, so a single gradient shades both from the top of the
    // head, 62 - 25 = 37, downwards.
    cairo_arc(cr, 80, 62, 25, 0, 2 * M_PI);
    cairo_move_to(cr, 30, 160);
    cairo_curve_to(cr, 30, 112, 52, 96, 80, 96);
    cairo_curve_to(cr, 108, 96, 130, 112, 130, 160);
    cairo_close_path(cr);
    cairo_pattern_t* bust = cairo_pattern_create_linear(0, 37, 0, 160);
    AddColorStop(bust, 0, 0xFFFFFF);
    AddColorStop(bust, 1, 0xCFE0F5);
    cairo_set_source(cr, bust);
    cairo_fill(cr);
    cairo_pattern_destroy(bust);
  } else {
    // Painted from back to front, each part hiding the joins of those before it: the head, from y
    // 48 to 104, covers the foot of the antenna, the top of the neck and the inner 3 units of each
    // ear.
    RoundedRect(cr, 40, 114, 80, 60, 16);
    SetRgb(cr, 0xC9D0D8);
    cairo_fill(cr);
    cairo_rectangle(cr, 70, 102, 20, 14);
    SetRgb(cr, 0xA9B2BC);
    cairo_fill(cr);
    cairo_move_to(cr, 80, 50);
    cairo_line_to(cr, 80, 34);
    SetRgb(cr, 0xDDE3E9);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    cairo_arc(cr, 80, 31, 6, 0, 2 * M_PI);
    SetRgb(cr, 0xFFD24A);
    cairo_fill(cr);
    RoundedRect(cr, 37, 68, 10, 22, 4);
    RoundedRect(cr, 113, 68, 10, 22, 4);
    SetRgb(cr, 0xA9B2BC);
    cairo_fill(cr);
    RoundedRect(cr, 44, 48, 72, 56, 14);
    cairo_pattern_t* head = cairo_pattern_create_linear(0, 48, 0, 104);
    AddColorStop(head, 0, 0xFFFFFF);
    AddColorStop(head, 1, 0xD5DCE4);
    cairo_set_source(cr, head);
    cairo_fill(cr);
    cairo_pattern_destroy(head);
    RoundedRect(cr, 52, 58, 56, 28, 10);
    SetRgb(cr, 0x22303F);
    cairo_fill(cr);
    // The eyes stand 13 units either side of the middle. Both glints are shifted up and to the
    // left, as if lit from one side.
    for (double x : {67.0, 93.0}) {
      cairo_arc(cr, x, 72, 7, 0, 2 * M_PI);
      SetRgb(cr, 0x46C2FF);
      cairo_fill(cr);
      cairo_arc(cr, x - 2.2, 69.8, 2.2, 0, 2 * M_PI);
      SetRgb(cr, 0xFFFFFF, 0.9);
      cairo_fill(cr);
    }
    RoundedRect(cr, 66, 92, 28, 5, 2.5);
    SetRgb(cr, 0x7D8894);
    cairo_fill(cr);
  }
  cairo_restore(cr);

  // Stroked after the clip is gone. At radius 75 and width 4 it covers 73 to 77, ending exactly at
  // the disc's edge and hiding the cut of the figure.
  cairo_arc(cr, c, c, r - 2, 0, 2 * M_PI);
  SetRgb(cr, 0xFFFFFF, 0.92);
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);
}

}  // namespace

// Kinds are matched exactly, and an unknown one returns false with nothing drawn.
bool DrawUi(cairo_t* cr, int w, int h, const std::string& kind) {
  if (kind == "button") {
    Button(cr, w, h, 0x5AA0F2, 0x2E72D2, 0x1A4C96);
  } else if (kind == "button-green") {
    Button(cr, w, h, 0x6FD67F, 0x2FA148, 0x1B6E2E);
  } else if (kind == "button-red") {
    Button(cr, w, h, 0xF57D70, 0xD23A35, 0x8F1F1D);
  } else if (kind == "panel") {
    Panel(cr, w, h);
  } else if (kind == "border") {
    TurnBorder(cr, w, h);
  } else if (kind == "focus") {
    FocusRing(cr, w, h);
  } else if (kind == "avatar/1") {
    Avatar(cr, w, h, false);
  } else if (kind == "avatar/2") {
    Avatar(cr, w, h, true);
  } else if (kind == "black" || kind == "white") {
    cairo_set_source_rgb(cr, kind == "white" ? 1 : 0, kind == "white" ? 1 : 0, kind == "white" ? 1 : 0);
    // Paint covers the whole clip region, so w and h play no part here.
    cairo_paint(cr);
  } else {
    return false;
  }
  return true;
}

}  // namespace art::detail
