/*
 * Turns a text handle into pixels at a requested size, and names, lists and measures the handles
 * it can draw. A request passes through Parse, which reduces the handle to a kind with indices or
 * a name, and then through Draw, which picks the drawing routine for that kind. Table backgrounds
 * go straight into the caller's pixmap without a lock; the other kinds are drawn on a pooled cairo
 * surface under ArtMutex and then copied out with straight alpha. The contact sheet at the end
 * sends its samples through the same locked path and composites them into one PNG.
 */
#include "sdl/art/Art.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <list>
#include <mutex>
#include <utility>

#include "sdl/art/ArtInternal.h"

namespace art {

using detail::ArtMutex;
using detail::CopyUnpremultiplied;
using detail::Suit;

namespace {

// The position here is the suit number: Parse looks it up, FaceHandle writes it back and Draw
// casts it to Suit, so the order has to agree with that enum.
const char* const kSuitNames[4] = {"Heart", "Diamond", "Club", "Spade"};
const char* const kRankNames[13] = {"A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"};
const char* const kBadgeKinds[] = {"Pass", "Knock", "UnderCut", "GoGin", "BigGin", "Tie"};
// Matched against all that follows "ui/", so a name may itself hold a slash. A name added here is
// also listed by AllHandles, and DefaultSize gives it the full canvas unless it gets a case there.
const char* const kUiKinds[] = {"button",   "button-green", "button-red", "panel", "border",
                                "avatar/1", "avatar/2",     "black",      "white", "focus"};

// Limit for each side. At 8192 x 8192 a picture takes 256 MiB, and the byte counts of its rows
// still fit an int.
constexpr int kMaxPixels = 8192;

// Empty parts are kept, so "a//b" gives three parts and an empty string gives one. The result
// therefore has at least one element, which Parse relies on when it takes parts[0].
std::vector<std::string> Split(const std::string& s) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t slash = s.find('/', start);
    // For the last part slash is npos; the count is then larger than what is left, and substr
    // stops at the end of the string.
    parts.push_back(s.substr(start, slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return parts;
}

// A small non-negative number written the plain way ("0", "12"; not "01" or "+1").
int ParseIndex(const std::string& s, int count) {
  // Three digits at most keep the value below 1000, so the sum below cannot overflow.
  if (s.empty() || s.size() > 3) return -1;
  int value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  // Writing the number back catches leading zeros: "07" gives 7, whose text "7" differs from the
  // input.
  if (std::to_string(value) != s || value >= count) return -1;
  return value;
}

int IndexOf(const std::string& s, const char* const* names, int count) {
  for (int i = 0; i < count; ++i)
    if (s == names[i]) return i;
  return -1;
}

// Draw and DefaultSize both switch over this, so a new kind needs a case in each as well as a
// branch in Parse.
enum class Kind { Unknown, Face, Back, BackIcon, Background, BackgroundIcon, Shadow, Meld, Badge, Ui };

// The kind tells which fields count: skin, suit and rank for Face; name for Badge and Ui; index
// for the backs, backgrounds, their icons and Meld. After a failed parse an index may be -1, so
// the kind has to be tested first.
struct Parsed {
  Kind kind = Kind::Unknown;
  int skin = 0, suit = 0, rank = 0, index = 0;
  std::string name;
};

// Accepts a handle only when its number of parts and each part fit; otherwise the kind stays
// Unknown. "face/0/Spade/Q" gives suit 3 and rank 11, while "face/0/Spade" has a part too few.
Parsed Parse(const std::string& handle) {
  Parsed p;
  const std::vector<std::string> parts = Split(handle);
  const std::string& head = parts[0];
  if (head == "face" && parts.size() == 4) {
    p.skin = ParseIndex(parts[1], detail::kFaceSkins);
    p.suit = IndexOf(parts[2], kSuitNames, 4);
    p.rank = IndexOf(parts[3], kRankNames, 13);
    if (p.skin >= 0 && p.suit >= 0 && p.rank >= 0) p.kind = Kind::Face;
  } else if ((head == "back" || head == "bg") && parts.size() == 2) {
    p.index = ParseIndex(parts[1], head == "back" ? detail::kBacks : detail::kBackgrounds);
    if (p.index >= 0) p.kind = head == "back" ? Kind::Back : Kind::Background;
  } else if (head == "icon" && parts.size() == 3 && (parts[1] == "back" || parts[1] == "bg")) {
    p.index = ParseIndex(parts[2], parts[1] == "back" ? detail::kBacks : detail::kBackgrounds);
    if (p.index >= 0) p.kind = parts[1] == "back" ? Kind::BackIcon : Kind::BackgroundIcon;
  } else if (handle == "card/shadow") {
    p.kind = Kind::Shadow;
  } else if (head == "meld" && parts.size() == 2) {
    p.index = ParseIndex(parts[1], kMeldMarkCount);
    if (p.index >= 0) p.kind = Kind::Meld;
  } else if (head == "badge" && parts.size() == 2) {
    if (IndexOf(parts[1], kBadgeKinds, std::size(kBadgeKinds)) >= 0) {
      p.kind = Kind::Badge;
      p.name = parts[1];
    }
  } else if (head == "ui" && handle.size() > 3) {
    // Cut from the whole handle instead of the parts, because Split would break "avatar/1" in two.
    const std::string rest = handle.substr(3);
    if (IndexOf(rest, kUiKinds, std::size(kUiKinds)) >= 0) {
      p.kind = Kind::Ui;
      p.name = rest;
    }
  }
  return p;
}

// Surfaces are kept per size: a skin is drawn many times at one card size.
class SurfacePool {
 public:
  ~SurfacePool() {
    for (auto& entry : surfaces_) cairo_surface_destroy(entry.second);
  }
  // The list runs from the most to the least recently used size. The pool keeps ownership: the
  // caller must not destroy the surface, and later calls for other sizes may evict it. A reused
  // surface still holds its last picture.
  cairo_surface_t* Get(int w, int h) {
    for (auto it = surfaces_.begin(); it != surfaces_.end(); ++it) {
      if (it->first == std::make_pair(w, h)) {
        // Splicing moves the node without copying it. It reorders the list being walked, but the
        // function returns straight after.
        surfaces_.splice(surfaces_.begin(), surfaces_, it);
        return surfaces_.front().second;
      }
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    // On failure cairo returns an error surface and not null, so the status is what must be
    // checked.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(surface);
      return nullptr;
    }
    surfaces_.emplace_front(std::make_pair(w, h), surface);
    // The new surface is at the front and eviction takes from the back, so the one about to be
    // returned stays alive.
    while (surfaces_.size() > kKept) {
      cairo_surface_destroy(surfaces_.back().second);
      surfaces_.pop_back();
    }
    return surface;
  }

 private:
  static constexpr size_t kKept = 6;
  std::list<std::pair<std::pair<int, int>, cairo_surface_t*>> surfaces_;
};

}  // namespace

// Created on first use, which C++ makes thread-safe. The mutex is not recursive: code that already
// holds it must call RenderLocked, since RenderSprite would try to lock it again.
std::mutex& detail::ArtMutex() {
  static std::mutex mutex;
  return mutex;
}

namespace {

// The pool does no locking of its own; its surfaces may be fetched and drawn on only while
// ArtMutex is held.
SurfacePool& Pool() {
  static SurfacePool pool;
  return pool;
}

// Relies on Parse having checked the indices, as the cast to Suit does no check. DrawShadow
// reports no result, so a shadow counts as drawn.
bool Draw(const Parsed& p, cairo_t* cr, cairo_surface_t* surface, int w, int h) {
  switch (p.kind) {
    case Kind::Face:
      return detail::DrawFace(cr, w, h, p.skin, static_cast<Suit>(p.suit), p.rank);
    case Kind::Back:
      return detail::DrawBack(cr, w, h, p.index);
    case Kind::BackIcon:
      return detail::DrawBackIcon(cr, w, h, p.index);
    case Kind::Background:
      return detail::DrawBackground(cr, surface, w, h, p.index);
    case Kind::BackgroundIcon:
      return detail::DrawBackgroundIcon(cr, surface, w, h, p.index);
    case Kind::Shadow:
      detail::DrawShadow(cr, surface, w, h);
      return true;
    case Kind::Meld:
      return detail::DrawMeldMark(cr, w, h, p.index);
    case Kind::Badge:
      return detail::DrawBadge(cr, w, h, p.name);
    case Kind::Ui:
      return detail::DrawUi(cr, w, h, p.name);
    case Kind::Unknown:
      break;
  }
  return false;
}

}  // namespace

namespace {

// cairo keeps colour premultiplied by alpha; SDL's software renderer wants it straight.
uint32_t Unpremultiplied(uint32_t p) {
  const uint32_t a = p >> 24;
  // Opaque pixels are the same in both forms, and a zero alpha would be a division by zero below.
  if (a == 255 || a == 0) return p;
  // Adding half the divisor rounds to nearest: at alpha 128 a stored 64 becomes (64 * 255 + 64) /
  // 128 = 128. The min covers a channel that is larger than its alpha.
  const uint32_t half = a / 2;
  const uint32_t r = std::min(255u, (((p >> 16) & 0xFF) * 255 + half) / a);
  const uint32_t g = std::min(255u, (((p >> 8) & 0xFF) * 255 + half) / a);
  const uint32_t b = std::min(255u, ((p & 0xFF) * 255 + half) / a);
  return (a << 24) | (r << 16) | (g << 8) | b;
}

}  // namespace

// Expects an ARGB32 surface of at least w x h. Rows are read at cairo's stride but written without
// padding, so the pixmap index is y * width + x.
void detail::CopyUnpremultiplied(cairo_surface_t* surface, int w, int h, Pixmap& out) {
  // Cairo may still have drawing pending; it has to be finished before the pixels are read
  // directly.
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  out.width = w;
  out.height = h;
  out.pixels.resize(static_cast<size_t>(w) * h);
  uint32_t* dst = out.pixels.data();
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < w; ++x) *dst++ = Unpremultiplied(row[x]);
  }
}

namespace {

// A table background touches nothing shared (no pooled surface, path or
// font): it is drawn without the lock, so a full-window felt made on a worker
// does not hold up the cards drawn meanwhile on the main thread. It is drawn
// straight into the pixmap's own pixels, so a window-sized picture needs no
// second buffer (new memory costs its first writing on some systems). The
// felt paints every pixel opaque, so its colours are already straight.
bool RenderBackground(const Parsed& parsed, int pixelWidth, int pixelHeight, Pixmap& out) {
  const int stride = pixelWidth * 4;
  // Pixmap rows have no padding, so cairo can draw into them only if the stride it wants is
  // exactly four bytes per pixel.
  if (cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, pixelWidth) != stride) return false;
  out.width = pixelWidth;
  out.height = pixelHeight;
  // The surface below points into this vector, which must not be resized until that surface is
  // destroyed.
  out.pixels.assign(static_cast<size_t>(pixelWidth) * pixelHeight, 0);
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(out.pixels.data()), CAIRO_FORMAT_ARGB32, pixelWidth, pixelHeight, stride);
  bool drawn = false;
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
    cairo_t* cr = cairo_create(surface);
    drawn = Draw(parsed, cr, surface, pixelWidth, pixelHeight);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
  }
  cairo_surface_destroy(surface);
  // Drops a half-drawn picture, so that failure leaves the pixmap empty.
  if (!drawn) out = Pixmap{};
  return drawn;
}

bool SizeAllowed(int pixelWidth, int pixelHeight) {
  return pixelWidth > 0 && pixelHeight > 0 && pixelWidth <= kMaxPixels && pixelHeight <= kMaxPixels;
}

// The caller holds ArtMutex().
bool RenderLocked(const std::string& handle, int pixelWidth, int pixelHeight, Pixmap& out) {
  // Emptied first, so that each early return below leaves no old picture behind.
  out = Pixmap{};
  if (!SizeAllowed(pixelWidth, pixelHeight)) return false;
  const Parsed parsed = Parse(handle);
  if (parsed.kind == Kind::Unknown) return false;

  cairo_surface_t* surface = Pool().Get(pixelWidth, pixelHeight);
  if (surface == nullptr) return false;
  cairo_t* cr = cairo_create(surface);
  // The pooled surface still shows whatever was drawn at this size before. Clearing makes it fully
  // transparent, and OVER is then restored for the drawing routines.
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  const bool drawn = Draw(parsed, cr, surface, pixelWidth, pixelHeight);
  cairo_destroy(cr);
  // What a failed draw left on the pooled surface is wiped by the next use.
  if (!drawn) return false;
  CopyUnpremultiplied(surface, pixelWidth, pixelHeight, out);
  return true;
}

}  // namespace

bool RenderSprite(const std::string& handle, int pixelWidth, int pixelHeight, Pixmap& out) {
  // Only "bg/" handles can skip the lock; "icon/bg/" does not start that way. A bad background
  // handle or size falls through to RenderLocked, which empties out and returns false.
  if (handle.rfind("bg/", 0) == 0 && SizeAllowed(pixelWidth, pixelHeight)) {
    const Parsed parsed = Parse(handle);
    if (parsed.kind == Kind::Background) {
      out = Pixmap{};
      return RenderBackground(parsed, pixelWidth, pixelHeight, out);
    }
  }
  std::lock_guard<std::mutex> lock(ArtMutex());
  return RenderLocked(handle, pixelWidth, pixelHeight, out);
}

SpriteSize DefaultSize(const std::string& handle) {
  switch (Parse(handle).kind) {
    case Kind::Face:
    case Kind::Back:
      return {kCardWidth, kCardHeight};
    case Kind::BackIcon:
      return {100, 140};
    case Kind::Background:
      return {1920, 1080};
    case Kind::BackgroundIcon:
      return {160, 120};
    case Kind::Shadow:
      // The margin counts on both sides: 150 + 24 by 210 + 24, so 174 x 234.
      return {kCardWidth + 2 * kShadowSpread, kCardHeight + 2 * kShadowSpread};
    case Kind::Meld:
      return {40, 40};
    case Kind::Badge:
      return {300, 96};
    case Kind::Ui:
      // The interface pieces differ in size, so they are told apart by name after the switch.
      break;
    case Kind::Unknown:
      return {};
  }
  // Only Ui gets here, so the handle is known to start with "ui/" and to have a name after it.
  const std::string kind = handle.substr(3);
  if (kind.rfind("button", 0) == 0) return {300, 96};
  if (kind == "panel") return {1000, 640};
  if (kind == "border") return {200, 200};
  // A card with 6 units added on every side.
  if (kind == "focus") return {162, 222};
  if (kind.rfind("avatar/", 0) == 0) return {160, 160};
  // Black and white are what is left, and they cover the whole canvas.
  return {1920, 1080};
}

int FaceSkinCount() { return detail::kFaceSkins; }
int BackCount() { return detail::kBacks; }
int BackgroundCount() { return detail::kBackgrounds; }

// The reverse of Parse for faces: skin 0, suit 3, rank 11 gives "face/0/Spade/Q". The range check
// also guards the two table lookups.
std::string FaceHandle(int faceSkin, int suit, int rank) {
  if (faceSkin < 0 || faceSkin >= detail::kFaceSkins || suit < 0 || suit > 3 || rank < 0 || rank > 12) return {};
  return "face/" + std::to_string(faceSkin) + "/" + kSuitNames[suit] + "/" + kRankNames[rank];
}

std::vector<std::string> SkinHandles(int faceSkin) {
  std::vector<std::string> handles;
  if (faceSkin < 0 || faceSkin >= detail::kFaceSkins) return handles;
  for (int suit = 0; suit < 4; ++suit)
    for (int rank = 0; rank < 13; ++rank) handles.push_back(FaceHandle(faceSkin, suit, rank));
  return handles;
}

// Built from the same tables and counts that Parse checks against, so an entry added to one of
// them is both listed and accepted.
std::vector<std::string> AllHandles() {
  std::vector<std::string> handles;
  for (int skin = 0; skin < detail::kFaceSkins; ++skin) {
    const std::vector<std::string> faces = SkinHandles(skin);
    handles.insert(handles.end(), faces.begin(), faces.end());
  }
  for (int i = 0; i < detail::kBacks; ++i) {
    handles.push_back("back/" + std::to_string(i));
    handles.push_back("icon/back/" + std::to_string(i));
  }
  for (int i = 0; i < detail::kBackgrounds; ++i) {
    handles.push_back("bg/" + std::to_string(i));
    handles.push_back("icon/bg/" + std::to_string(i));
  }
  handles.push_back("card/shadow");
  for (int i = 0; i < kMeldMarkCount; ++i) handles.push_back("meld/" + std::to_string(i));
  for (const char* badge : kBadgeKinds) handles.push_back(std::string("badge/") + badge);
  for (const char* ui : kUiKinds) handles.push_back(std::string("ui/") + ui);
  return handles;
}

// ---------------------------------------------------------------- contact sheet

namespace {

// A pixmap back into a premultiplied cairo surface, for compositing.
cairo_surface_t* ToSurface(const Pixmap& pixmap) {
  // The caller owns the returned surface and has to destroy it.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixmap.width, pixmap.height);
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < pixmap.height; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < pixmap.width; ++x) {
      const uint32_t p = pixmap.pixels[static_cast<size_t>(y) * pixmap.width + x];
      const uint32_t a = p >> 24;
      // Rounds to nearest, undoing Unpremultiplied: 128 at alpha 128 gives (16384 + 127) / 255 =
      // 64.
      const uint32_t r = (((p >> 16) & 0xFF) * a + 127) / 255;
      const uint32_t g = (((p >> 8) & 0xFF) * a + 127) / 255;
      const uint32_t b = ((p & 0xFF) * a + 127) / 255;
      row[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  // Tells cairo that its pixels were changed behind its back, so that it does not use stale
  // copies.
  cairo_surface_mark_dirty(surface);
  return surface;
}

// w and h are the size of the cell, which can differ from the size the picture is drawn at. The
// constructor lets the brace lists below leave out the tint, white by default, and the pictures
// underneath.
struct SheetItem {
  SheetItem(std::string handle_, std::string label_, int w_, int h_, ArtColor tint_ = {},
            std::vector<std::string> under_ = {})
      : handle(std::move(handle_)), label(std::move(label_)), w(w_), h(h_), tint(tint_), under(std::move(under_)) {}
  std::string handle, label;
  int w, h;
  ArtColor tint;
  std::vector<std::string> under;  // drawn first, filling the cell (felt, a shadow under a card)
};

// Fills rows from left to right. Each cell reserves a label strip below it, and the tallest cell
// of a row sets how far down the next row starts.
class SheetLayout {
 public:
  SheetLayout(int width, int gap, int labelHeight) : width_(width), gap_(gap), label_(labelHeight), x_(gap), y_(gap) {}
  // Places a w x h cell; returns its top-left corner.
  std::pair<int, int> Place(int w, int h) {
    // A cell too wide for the sheet still gets a place when it is first in its row; breaking there
    // would gain nothing.
    if (x_ + w + gap_ > width_ && x_ > gap_) NewRow();
    const std::pair<int, int> at{x_, y_};
    x_ += w + gap_;
    rowHeight_ = std::max(rowHeight_, h + label_);
    return at;
  }
  void NewRow() {
    // Nothing placed since the last break means no blank row is added.
    if (rowHeight_ == 0) return;
    y_ += rowHeight_ + gap_;
    x_ = gap_;
    rowHeight_ = 0;
  }
  int Height() const { return y_ + rowHeight_ + gap_; }

 private:
  int width_, gap_, label_;
  int x_, y_, rowHeight_ = 0;
};

}  // namespace

// Works in two passes: the rows are collected and laid out first, because the sheet's height must
// be known before its surface can be made, and then they are drawn in the same order.
bool WriteContactSheet(const std::string& pngPath, int cardPixelWidth) {
  if (cardPixelWidth < 16 || cardPixelWidth > 1024) return false;
  const int cw = cardPixelWidth, ch = static_cast<int>(std::lround(cardPixelWidth * kCardHeight / kCardWidth));
  const int gap = std::max(8, cw / 6), labelHeight = std::max(12, cw / 7);
  const double unit = cw / kCardWidth;  // pixels per reference unit
  // Converts reference units to pixels: for cards 75 wide the unit is 0.5 and 300 becomes 150. The
  // floor of 1 keeps small pieces at a size that can be rendered.
  auto px = [&](double ref) { return std::max(1, static_cast<int>(std::lround(ref * unit))); };

  std::vector<std::vector<SheetItem>> rows;
  // Pairs of suit and rank as FaceHandle takes them: {3, 9} is the 10 of spades.
  const int sample[10][2] = {{0, 0}, {3, 0}, {2, 2}, {1, 5}, {0, 8}, {3, 9}, {1, 10}, {2, 11}, {0, 12}, {3, 12}};
  for (int skin = 0; skin < detail::kFaceSkins; ++skin) {
    std::vector<SheetItem> row;
    for (const auto& card : sample) {
      const std::string handle = FaceHandle(skin, card[0], card[1]);
      // The label is the handle without its "face/".
      row.push_back({handle, handle.substr(5), cw, ch});
    }
    rows.push_back(row);
  }
  {
    std::vector<SheetItem> row;
    for (int i = 0; i < detail::kBacks; ++i)
      row.push_back({"back/" + std::to_string(i), "back/" + std::to_string(i), cw, ch});
    for (int i = 0; i < detail::kBacks; ++i)
      row.push_back({"icon/back/" + std::to_string(i), "icon", px(100), px(140)});
    const int sw = px(kCardWidth + 2 * kShadowSpread), sh = px(kCardHeight + 2 * kShadowSpread);
    // The shadow shown on felt, alone and under a card, as on the table.
    row.push_back({"card/shadow", "card/shadow", sw, sh, {}, {"bg/0"}});
    // The cell has the size of the shadow, while the card is drawn at card size in its middle,
    // which leaves the shadow showing around it.
    row.push_back({"face/0/Spade/A", "on shadow", sw, sh, {}, {"bg/0", "card/shadow"}});
    rows.push_back(row);
  }
  {
    std::vector<SheetItem> row;
    // Four backgrounds share the width of ten cards, less the three gaps between them. With cards
    // 150 wide and a gap of 25 this is (1750 - 25 - 75) / 4 = 412.
    const int bw = (10 * (cw + gap) - gap - 3 * gap) / 4;
    for (int i = 0; i < detail::kBackgrounds; ++i)
      row.push_back({"bg/" + std::to_string(i), "bg/" + std::to_string(i), bw, bw * 9 / 16});
    rows.push_back(row);
    std::vector<SheetItem> icons;
    for (int i = 0; i < detail::kBackgrounds; ++i)
      icons.push_back({"icon/bg/" + std::to_string(i), "icon/bg/" + std::to_string(i), px(160), px(120)});
    for (int i = 0; i < kMeldMarkCount; ++i)
      icons.push_back({"meld/" + std::to_string(i), "meld/" + std::to_string(i), px(40), px(40)});
    for (int i = 0; i < kMeldMarkCount; ++i)
      icons.push_back({"meld/" + std::to_string(i), "tinted", px(40), px(40), kSetAndRunColor});
    rows.push_back(icons);
  }
  {
    std::vector<SheetItem> row;
    for (const char* badge : kBadgeKinds) row.push_back({std::string("badge/") + badge, badge, px(300), px(96)});
    rows.push_back(row);
    std::vector<SheetItem> ui;
    for (const char* kind : {"button", "button-green", "button-red"})
      ui.push_back({std::string("ui/") + kind, kind, px(300), px(96)});
    // The border is drawn at its own 200 units beneath an avatar of 160, so it reaches 20 units
    // past each side of the cell.
    ui.push_back({"ui/avatar/1", "avatar/1", px(160), px(160), {}, {"ui/border"}});
    ui.push_back({"ui/avatar/2", "avatar/2", px(160), px(160)});
    ui.push_back({"ui/border", "border", px(200), px(200)});
    ui.push_back({"ui/panel", "panel", px(500), px(320)});
    ui.push_back({"ui/black", "black", px(60), px(60)});
    ui.push_back({"ui/white", "white", px(60), px(60)});
    rows.push_back(ui);
  }

  // Ten cards with a gap on both ends fit exactly: at width 150 and gap 25 the tenth starts at
  // 1600 and ends, with its gap, at 1775, the full width.
  const int width = 10 * (cw + gap) + gap;
  SheetLayout layout(width, gap, labelHeight);
  std::vector<std::pair<int, int>> places;
  for (const auto& row : rows) {
    for (const SheetItem& item : row) places.push_back(layout.Place(item.w, item.h));
    layout.NewRow();
  }
  const int height = layout.Height();

  // Held until the function returns, PNG writing included, since RenderLocked needs it for every
  // picture. Other sprites that need the lock wait meanwhile; table backgrounds do not.
  std::lock_guard<std::mutex> lock(ArtMutex());

  cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(sheet) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(sheet);
    return false;
  }
  cairo_t* cr = cairo_create(sheet);
  cairo_pattern_t* bg = cairo_pattern_create_linear(0, 0, 0, height);
  detail::AddColorStop(bg, 0, 0x5C626B);
  detail::AddColorStop(bg, 1, 0x454A52);
  cairo_set_source(cr, bg);
  cairo_paint(cr);
  cairo_pattern_destroy(bg);

  bool ok = true;
  size_t placeIndex = 0;
  for (const auto& row : rows) {
    for (const SheetItem& item : row) {
      // Plain names, not a structured binding: the lambda below captures them.
      const int x = places[placeIndex].first, y = places[placeIndex].second;
      // Places were stored in the order of these same two loops, so one running index pairs each
      // item with its corner.
      ++placeIndex;
      // Draws one picture centred in the current cell. A failure skips that picture and marks the
      // result, but the rest of the sheet is still drawn.
      auto paint = [&](const std::string& handle, int w, int h, const ArtColor& tint) {
        Pixmap pixmap;
        if (!RenderLocked(handle, w, h, pixmap)) {
          ok = false;
          return;
        }
        const int dx = x + (item.w - w) / 2, dy = y + (item.h - h) / 2;
        cairo_surface_t* sprite = ToSurface(pixmap);
        if (tint.r != 1 || tint.g != 1 || tint.b != 1) {
          // Multiply the colour by the tint the way a sprite renderer would.
          cairo_push_group(cr);
          cairo_set_source_surface(cr, sprite, dx, dy);
          cairo_paint(cr);
          // The group holds the sprite alone, so the multiply leaves the sheet underneath
          // untouched. Masking with the sprite keeps the tint inside its shape.
          cairo_set_operator(cr, CAIRO_OPERATOR_MULTIPLY);
          cairo_set_source_rgb(cr, tint.r, tint.g, tint.b);
          cairo_mask_surface(cr, sprite, dx, dy);
          cairo_pop_group_to_source(cr);
          cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
          // The tint's alpha is applied once, to the finished group.
          cairo_paint_with_alpha(cr, tint.a);
        } else {
          cairo_set_source_surface(cr, sprite, dx, dy);
          cairo_paint(cr);
        }
        // The context keeps its own reference while the sprite is its source, so only ours is
        // given up here.
        cairo_surface_destroy(sprite);
      };
      for (const std::string& under : item.under) {
        // Felt is stretched over the cell; a shadow or border keeps its natural size and is
        // centred.
        const bool fill = under.rfind("bg/", 0) == 0;
        const SpriteSize natural = DefaultSize(under);
        paint(under, fill ? item.w : px(natural.width), fill ? item.h : px(natural.height), {1, 1, 1, 1});
      }
      const SpriteSize natural = DefaultSize(item.handle);
      const bool card = item.handle.rfind("face/", 0) == 0 || item.handle.rfind("back/", 0) == 0;
      // A card in a cell of another width is one lying on its shadow. It goes back to its natural
      // size: 150 in a cell of 174 leaves the margin of 12 on each side.
      const int w = card && item.w != cw ? px(natural.width) : item.w;
      const int h = card && item.w != cw ? px(natural.height) : item.h;
      paint(item.handle, w, h, item.tint);

      // Set again for every label, because painting the pictures replaced the source.
      cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
      detail::DrawText(cr, item.label, x + item.w / 2.0, y + item.h + labelHeight * 0.55, labelHeight * 0.5,
                       item.w + gap * 0.8, false);
    }
  }
  cairo_destroy(cr);
  const cairo_status_t written = cairo_surface_write_to_png(sheet, pngPath.c_str());
  cairo_surface_destroy(sheet);
  // The sheet is written even when a picture failed, so a false result can still leave a file
  // behind.
  return ok && written == CAIRO_STATUS_SUCCESS;
}

}  // namespace art
