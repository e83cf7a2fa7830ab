// Card faces, card backs and the card shadow. Everything is drawn in card
// units (150 x 210) and scaled to the requested pixel size.

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "sdl/art/Art.h"
#include "sdl/art/ArtInternal.h"

namespace art::detail {

namespace {

constexpr double kW = 150, kH = 210, kRadius = 9;
// Indexed by rank, which runs from 0 for the ace to 12 for the king.
const char* const kRankText[13] = {"A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"};

constexpr uint32_t kRed = 0xCC1530, kBlack = 0x1B1B1F, kBlue = 0x1660C4, kGreen = 0x17843A;
constexpr uint32_t kGold = 0xE5AE35, kInk = 0x2A2320;

// The axes scale independently: 300 x 420 pixels doubles both, while other proportions stretch the
// card instead of leaving a margin.
void ScaleToCard(cairo_t* cr, int w, int h) { cairo_scale(cr, w / kW, h / kH); }

// The inset of 0.6 leaves room for half of the 1.1 wide border stroke (0.55), so the edge is not
// cut off at the surface boundary.
void CardOutline(cairo_t* cr) { RoundedRect(cr, 0.6, 0.6, kW - 1.2, kH - 1.2, kRadius); }

void CardBase(cairo_t* cr) {
  CardOutline(cr);
  cairo_pattern_t* paper = cairo_pattern_create_linear(0, 0, 0, kH);
  AddColorStop(paper, 0, 0xFFFFFF);
  AddColorStop(paper, 1, 0xF1EDE4);
  cairo_set_source(cr, paper);
  // The outline is kept so the border stroke below follows exactly the same path as the fill.
  cairo_fill_preserve(cr);
  // The context holds its own reference to the source pattern, so ours can be released once it has
  // been set and used.
  cairo_pattern_destroy(paper);
  SetRgb(cr, 0x9C978C);
  cairo_set_line_width(cr, 1.1);
  cairo_stroke(cr);
}

// ---------------------------------------------------------------- colours

struct Palette {
  // The members without a default (pip, primary, secondary, hair, hairDark) depend on suit, skin
  // or rank and are filled in by PaletteFor.
  uint32_t pip, primary, secondary, gold = kGold, skin = 0xF6D5B1, skinShade = 0xC48E66, hair, hairDark, ink = kInk,
                                    white = 0xFFFDF7, blade = 0xDCE2E8, leaf = 0x3D8A3F, lips = 0xC43A4C,
                                    frame = 0xFBF3E0;
};

Palette PaletteFor(int skin, Suit suit, int rank) {
  Palette p{};
  const bool red = suit == Suit::Heart || suit == Suit::Diamond;
  // Skin 1 gives the four suits four pip colours, so a club is green here and black in the other
  // skins. The table follows the order of Suit.
  if (skin == 1) {
    static const uint32_t four[4] = {kRed, kBlue, kGreen, kBlack};
    p.pip = four[static_cast<int>(suit)];
    // Spades dress in navy rather than black, which keeps the dark ink outlines visible on the
    // robe.
    p.primary = suit == Suit::Spade ? 0x27365A : p.pip;
    // Hearts already have a red robe in this skin, so their second colour turns blue to keep the
    // panels distinct.
    p.secondary = suit == Suit::Heart ? 0x1F4E9E : kRed;
  } else {
    p.pip = red ? kRed : kBlack;
    p.primary = red ? 0xC8102E : 0x27365A;
    p.secondary = red ? 0x1F4E9E : 0xC8102E;
  }
  // Hair follows the rank: grey for the king, chestnut for the queen, brown otherwise. Number
  // cards receive the last one too, but their drawing uses no hair colour.
  switch (rank) {
    case 12:
      p.hair = 0xE9E4DA;
      p.hairDark = 0x8E877B;
      break;
    case 11:
      p.hair = 0xB9782C;
      p.hairDark = 0x7A4A1A;
      break;
    default:
      p.hair = 0x70472A;
      p.hairDark = 0x3F2812;
      break;
  }
  return p;
}

// ---------------------------------------------------------------- court figures

enum class Role { Primary, Secondary, Gold, Skin, SkinShade, Hair, HairDark, Ink, White, Blade, Leaf, Lips };

// Figures store roles instead of colours, so the same cached outlines serve the different suits
// and skins; the lookup happens when a layer is painted.
uint32_t RoleColor(const Palette& p, Role role) {
  switch (role) {
    case Role::Primary:
      return p.primary;
    case Role::Secondary:
      return p.secondary;
    case Role::Gold:
      return p.gold;
    case Role::Skin:
      return p.skin;
    case Role::SkinShade:
      return p.skinShade;
    case Role::Hair:
      return p.hair;
    case Role::HairDark:
      return p.hairDark;
    case Role::Ink:
      return p.ink;
    case Role::White:
      return p.white;
    case Role::Blade:
      return p.blade;
    case Role::Leaf:
      return p.leaf;
    case Role::Lips:
      return p.lips;
  }
  // Reached only by a value outside the enumeration, which is then drawn in ink.
  return p.ink;
}

// A stroke width of 0 means the layer is filled.
struct Layer {
  Role role;
  double stroke;
  // Borrowed from the CachedPath cache, which owns it; a layer must not destroy it, and copying a
  // layer is cheap.
  const cairo_path_t* path;
};

void Circle(cairo_t* cr, double x, double y, double r) {
  // Starts afresh so that several circles in one path are not linked by stray lines.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x, y, r, 0, 2 * M_PI);
  cairo_close_path(cr);
}

void Ellipse(cairo_t* cr, double x, double y, double rx, double ry) {
  // The stretched matrix is undone after the path is made, so a later stroke has even thickness
  // all round. Both radii must be non-zero, because cairo cannot use a matrix that collapses an
  // axis.
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, rx, ry);
  Circle(cr, 0, 0, 1);
  cairo_restore(cr);
}

// Takes a flat list of x, y pairs and needs at least one pair. {40, 52, 35, 82} with `close` false
// is a single line from (40, 52) to (35, 82).
void Poly(cairo_t* cr, std::initializer_list<double> xy, bool close = true) {
  const double* v = xy.begin();
  cairo_move_to(cr, v[0], v[1]);
  // The `i + 1` test skips a leftover x that has no y, instead of reading past the list.
  for (size_t i = 2; i + 1 < xy.size(); i += 2) cairo_line_to(cr, v[i], v[i + 1]);
  if (close) cairo_close_path(cr);
}

// Collects the layers of one figure in painting order, the first added lying at the bottom. The
// prefix must be unique to the figure, as it is part of the cache keys.
class FigureBuilder {
 public:
  explicit FigureBuilder(std::string prefix) : prefix_(std::move(prefix)) {}
  // Width 0 is the marker that DrawFigure reads as a fill.
  void Fill(Role role, const std::function<void(cairo_t*)>& build) { Add(role, 0, build); }
  void Stroke(Role role, double width, const std::function<void(cairo_t*)>& build) { Add(role, width, build); }
  // Empties the builder. Adding more afterwards would restart numbering at 0 and fetch paths
  // already cached under those keys.
  std::vector<Layer> Take() { return std::move(layers_); }

 private:
  void Add(Role role, double width, const std::function<void(cairo_t*)>& build) {
    // The count before insertion numbers the layer, giving "court/K/0", then "court/K/1". The
    // recording runs at once inside CachedPath, so lambdas may refer to locals of the calling
    // function.
    const std::string key = prefix_ + std::to_string(layers_.size());
    layers_.push_back({role, width, CachedPath(key, build)});
  }
  std::string prefix_;
  std::vector<Layer> layers_;
};

// Shared face details: eyes, brows and nose around a head centred on (cx, cy).
void AddFace(FigureBuilder& f, double cx, double cy, bool lips) {
  // Features are offsets from the head centre, mirrored left and right: for the king at (48, 30)
  // the eyes sit at x = 44.1 and 51.9. Call this after the head and beard layers, or they would
  // paint over the face.
  f.Fill(Role::Ink, [=](cairo_t* cr) {
    Ellipse(cr, cx - 3.9, cy - 0.5, 1.15, 1.3);
    Ellipse(cr, cx + 3.9, cy - 0.5, 1.15, 1.3);
  });
  f.Stroke(Role::HairDark, 0.8, [=](cairo_t* cr) {
    cairo_move_to(cr, cx - 6, cy - 3.2);
    cairo_curve_to(cr, cx - 5, cy - 4.2, cx - 3, cy - 4.3, cx - 2, cy - 3.4);
    cairo_move_to(cr, cx + 6, cy - 3.2);
    cairo_curve_to(cr, cx + 5, cy - 4.2, cx + 3, cy - 4.3, cx + 2, cy - 3.4);
  });
  f.Stroke(Role::SkinShade, 0.7, [=](cairo_t* cr) {
    cairo_move_to(cr, cx + 0.3, cy + 0.5);
    cairo_curve_to(cr, cx - 0.6, cy + 2.5, cx - 1.4, cy + 3.8, cx - 0.2, cy + 4.3);
    cairo_line_to(cr, cx + 1.0, cy + 4.2);
  });
  // Only the queen asks for lips; the jack adds a plain mouth line of his own and the king's
  // moustache covers that spot.
  if (lips) {
    f.Fill(Role::Lips, [=](cairo_t* cr) {
      cairo_move_to(cr, cx - 2.6, cy + 6.8);
      cairo_curve_to(cr, cx - 1, cy + 6.0, cx + 1, cy + 6.0, cx + 2.6, cy + 6.8);
      cairo_curve_to(cr, cx + 1, cy + 8.2, cx - 1, cy + 8.2, cx - 2.6, cy + 6.8);
      cairo_close_path(cr);
    });
  }
}

// The upper half of a court card inside a 96 x 81 box; the lower half is the
// same drawing turned half a turn.
std::vector<Layer> BuildKing() {
  // Layers go from back to front: robe, collar, head, beard, face, crown, then the sword and the
  // hand holding it. Shapes mirror around x = 48, the middle of the box.
  FigureBuilder f("court/K/");
  f.Fill(Role::Primary, [](cairo_t* cr) {
    // The robe runs to y = 82, one unit past the half box of 81. The clip in DrawCourt trims it,
    // so no paper shows through along the middle line.
    cairo_move_to(cr, 4, 82);
    cairo_line_to(cr, 5, 70);
    cairo_curve_to(cr, 7, 59, 20, 53, 36, 51);
    cairo_line_to(cr, 60, 51);
    cairo_curve_to(cr, 76, 53, 89, 59, 91, 70);
    cairo_line_to(cr, 92, 82);
    cairo_close_path(cr);
  });
  f.Fill(Role::Secondary, [](cairo_t* cr) { Poly(cr, {40, 51, 56, 51, 61, 82, 35, 82}); });
  f.Stroke(Role::Gold, 1.6, [](cairo_t* cr) {
    Poly(cr, {40, 52, 35, 82}, false);
    Poly(cr, {56, 52, 61, 82}, false);
  });
  f.Fill(Role::Gold, [](cairo_t* cr) {
    for (auto [x, y] : std::array<std::pair<double, double>, 8>{
             {{20, 67}, {76, 67}, {14.5, 77}, {81.5, 77}, {27, 75}, {69, 75}, {48, 62}, {48, 72}}}) {
      Circle(cr, x, y, 2.1);
    }
  });
  // Ermine collar.
  f.Fill(Role::White, [](cairo_t* cr) {
    cairo_move_to(cr, 29, 53.5);
    cairo_curve_to(cr, 37, 61, 59, 61, 67, 53.5);
    cairo_line_to(cr, 63.5, 48);
    cairo_curve_to(cr, 56, 54.5, 40, 54.5, 32.5, 48);
    cairo_close_path(cr);
  });
  f.Fill(Role::Ink, [](cairo_t* cr) {
    // The middle spot sits 1.2 lower than the others to follow the sag of the collar.
    for (double x : {36.0, 42.0, 48.0, 54.0, 60.0}) Ellipse(cr, x, x == 48.0 ? 57.2 : 56.0, 0.8, 1.3);
  });
  // The neck goes under the head: it starts at y = 40 while the head ellipse reaches down to 42.5,
  // so the two join without a gap.
  f.Fill(Role::Skin, [](cairo_t* cr) { cairo_rectangle(cr, 44, 40, 8, 10); });
  f.Fill(Role::Skin, [](cairo_t* cr) { Ellipse(cr, 48, 30, 10.5, 12.5); });
  f.Stroke(Role::Ink, 0.8, [](cairo_t* cr) { Ellipse(cr, 48, 30, 10.5, 12.5); });
  // One outline serves both the fill and the contour, which keeps their edges together. The two
  // small polygons at the end are the sideburns beside the face.
  auto beard = [](cairo_t* cr) {
    cairo_move_to(cr, 37.3, 31);
    cairo_curve_to(cr, 37, 45, 43, 54, 48, 54);
    cairo_curve_to(cr, 53, 54, 59, 45, 58.7, 31);
    cairo_curve_to(cr, 56, 38.5, 52.5, 40.5, 48, 40.5);
    cairo_curve_to(cr, 43.5, 40.5, 40, 38.5, 37.3, 31);
    cairo_close_path(cr);
    Poly(cr, {37.3, 23, 36.4, 33, 39.2, 30, 39.6, 23});
    Poly(cr, {58.7, 23, 59.6, 33, 56.8, 30, 56.4, 23});
  };
  f.Fill(Role::Hair, beard);
  f.Stroke(Role::HairDark, 0.6, beard);
  f.Fill(Role::HairDark, [](cairo_t* cr) {
    cairo_move_to(cr, 42.5, 37.6);
    cairo_curve_to(cr, 44.5, 35.8, 46.8, 36.2, 48, 37.4);
    cairo_curve_to(cr, 49.2, 36.2, 51.5, 35.8, 53.5, 37.6);
    cairo_curve_to(cr, 51.5, 39, 49.5, 38.8, 48, 38.2);
    cairo_curve_to(cr, 46.5, 38.8, 44.5, 39, 42.5, 37.6);
    cairo_close_path(cr);
  });
  AddFace(f, 48, 30, false);
  auto crown = [](cairo_t* cr) { Poly(cr, {36, 21.5, 34.5, 6, 41.5, 13.5, 48, 3, 54.5, 13.5, 61.5, 6, 60, 21.5}); };
  f.Fill(Role::Gold, crown);
  f.Fill(Role::Secondary, [](cairo_t* cr) { Poly(cr, {35.8, 17.5, 60.2, 17.5, 60, 21.5, 36, 21.5}); });
  // The contour comes after the coloured band, which would otherwise cover the lower part of the
  // line.
  f.Stroke(Role::Ink, 0.7, crown);
  f.Fill(Role::Primary, [](cairo_t* cr) { Ellipse(cr, 48, 12.5, 1.7, 2.2); });
  f.Fill(Role::White, [](cairo_t* cr) {
    Circle(cr, 34.5, 6, 1.4);
    Circle(cr, 48, 3, 1.5);
    Circle(cr, 61.5, 6, 1.4);
    Circle(cr, 42, 19.5, 1.0);
    Circle(cr, 54, 19.5, 1.0);
  });
  // Sword held upright at the right.
  auto blade = [](cairo_t* cr) { Poly(cr, {79, 9, 80.5, 3.5, 82, 9, 82, 61, 79, 61}); };
  f.Fill(Role::Blade, blade);
  f.Stroke(Role::Ink, 0.5, blade);
  f.Fill(Role::Gold, [](cairo_t* cr) {
    RoundedRect(cr, 73, 61, 15, 3.2, 1.2);
    Circle(cr, 80.5, 75.5, 2.1);
  });
  // The grip is painted before the hand, so the fingers appear to close around it.
  f.Fill(Role::HairDark, [](cairo_t* cr) { cairo_rectangle(cr, 79.2, 64.2, 2.6, 9.5); });
  f.Fill(Role::Skin, [](cairo_t* cr) { Ellipse(cr, 80.5, 68.5, 3.4, 3.0); });
  f.Stroke(Role::Ink, 0.5, [](cairo_t* cr) { Ellipse(cr, 80.5, 68.5, 3.4, 3.0); });
  return f.Take();
}

std::vector<Layer> BuildQueen() {
  FigureBuilder f("court/Q/");
  // The long hair comes first, so the dress, neck and face painted later make it fall behind the
  // shoulders.
  f.Fill(Role::Hair, [](cairo_t* cr) {
    cairo_move_to(cr, 37, 24);
    cairo_curve_to(cr, 33, 36, 35, 48, 31, 58);
    cairo_curve_to(cr, 35, 59.5, 38.5, 57.5, 41, 55);
    cairo_curve_to(cr, 38.5, 46, 38.5, 36, 40.5, 27);
    cairo_close_path(cr);
    cairo_move_to(cr, 59, 24);
    cairo_curve_to(cr, 63, 36, 61, 48, 65, 58);
    cairo_curve_to(cr, 61, 59.5, 57.5, 57.5, 55, 55);
    cairo_curve_to(cr, 57.5, 46, 57.5, 36, 55.5, 27);
    cairo_close_path(cr);
  });
  f.Fill(Role::Primary, [](cairo_t* cr) {
    cairo_move_to(cr, 6, 82);
    cairo_line_to(cr, 7, 72);
    cairo_curve_to(cr, 9, 62, 22, 55, 37, 53);
    cairo_line_to(cr, 59, 53);
    cairo_curve_to(cr, 74, 55, 87, 62, 89, 72);
    cairo_line_to(cr, 90, 82);
    cairo_close_path(cr);
  });
  f.Fill(Role::Secondary, [](cairo_t* cr) { Poly(cr, {41, 53, 55, 53, 58.5, 82, 37.5, 82}); });
  // An open zigzag: x swings between 42 and 54 while y drops 4 units at a time, which reads as
  // lacing down the front panel.
  f.Stroke(Role::Gold, 1.1, [](cairo_t* cr) { Poly(cr, {42, 58, 54, 62, 42, 66, 54, 70, 42, 74, 54, 78}, false); });
  f.Stroke(Role::Gold, 1.5, [](cairo_t* cr) {
    Poly(cr, {41, 53.5, 37.5, 82}, false);
    Poly(cr, {55, 53.5, 58.5, 82}, false);
  });
  f.Fill(Role::Gold, [](cairo_t* cr) {
    for (auto [x, y] :
         std::array<std::pair<double, double>, 6>{{{22, 69}, {74, 69}, {16.5, 78}, {79.5, 78}, {29, 77}, {67, 77}}}) {
      Circle(cr, x, y, 1.8);
    }
  });
  // The skin widens from the neck to a neckline at y = 53, where it meets the top edge of the
  // dress.
  f.Fill(Role::Skin, [](cairo_t* cr) {
    cairo_move_to(cr, 44.5, 40);
    cairo_line_to(cr, 51.5, 40);
    cairo_line_to(cr, 52, 50);
    cairo_curve_to(cr, 56, 51, 58, 52, 59, 53);
    cairo_line_to(cr, 37, 53);
    cairo_curve_to(cr, 38, 52, 40, 51, 44, 50);
    cairo_close_path(cr);
  });
  f.Stroke(Role::Gold, 1.2, [](cairo_t* cr) {
    cairo_move_to(cr, 43, 48.5);
    cairo_curve_to(cr, 45, 52.5, 51, 52.5, 53, 48.5);
  });
  f.Fill(Role::Gold, [](cairo_t* cr) { Circle(cr, 48, 52.3, 1.7); });
  f.Fill(Role::Skin, [](cairo_t* cr) { Ellipse(cr, 48, 31, 9.5, 11.5); });
  f.Stroke(Role::Ink, 0.8, [](cairo_t* cr) { Ellipse(cr, 48, 31, 9.5, 11.5); });
  // Painted over the head ellipse to form the hairline; the tiara later covers its upper part.
  auto fringe = [](cairo_t* cr) {
    cairo_move_to(cr, 38.3, 29);
    cairo_curve_to(cr, 37.5, 20.5, 42.5, 17, 48, 17);
    cairo_curve_to(cr, 53.5, 17, 58.5, 20.5, 57.7, 29);
    cairo_curve_to(cr, 54.5, 24.5, 51.5, 23, 48, 23.5);
    cairo_curve_to(cr, 44.5, 23, 41.5, 24.5, 38.3, 29);
    cairo_close_path(cr);
  };
  f.Fill(Role::Hair, fringe);
  f.Stroke(Role::HairDark, 0.5, fringe);
  // The face centre is one unit below the head centre of 31, leaving room for the fringe above the
  // brows.
  AddFace(f, 48, 32, true);
  auto tiara = [](cairo_t* cr) {
    cairo_move_to(cr, 38, 19.5);
    cairo_curve_to(cr, 39, 13.5, 42, 11.5, 44, 14.5);
    cairo_curve_to(cr, 45.5, 8, 50.5, 8, 52, 14.5);
    cairo_curve_to(cr, 54, 11.5, 57, 13.5, 58, 19.5);
    cairo_curve_to(cr, 52, 17.5, 44, 17.5, 38, 19.5);
    cairo_close_path(cr);
  };
  f.Fill(Role::Gold, tiara);
  f.Stroke(Role::Ink, 0.6, tiara);
  f.Fill(Role::White, [](cairo_t* cr) {
    Circle(cr, 44, 13.6, 1.1);
    Circle(cr, 48, 9.6, 1.35);
    Circle(cr, 52, 13.6, 1.1);
  });
  f.Fill(Role::Primary, [](cairo_t* cr) { Ellipse(cr, 48, 15.3, 1.2, 1.5); });
  // A rose held at the left.
  f.Stroke(Role::Leaf, 1.3, [](cairo_t* cr) {
    cairo_move_to(cr, 18.5, 74);
    cairo_curve_to(cr, 17.5, 62, 15, 52, 16, 40);
  });
  f.Fill(Role::Leaf, [](cairo_t* cr) {
    cairo_move_to(cr, 17.2, 57);
    cairo_curve_to(cr, 11, 55, 8.5, 51, 8.5, 48.5);
    cairo_curve_to(cr, 13, 49.5, 16, 52.5, 17.2, 57);
    cairo_close_path(cr);
  });
  f.Fill(Role::Secondary, [](cairo_t* cr) {
    for (int i = 0; i < 5; ++i) {
      // Starts straight up and advances by 72 degrees, so the first petal is centred at (16,
      // 32.7).
      const double a = -M_PI / 2 + i * 2 * M_PI / 5;
      Circle(cr, 16 + 3.3 * std::cos(a), 36 + 3.3 * std::sin(a), 2.9);
    }
  });
  // Petals of radius 2.9 placed 3.3 from the middle leave a small hole there, which this disc
  // covers.
  f.Fill(Role::Gold, [](cairo_t* cr) { Circle(cr, 16, 36, 2.0); });
  // The hand is painted last, over the stem, so that it seems to hold the rose.
  f.Fill(Role::Skin, [](cairo_t* cr) { Ellipse(cr, 18.5, 70.5, 3.4, 3.0); });
  f.Stroke(Role::Ink, 0.5, [](cairo_t* cr) { Ellipse(cr, 18.5, 70.5, 3.4, 3.0); });
  return f.Take();
}

std::vector<Layer> BuildJack() {
  FigureBuilder f("court/J/");
  // As with the other two figures, the tunic extends to y = 82 and relies on the caller's clip to
  // end at the middle line.
  f.Fill(Role::Primary, [](cairo_t* cr) {
    cairo_move_to(cr, 8, 82);
    cairo_line_to(cr, 9, 72);
    cairo_curve_to(cr, 11, 63, 24, 56, 37, 54);
    cairo_line_to(cr, 59, 54);
    cairo_curve_to(cr, 72, 56, 85, 63, 87, 72);
    cairo_line_to(cr, 88, 82);
    cairo_close_path(cr);
  });
  f.Fill(Role::Secondary, [](cairo_t* cr) {
    // The centre panel is followed by two sleeve stripes, mirrored so that matching x values add
    // up to 96, such as 17 and 79.
    Poly(cr, {44, 54, 52, 54, 53.5, 82, 42.5, 82});
    Poly(cr, {17, 64, 25, 59, 28, 82, 16, 82});
    Poly(cr, {79, 64, 71, 59, 68, 82, 80, 82});
  });
  f.Stroke(Role::Gold, 1.2, [](cairo_t* cr) {
    Poly(cr, {44, 55, 42.5, 82}, false);
    Poly(cr, {52, 55, 53.5, 82}, false);
  });
  f.Fill(Role::Gold, [](cairo_t* cr) {
    Circle(cr, 48, 61, 1.4);
    Circle(cr, 48, 68, 1.4);
    Circle(cr, 48, 75, 1.4);
  });
  auto collar = [](cairo_t* cr) {
    cairo_move_to(cr, 35.5, 52.5);
    cairo_curve_to(cr, 41, 59, 55, 59, 60.5, 52.5);
    cairo_line_to(cr, 57, 49);
    cairo_curve_to(cr, 53, 53, 43, 53, 39, 49);
    cairo_close_path(cr);
  };
  // Unlike the king's, this neck is painted before the collar, which hides its lower edge.
  f.Fill(Role::Skin, [](cairo_t* cr) { cairo_rectangle(cr, 44.5, 42, 7, 9); });
  f.Fill(Role::White, collar);
  f.Stroke(Role::Ink, 0.6, collar);
  f.Fill(Role::Skin, [](cairo_t* cr) { Ellipse(cr, 48, 33, 9.5, 11); });
  f.Stroke(Role::Ink, 0.8, [](cairo_t* cr) { Ellipse(cr, 48, 33, 9.5, 11); });
  auto curls = [](cairo_t* cr) {
    cairo_move_to(cr, 38.8, 27);
    cairo_curve_to(cr, 35.5, 32, 35.5, 39, 38.5, 44.5);
    cairo_curve_to(cr, 40, 40, 40.5, 35, 40.6, 29.5);
    cairo_close_path(cr);
    cairo_move_to(cr, 57.2, 27);
    cairo_curve_to(cr, 60.5, 32, 60.5, 39, 57.5, 44.5);
    cairo_curve_to(cr, 56, 40, 55.5, 35, 55.4, 29.5);
    cairo_close_path(cr);
  };
  f.Fill(Role::Hair, curls);
  AddFace(f, 48, 33, false);
  // A simple line for the mouth, in place of the lips that AddFace can draw.
  f.Stroke(Role::Ink, 0.6, [](cairo_t* cr) {
    cairo_move_to(cr, 45.6, 39.4);
    cairo_curve_to(cr, 47, 40.4, 49, 40.4, 50.4, 39.4);
  });
  auto cap = [](cairo_t* cr) {
    cairo_move_to(cr, 36.5, 27.5);
    cairo_curve_to(cr, 35.5, 16, 43, 11, 50, 11);
    cairo_curve_to(cr, 58, 11, 63, 17, 62, 27.5);
    cairo_close_path(cr);
  };
  f.Fill(Role::Secondary, cap);
  f.Fill(Role::Gold, [](cairo_t* cr) { Poly(cr, {36.2, 24.3, 62.2, 24.3, 62, 28, 36.5, 28}); });
  // Drawn after the gold band so the outline stays unbroken; the feather then overlaps the cap.
  f.Stroke(Role::Ink, 0.6, cap);
  auto feather = [](cairo_t* cr) {
    cairo_move_to(cr, 58, 17);
    cairo_curve_to(cr, 63, 9, 71, 4.5, 79, 5);
    cairo_curve_to(cr, 74, 9, 68, 14, 60.5, 20);
    cairo_close_path(cr);
  };
  f.Fill(Role::White, feather);
  f.Stroke(Role::Ink, 0.5, feather);
  // Halberd at the left.
  f.Stroke(Role::HairDark, 2.2, [](cairo_t* cr) { Poly(cr, {17, 82, 17, 12}, false); });
  auto head = [](cairo_t* cr) {
    // Two sub-paths make the head: a spear point on top and an axe blade curving out to the left.
    Poly(cr, {17, 3.5, 19.8, 12, 17, 13.5, 14.2, 12});
    cairo_move_to(cr, 16.5, 14.5);
    cairo_curve_to(cr, 10, 14.5, 7.5, 18.5, 7.5, 23);
    cairo_curve_to(cr, 10.5, 21, 13.5, 20.8, 16.5, 21);
    cairo_close_path(cr);
  };
  f.Fill(Role::Blade, head);
  f.Stroke(Role::Ink, 0.5, head);
  f.Fill(Role::Skin, [](cairo_t* cr) { Ellipse(cr, 17, 66, 3.4, 3.0); });
  f.Stroke(Role::Ink, 0.5, [](cairo_t* cr) { Ellipse(cr, 17, 66, 3.4, 3.0); });
  return f.Take();
}

const std::vector<Layer>& CourtLayers(int rank) {
  // The first court card drawn builds the three figures together, and they are then kept for the
  // rest of the run.
  static const std::vector<Layer> jack = BuildJack(), queen = BuildQueen(), king = BuildKing();
  // Anything other than 10 or 11 yields the king, so callers must rule out number cards first.
  return rank == 10 ? jack : rank == 11 ? queen : king;
}

void DrawFigure(cairo_t* cr, int rank, const Palette& palette) {
  // Join and cap settings are left changed on the context; both callers wrap this function in
  // cairo_save and cairo_restore.
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (const Layer& layer : CourtLayers(rank)) {
    cairo_new_path(cr);
    // Coordinates pass through the current matrix here, which lets the same layers serve the full
    // court card and the small medallion.
    cairo_append_path(cr, layer.path);
    SetRgb(cr, RoleColor(palette, layer.role));
    if (layer.stroke > 0) {
      // Widths are in figure units, so outlines thicken with the figure: 0.8 becomes 1.16 under
      // the medallion's scale of 1.45.
      cairo_set_line_width(cr, layer.stroke);
      cairo_stroke(cr);
    } else {
      cairo_fill(cr);
    }
  }
}

// Where each figure leaves room for its small suit mark.
void FigurePipSpot(int rank, double& x, double& y) {
  // The spot avoids what the figure holds. The king's sword is at the right, the queen's rose at
  // the left, and the jack has the halberd at the left and a feather at the upper right, so his
  // mark sits lower.
  if (rank == 12) {
    x = 14, y = 14;
  } else if (rank == 11) {
    x = 82, y = 14;
  } else {
    x = 81, y = 38;
  }
}

// The frame is centred on the card (27 + 96 + 27 = 150 and 24 + 162 + 24 = 210), which is what
// lets a half turn map it onto itself.
constexpr double kFrameX = 27, kFrameY = 24, kFrameW = 96, kFrameH = 162;

void DrawCourt(cairo_t* cr, Suit suit, int rank, const Palette& palette) {
  RoundedRect(cr, kFrameX, kFrameY, kFrameW, kFrameH, 2.5);
  SetRgb(cr, palette.frame);
  cairo_fill(cr);

  double pipX = 0, pipY = 0;
  FigurePipSpot(rank, pipX, pipY);
  // Draws the same upper half twice, the second time turned by 180 degrees about the frame's
  // centre.
  for (int half = 0; half < 2; ++half) {
    cairo_save(cr);
    cairo_translate(cr, kFrameX, kFrameY);
    if (half == 1) {
      // Moves the pivot to the origin, turns, and moves back. The king's mark at (14, 14) in the
      // frame thus lands at (82, 148) for the second half.
      cairo_translate(cr, kFrameW / 2, kFrameH / 2);
      cairo_rotate(cr, M_PI);
      cairo_translate(cr, -kFrameW / 2, -kFrameH / 2);
    }
    // Set after the turn, so it limits either half to its own side; without it the robe's extra
    // unit would run into the other figure.
    cairo_rectangle(cr, 0, 0, kFrameW, kFrameH / 2);
    cairo_clip(cr);
    DrawFigure(cr, rank, palette);
    // Painted after the figure so the mark stays on top, and inside the turned state so that the
    // lower one appears upside down.
    FillSuit(cr, suit, pipX, pipY, 13, palette.pip);
    // Also lifts the clip, which the second half and the frame lines need.
    cairo_restore(cr);
  }

  cairo_new_path(cr);
  // Runs at y = 105, the middle of the card, and covers the seam where the two halves meet.
  cairo_move_to(cr, kFrameX + 1, kFrameY + kFrameH / 2);
  cairo_line_to(cr, kFrameX + kFrameW - 1, kFrameY + kFrameH / 2);
  SetRgb(cr, palette.ink, 0.55);
  cairo_set_line_width(cr, 0.7);
  cairo_stroke(cr);

  // The frame is stroked after the figures to tidy the edges they were clipped at.
  RoundedRect(cr, kFrameX, kFrameY, kFrameW, kFrameH, 2.5);
  SetRgb(cr, palette.primary);
  cairo_set_line_width(cr, 1.3);
  cairo_stroke(cr);
  // Inset by 2.3 on either side, hence 4.6 off the width and the height.
  RoundedRect(cr, kFrameX + 2.3, kFrameY + 2.3, kFrameW - 4.6, kFrameH - 4.6, 1.5);
  SetRgb(cr, palette.gold);
  cairo_set_line_width(cr, 0.7);
  cairo_stroke(cr);
}

// ---------------------------------------------------------------- pips

struct PipSpot {
  // DrawPips adds 1 to this to index its table of x positions.
  int column;  // -1 left, 0 centre, 1 right
  double row;  // 0 top .. 1 bottom
};

// Indexed by rank, so entry 0 is the ace and entry 9 the ten, and an entry holds rank + 1 spots.
// There is no range check; court ranks must not get here.
const std::vector<PipSpot>& PipLayout(int rank) {
  static const std::vector<PipSpot> layouts[10] = {
      {{0, 0.5}},
      {{0, 0}, {0, 1}},
      {{0, 0}, {0, 0.5}, {0, 1}},
      {{-1, 0}, {1, 0}, {-1, 1}, {1, 1}},
      {{-1, 0}, {1, 0}, {0, 0.5}, {-1, 1}, {1, 1}},
      {{-1, 0}, {1, 0}, {-1, 0.5}, {1, 0.5}, {-1, 1}, {1, 1}},
      {{-1, 0}, {1, 0}, {0, 0.25}, {-1, 0.5}, {1, 0.5}, {-1, 1}, {1, 1}},
      {{-1, 0}, {1, 0}, {0, 0.25}, {-1, 0.5}, {1, 0.5}, {0, 0.75}, {-1, 1}, {1, 1}},
      {{-1, 0}, {1, 0}, {-1, 1.0 / 3}, {1, 1.0 / 3}, {0, 0.5}, {-1, 2.0 / 3}, {1, 2.0 / 3}, {-1, 1}, {1, 1}},
      {{-1, 0},
       {1, 0},
       {0, 1.0 / 6},
       {-1, 1.0 / 3},
       {1, 1.0 / 3},
       {-1, 2.0 / 3},
       {1, 2.0 / 3},
       {0, 5.0 / 6},
       {-1, 1},
       {1, 1}},
  };
  return layouts[rank];
}

void DrawPips(cairo_t* cr, Suit suit, int rank, const Palette& palette) {
  if (rank == 0) {
    // The spade ace is larger to make room for the white line drawn inside it.
    const double size = suit == Suit::Spade ? 70 : 56;
    FillSuit(cr, suit, kW / 2, kH / 2, size, palette.pip);
    if (suit == Suit::Spade) {
      // The ace of spades gets its traditional ornament: an inner line.
      cairo_new_path(cr);
      // At 0.8 of the size, an outline 56 units wide sits inside the 70 unit spade. It is nudged
      // up by 1.5 to balance the margin above the foot.
      AppendSuit(cr, suit, kW / 2, kH / 2 - 1.5, size * 0.8);
      SetRgb(cr, 0xFFFFFF, 0.9);
      cairo_set_line_width(cr, 1.1);
      cairo_stroke(cr);
    }
    return;
  }
  const double xs[3] = {47, kW / 2, 103};
  const double top = 45, bottom = 165;
  cairo_new_path(cr);
  for (const PipSpot& spot : PipLayout(rank)) {
    // Maps the row onto 45..165: row 1/3 gives y = 85 and row 0.5 gives 105, the card's middle.
    const double y = top + (bottom - top) * spot.row;
    // Pips below the middle are turned upside down, while those exactly on it stay upright. They
    // gather in one path, so the suit is filled in a single call afterwards.
    AppendSuit(cr, suit, xs[spot.column + 1], y, 25, spot.row > 0.5);
  }
  SetRgb(cr, palette.pip);
  cairo_fill(cr);
}

void DrawCornerIndex(cairo_t* cr, Suit suit, int rank, const Palette& palette) {
  // The second pass turns the card half round, moving the index from (15.5, 22) to (134.5, 188)
  // upside down.
  for (int corner = 0; corner < 2; ++corner) {
    cairo_save(cr);
    if (corner == 1) {
      cairo_translate(cr, kW, kH);
      cairo_rotate(cr, M_PI);
    }
    SetRgb(cr, palette.pip);
    // "10" has two glyphs and is allowed 24 units before being squeezed; the single letters and
    // digits get 20.
    DrawText(cr, kRankText[rank], 15.5, 22, 21, rank == 9 ? 24 : 20, true);
    FillSuit(cr, suit, 15.5, 45, 15, palette.pip);
    cairo_restore(cr);
  }
}

// ---------------------------------------------------------------- large-index faces

void DrawLargeIndexFace(cairo_t* cr, Suit suit, int rank, const Palette& palette) {
  SetRgb(cr, palette.pip);
  // Aligned to the left edge at x = 10, so narrow and wide ranks begin at the same place; the
  // limit of 82 mainly matters for "10".
  DrawText(cr, kRankText[rank], 10, 40, 54, 82, true, TextAlign::Left);
  FillSuit(cr, suit, 32, 99, 42, palette.pip);

  // Number cards show one large suit instead of counted pips, and finish here. What follows may
  // assume rank 10 to 12, as CourtLayers requires.
  if (rank < 10) {
    FillSuit(cr, suit, 106, 160, 62, palette.pip);
    return;
  }
  // Court cards: a portrait medallion of the figure in the lower right.
  const double cx = 104, cy = 155, r = 37;
  cairo_new_path(cr);
  Circle(cr, cx, cy, r);
  SetRgb(cr, palette.frame);
  cairo_fill(cr);
  cairo_save(cr);
  // The clip lies half a unit inside the disc, at 36.5, where the ring stroked later (35.9 to
  // 38.1) hides the cut edge.
  Circle(cr, cx, cy, r - 0.5);
  cairo_clip(cr);
  // Read from the bottom up, these bring the figure's point (48, 30) to the origin, enlarge it by
  // 1.45 and place it at (104, 155). The king's head is therefore centred exactly, and about 25
  // figure units around that point remain visible.
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, 1.45, 1.45);
  cairo_translate(cr, -48, -30);
  DrawFigure(cr, rank, palette);
  // Drops the clip first, since it would otherwise cut away the outer part of the ring.
  cairo_restore(cr);
  cairo_new_path(cr);
  Circle(cr, cx, cy, r);
  SetRgb(cr, palette.pip);
  cairo_set_line_width(cr, 2.2);
  cairo_stroke(cr);
  Circle(cr, cx, cy, r - 3);
  SetRgb(cr, palette.gold);
  cairo_set_line_width(cr, 0.9);
  cairo_stroke(cr);
}

}  // namespace

bool DrawFace(cairo_t* cr, int w, int h, int skin, Suit suit, int rank) {
  // Rejects a bad skin or rank before touching the context, so on false nothing has been drawn.
  // The suit is not checked and must be one of the four enumerators.
  if (skin < 0 || skin >= kFaceSkins || rank < 0 || rank > 12) return false;
  // Not undone on return: the context stays in card units, so the caller must restore the matrix
  // if it draws further.
  ScaleToCard(cr, w, h);
  CardBase(cr);
  const Palette palette = PaletteFor(skin, suit, rank);
  // The large-index skin has its own layout and skips the corner indexes, pips and court frame.
  if (skin == 2) {
    DrawLargeIndexFace(cr, suit, rank, palette);
    return true;
  }
  if (skin == 1) {
    // The four-colour deck is framed in its suit's colour, so even its
    // hearts and spades never pass for the classic deck's.
    RoundedRect(cr, 4, 4, kW - 8, kH - 8, 6);
    SetRgb(cr, palette.pip, 0.55);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    if (rank == 0) {
      // Its aces show the four colours, which the setting tile makes plain.
      const uint32_t four[4] = {kRed, kBlue, kGreen, kBlack};
      // The four marks stand at x = 52, 67.3, 82.6 and 97.9, centred on the card to within a
      // twentieth of a unit. The loop value doubles as the suit, so `four` must follow the enum
      // order.
      for (int i = 0; i < 4; ++i) FillSuit(cr, static_cast<Suit>(i), 52 + 15.3 * i, 158, 11, four[i]);
    }
  }
  DrawCornerIndex(cr, suit, rank, palette);
  if (rank < 10) {
    DrawPips(cr, suit, rank, palette);
  } else {
    DrawCourt(cr, suit, rank, palette);
  }
  return true;
}

// ---------------------------------------------------------------- backs

namespace {

// The patterned area is the card less a plain margin of 8 units, which makes it 134 x 194.
constexpr double kInX = 8, kInY = 8, kInW = kW - 16, kInH = kH - 16;

// Lays down the plain border that the clipped pattern leaves showing; it uses a flat colour where
// the card face has a gradient.
void BackFrame(cairo_t* cr) {
  CardOutline(cr);
  SetRgb(cr, 0xFBFAF6);
  cairo_fill_preserve(cr);
  SetRgb(cr, 0x9C978C);
  cairo_set_line_width(cr, 1.1);
  cairo_stroke(cr);
}

void ClipInner(cairo_t* cr) {
  RoundedRect(cr, kInX, kInY, kInW, kInH, 5);
  // Limits later drawing until DrawBack restores its saved state. Because of this the patterns can
  // paint freely and overrun the edges.
  cairo_clip(cr);
}

void InnerFrameLine(cairo_t* cr, double inset, uint32_t rgb, double alpha, double width) {
  // The corner radius shrinks with the inset to look concentric with the clip: inset 4.5 gives
  // 2.75 and inset 7 gives 1.5, with 1 as the floor.
  RoundedRect(cr, kInX + inset, kInY + inset, kInW - 2 * inset, kInH - 2 * inset, std::max(1.0, 5 - inset / 2));
  SetRgb(cr, rgb, alpha);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

void BackCrimsonLattice(cairo_t* cr) {
  cairo_pattern_t* base = cairo_pattern_create_linear(0, 0, kW, kH);
  AddColorStop(base, 0, 0xB51A33);
  AddColorStop(base, 1, 0x8A0F24);
  cairo_set_source(cr, base);
  // Covers the entire clip region, so no outline is needed for the background.
  cairo_paint(cr);
  cairo_pattern_destroy(base);

  AppendCached(cr, "back0/lattice", [](cairo_t* c) {
    // The lines lean 45 degrees and shift by 210 sideways over the card's height. Starting 210 to
    // the left is what brings them into the lower and upper left corners.
    for (double k = -kH; k < kW + kH; k += 11) {
      cairo_move_to(c, k, 0);
      cairo_line_to(c, k + kH, kH);
      cairo_move_to(c, k, kH);
      cairo_line_to(c, k + kH, 0);
    }
  });
  SetRgb(cr, 0xD4455A, 0.8);
  cairo_set_line_width(cr, 2.0);
  // Keeps the lattice path so that the thin pale line runs down the middle of the wide one.
  cairo_stroke_preserve(cr);
  SetRgb(cr, 0xF8D4DA, 0.55);
  cairo_set_line_width(cr, 0.5);
  cairo_stroke(cr);

  InnerFrameLine(cr, 4.5, 0xFFFFFF, 0.9, 1.2);

  const double cx = kW / 2, cy = kH / 2;
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, 31, 41);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  // The matrix is restored before stroking, so the ellipse gets a border of even width, not one
  // stretched by 31 x 41.
  cairo_restore(cr);
  SetRgb(cr, 0x8A0F24);
  cairo_fill_preserve(cr);
  SetRgb(cr, 0xFFFFFF, 0.95);
  cairo_set_line_width(cr, 1.6);
  cairo_stroke(cr);
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, 27, 37);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
  SetRgb(cr, kGold, 0.9);
  cairo_set_line_width(cr, 0.8);
  cairo_stroke(cr);

  // The four suits stand around the centre inside the gold ellipse, hearts above, spades below,
  // diamonds left and clubs right.
  FillSuit(cr, Suit::Heart, cx, cy - 17, 14, 0xFFFFFF);
  FillSuit(cr, Suit::Spade, cx, cy + 17, 14, 0xFFFFFF);
  FillSuit(cr, Suit::Diamond, cx - 13, cy, 14, 0xFFFFFF);
  FillSuit(cr, Suit::Club, cx + 13, cy, 14, 0xFFFFFF);
}

void Rosette(cairo_t* cr, double cx, double cy, double rx, double ry, int petals) {
  for (int i = 0; i < petals; ++i) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // Petals spread over a half turn only, because an ellipse looks the same after 180 degrees.
    // With 18 petals they are 10 degrees apart.
    cairo_rotate(cr, i * M_PI / petals);
    cairo_scale(cr, rx, ry);
    // Keeps the ellipses from being linked; the path is left unpainted for the caller to stroke.
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
  }
}

void BackRoyalRosette(cairo_t* cr) {
  cairo_pattern_t* base = cairo_pattern_create_radial(kW / 2, kH / 2, 10, kW / 2, kH / 2, 120);
  AddColorStop(base, 0, 0x2850A6);
  AddColorStop(base, 1, 0x142F6E);
  cairo_set_source(cr, base);
  cairo_paint(cr);
  cairo_pattern_destroy(base);

  AppendCached(cr, "back1/hatch", [](cairo_t* c) {
    // The slope leans the hatching 30 degrees from the vertical, so a line drifts about 121 units
    // sideways over the card's height.
    const double slope = std::tan(M_PI / 6);
    for (double k = -kH; k < kW + kH; k += 5) {
      cairo_move_to(c, k, 0);
      cairo_line_to(c, k + kH * slope, kH);
      cairo_move_to(c, k, kH);
      cairo_line_to(c, k + kH * slope, 0);
    }
  });
  SetRgb(cr, 0xFFFFFF, 0.1);
  cairo_set_line_width(cr, 0.6);
  cairo_stroke(cr);

  AppendCached(cr, "back1/rosettes", [](cairo_t* c) {
    // The big rosette and the four corner ones share a single cached path and are stroked
    // together. The coordinates are constants, so a fixed key is enough.
    Rosette(c, kW / 2, kH / 2, 42, 13, 18);
    for (double x : {kInX + 21, kInX + kInW - 21})
      for (double y : {kInY + 21, kInY + kInH - 21}) Rosette(c, x, y, 11, 3.5, 8);
  });
  SetRgb(cr, 0xFFFFFF, 0.75);
  cairo_set_line_width(cr, 0.55);
  cairo_stroke(cr);

  // The stroke above emptied the path, so this circle starts clean. Its radius of 44 encloses the
  // petals, which reach out to 42.
  cairo_arc(cr, kW / 2, kH / 2, 44, 0, 2 * M_PI);
  SetRgb(cr, 0xFFFFFF, 0.9);
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
  cairo_arc(cr, kW / 2, kH / 2, 9, 0, 2 * M_PI);
  SetRgb(cr, 0xFFFFFF);
  cairo_fill(cr);
  FillSuit(cr, Suit::Spade, kW / 2, kH / 2, 10, 0x1C3F8C);
  InnerFrameLine(cr, 4.5, 0xFFFFFF, 0.9, 1.2);
  InnerFrameLine(cr, 7, 0xFFFFFF, 0.5, 0.5);
}

void BackEmeraldArgyle(cairo_t* cr) {
  SetRgb(cr, 0x0D5C40);
  cairo_paint(cr);
  // A cell is 33.5 x 48.5 units, a quarter of the patterned area in both directions.
  const double dx = kInW / 4, dy = kInH / 4;
  // Even rows are filled in the first pass and odd rows in the second, so one path and one colour
  // suffice per pass.
  for (int pass = 0; pass < 2; ++pass) {
    cairo_new_path(cr);
    // Rows are half a cell apart and reach beyond the area at top and bottom, so the diamonds cut
    // by the clip leave no empty border.
    for (int j = -1; j <= 9; ++j) {
      if ((j & 1) != pass) continue;
      for (int i = -1; i <= 5; ++i) {
        // Odd rows shift sideways by half a cell, fitting their diamonds into the gaps between the
        // even ones. The bit test also holds for j = -1, which counts as odd.
        const double cx = kInX + i * dx + ((j & 1) ? dx / 2 : 0);
        const double cy = kInY + j * dy / 2;
        Poly(cr, {cx, cy - dy / 2, cx + dx / 2, cy, cx, cy + dy / 2, cx - dx / 2, cy});
      }
    }
    SetRgb(cr, pass == 0 ? 0x14875C : 0x0A4B34);
    cairo_fill(cr);
  }
  // Stitched lines through the diamond centres.
  cairo_new_path(cr);
  for (int i = -8; i <= 8; ++i) {
    const double x0 = kInX + i * dx + dx / 4;
    cairo_move_to(cr, x0, kInY - dy / 4);
    // The lines run six cells down, from just above the area to about y = 287. That is well past
    // its lower edge at 202, and the clip trims the rest.
    cairo_line_to(cr, x0 + dx * 3 * 2, kInY - dy / 4 + dy * 3 * 2);
    cairo_move_to(cr, x0, kInY - dy / 4);
    cairo_line_to(cr, x0 - dx * 3 * 2, kInY - dy / 4 + dy * 3 * 2);
  }
  const double dash[] = {3, 2.5};
  cairo_set_dash(cr, dash, 2, 0);
  SetRgb(cr, 0xF4E7C3, 0.55);
  cairo_set_line_width(cr, 0.7);
  cairo_stroke(cr);
  // Returns to solid lines; the inner frame drawn next would otherwise come out dashed.
  cairo_set_dash(cr, nullptr, 0, 0);
  InnerFrameLine(cr, 4.5, 0xF4E7C3, 0.95, 1.3);
}

void BackMidnightDeco(cairo_t* cr) {
  cairo_pattern_t* base = cairo_pattern_create_radial(kW / 2, kH / 2, 5, kW / 2, kH / 2, 125);
  AddColorStop(base, 0, 0x1D2842);
  AddColorStop(base, 1, 0x0B1020);
  cairo_set_source(cr, base);
  cairo_paint(cr);
  cairo_pattern_destroy(base);

  const double cx = kW / 2, cy = kH / 2;
  // The captured centre is fixed in card units, so leaving it out of the cache key does no harm.
  AppendCached(cr, "back3/rays", [=](cairo_t* c) {
    const int rays = 40;
    // Stepping by two fills alternate sectors of 9 degrees, which makes 20 rays with equal gaps.
    for (int i = 0; i < rays; i += 2) {
      const double a0 = i * 2 * M_PI / rays, a1 = (i + 1) * 2 * M_PI / rays;
      cairo_move_to(c, cx, cy);
      // A length of 200 exceeds the 129 units from the centre to a card corner, so the rays' outer
      // ends stay outside the clip.
      cairo_line_to(c, cx + 200 * std::cos(a0), cy + 200 * std::sin(a0));
      cairo_line_to(c, cx + 200 * std::cos(a1), cy + 200 * std::sin(a1));
      cairo_close_path(c);
    }
  });
  SetRgb(cr, kGold, 0.11);
  cairo_fill(cr);

  AppendCached(cr, "back3/fans", [](cairo_t* c) {
    // A row holds a corner and the angle its quarter circle starts from, chosen so that the arcs
    // open towards the card: from (8, 8) they sweep from right to down.
    const double corners[4][3] = {{kInX, kInY, 0},
                                  {kInX + kInW, kInY, M_PI / 2},
                                  {kInX + kInW, kInY + kInH, M_PI},
                                  {kInX, kInY + kInH, 3 * M_PI / 2}};
    for (const auto& k : corners) {
      for (double r : {9.0, 14.0, 19.0, 24.0}) {
        // Separates the arcs, which would otherwise be joined end to start.
        cairo_new_sub_path(c);
        cairo_arc(c, k[0], k[1], r, k[2], k[2] + M_PI / 2);
      }
    }
  });
  SetRgb(cr, kGold, 0.85);
  cairo_set_line_width(cr, 0.8);
  cairo_stroke(cr);

  InnerFrameLine(cr, 4, kGold, 1.0, 1.4);
  InnerFrameLine(cr, 7, kGold, 0.7, 0.6);

  Poly(cr, {cx, cy - 38, cx + 26, cy, cx, cy + 38, cx - 26, cy});
  SetRgb(cr, 0x0B1020);
  // The dark diamond hides the meeting point of the rays, and its path is kept for the gold
  // border.
  cairo_fill_preserve(cr);
  SetRgb(cr, kGold);
  cairo_set_line_width(cr, 1.4);
  cairo_stroke(cr);
  Poly(cr, {cx, cy - 30, cx + 20.5, cy, cx, cy + 30, cx - 20.5, cy});
  // The gradient spans exactly the height of the inner diamond, 30 units either side of the
  // centre, so both end colours are reached.
  cairo_pattern_t* gold = cairo_pattern_create_linear(cx, cy - 30, cx, cy + 30);
  AddColorStop(gold, 0, 0xF6D67A);
  AddColorStop(gold, 1, 0xC98F1E);
  cairo_set_source(cr, gold);
  cairo_fill(cr);
  cairo_pattern_destroy(gold);
  FillSuit(cr, Suit::Spade, cx, cy, 18, 0x0F1628);
}

}  // namespace

bool DrawBack(cairo_t* cr, int w, int h, int index) {
  // An unknown index returns false with nothing drawn; past this check the default case below can
  // only mean index 3.
  if (index < 0 || index >= kBacks) return false;
  ScaleToCard(cr, w, h);
  BackFrame(cr);
  // Saved after scaling, so the restore lifts the clip but leaves the context in card units.
  cairo_save(cr);
  ClipInner(cr);
  switch (index) {
    case 0:
      BackCrimsonLattice(cr);
      break;
    case 1:
      BackRoyalRosette(cr);
      break;
    case 2:
      BackEmeraldArgyle(cr);
      break;
    default:
      BackMidnightDeco(cr);
      break;
  }
  cairo_restore(cr);
  // Restoring does not clear the path, so leftovers from a pattern are dropped here before the
  // caller goes on.
  cairo_new_path(cr);
  return true;
}

// The icon is the full back at whatever size is passed, with the same result for a bad index.
bool DrawBackIcon(cairo_t* cr, int w, int h, int index) { return DrawBack(cr, w, h, index); }

// ---------------------------------------------------------------- shadow

namespace {

// One pass of a box blur along a line of n values spaced `step` apart.
void BoxBlurLine(float* data, int n, int step, int radius, std::vector<float>& scratch) {
  if (radius <= 0 || n <= 0) return;
  // The line is copied first because the output overwrites `data` while later windows still need
  // the original values. The caller passes the same vector again to avoid repeated allocation.
  scratch.resize(n);
  for (int i = 0; i < n; ++i) scratch[i] = data[i * step];
  float sum = 0;
  // Sums the window around element 0. Positions beyond either end count as zero, so the shadow
  // fades towards the border of the image.
  for (int i = -radius; i <= radius; ++i) sum += (i >= 0 && i < n) ? scratch[i] : 0.0f;
  const float scale = 1.0f / (2 * radius + 1);
  for (int i = 0; i < n; ++i) {
    data[i * step] = sum * scale;
    // Slides the window in constant time: with radius 2, moving on from i = 0 adds element 3 and
    // drops nothing, as -2 lies before the start.
    const int add = i + radius + 1, drop = i - radius;
    if (add < n) sum += scratch[add];
    if (drop >= 0) sum -= scratch[drop];
  }
}

}  // namespace

// Draws a solid card shape, blurs its coverage in a separate buffer, then rewrites the pixels in
// the shadow colour. The surface must be the one `cr` draws on, with 32-bit ARGB pixels and at
// least w x h in size.
void DrawShadow(cairo_t* cr, cairo_surface_t* surface, int w, int h) {
  const double sw = kW + 2 * kShadowSpread, sh = kH + 2 * kShadowSpread;
  const double sx = w / sw, sy = h / sh;
  cairo_save(cr);
  cairo_scale(cr, sx, sy);
  // Slightly lower than the card: the light comes from above.
  RoundedRect(cr, kShadowSpread + 1, kShadowSpread + 2.5, kW - 2, kH - 2, kRadius);
  // Only the opacity of this fill is read back below; its black is replaced by the shadow colour.
  cairo_set_source_rgba(cr, 0, 0, 0, 1);
  cairo_fill(cr);
  cairo_restore(cr);

  // Pending drawing must reach pixel memory before it is read directly.
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  std::vector<float> alpha(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    // Rows are located by the stride in bytes, which may be larger than w * 4.
    const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
    // Cairo keeps alpha in the top byte of a native 32-bit pixel, so the shift works on either
    // byte order.
    for (int x = 0; x < w; ++x) alpha[static_cast<size_t>(y) * w + x] = (row[x] >> 24) / 255.0f;
  }
  // The blur follows the image scale, so the shadow looks alike at different sizes: scale 2 gives
  // 7 pixels. The minimum of 1 keeps some softness when a small image would round to 0.
  const int rx = std::max(1, static_cast<int>(std::lround(3.6 * sx)));
  const int ry = std::max(1, static_cast<int>(std::lround(3.6 * sy)));
  std::vector<float> scratch;
  // Three box passes come close to a Gaussian blur, at a cost that does not grow with the radius.
  for (int pass = 0; pass < 3; ++pass) {
    for (int y = 0; y < h; ++y) BoxBlurLine(&alpha[static_cast<size_t>(y) * w], w, 1, rx, scratch);
    // Columns use a step of w to walk down the same buffer that the row pass has just blurred.
    for (int x = 0; x < w; ++x) BoxBlurLine(&alpha[x], h, w, ry, scratch);
  }
  const uint32_t r = (kShadowRgb >> 16) & 0xFF, g = (kShadowRgb >> 8) & 0xFF, b = kShadowRgb & 0xFF;
  constexpr float kPeak = 0.55f;
  for (int y = 0; y < h; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < w; ++x) {
      // The running sums can drift slightly through rounding, hence the clamp. Full coverage ends
      // as 0.55 * 255, rounded to 140.
      const uint32_t a = static_cast<uint32_t>(
          std::lround(std::clamp(alpha[static_cast<size_t>(y) * w + x], 0.0f, 1.0f) * kPeak * 255));
      // Cairo expects colours premultiplied by alpha. Adding 127 rounds the division to nearest: a
      // channel of 100 at alpha 140 gives 14127 / 255 = 55.
      row[x] = (a << 24) | ((r * a + 127) / 255 << 16) | ((g * a + 127) / 255 << 8) | ((b * a + 127) / 255);
    }
  }
  // Tells cairo the pixels changed behind its back, so it does not go on using cached contents.
  cairo_surface_mark_dirty(surface);
}

}  // namespace art::detail
