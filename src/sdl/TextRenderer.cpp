/*
 * Turns rich text into SDL textures and keeps them, along with the opened fonts, for later frames.
 * Get looks a label up by its text and style, then by its size; on a miss Make parses the text,
 * has LayoutText place it, and blends the rendered pieces into one pixel buffer that becomes the
 * texture. Labels and fonts carry the `frame_` of their last use, which decides what is dropped
 * first. A finished label no longer needs its font, so the two are dropped independently.
 */
#include "sdl/TextRenderer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <set>
#include <vector>

#include "engine/Log.h"
#include "engine/RichText.h"

namespace frontend {

namespace {
// The label limits are checked in EndFrame and can be exceeded by labels the current frame uses.
// The font limit is applied before a further font is opened.
constexpr size_t kByteBudget = 48u << 20;
constexpr size_t kMaxLabels = 1500;
constexpr size_t kMaxFonts = 24;

// Clamping first keeps an out-of-range channel from wrapping round in the cast; 0.5 becomes 128.
uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }
}  // namespace

// Failure is reported through `error_` rather than thrown, and Get returns empty labels unless
// `ok_` is set. Opening a regular font at 16 pixels proves the file usable; that font stays in the
// cache.
TextRenderer::TextRenderer(SDL_Renderer* renderer, std::string regularFont, std::string boldFont)
    : renderer_(renderer), regular_(std::move(regularFont)), bold_(std::move(boldFont)) {
  if (TTF_Init() != 0) {
    error_ = std::string("cannot start the font engine: ") + TTF_GetError();
    return;
  }
  if (regular_.empty()) {
    error_ = "no font found (install fonts-dejavu-core or set GINRUMMY_FONT)";
    return;
  }
  ok_ = Font(16, false) != nullptr;
  if (!ok_) error_ = "cannot open the font " + regular_ + ": " + TTF_GetError();
}

// The renderer must still exist here, as the textures belong to it. Fonts are closed before
// TTF_Quit, and while `files_` still holds the bytes they read from.
TextRenderer::~TextRenderer() {
  for (auto& [key, sizes] : labels_)
    for (Entry& e : sizes) SDL_DestroyTexture(e.label.texture);
  for (auto& [key, f] : fonts_) TTF_CloseFont(f.font);
  if (TTF_WasInit()) TTF_Quit();
}

// The returned font stays open only until a later call evicts it or DropUnused closes it, so use
// it at once and don't store it. Without a bold file, bold is the regular file with a synthetic
// style, kept under its own key so that the style never reaches regular text.
TTF_Font* TextRenderer::Font(int pixelSize, bool bold) {
  bool synthetic = bold && bold_.empty();
  auto key = std::make_pair(pixelSize, bold);
  if (auto it = fonts_.find(key); it != fonts_.end()) {
    it->second.lastUsed = frame_;
    return it->second.font;
  }
  if (fonts_.size() >= kMaxFonts) {
    auto oldest = std::min_element(fonts_.begin(), fonts_.end(),
                                   [](auto& a, auto& b) { return a.second.lastUsed < b.second.lastUsed; });
    TTF_CloseFont(oldest->second.font);
    fonts_.erase(oldest);
  }
  SDL_RWops* file = OpenFontFile(bold && !synthetic ? bold_ : regular_);
  TTF_Font* font = file ? TTF_OpenFontRW(file, 1, pixelSize) : nullptr;  // closes `file`, even on failure
  if (!font) return nullptr;
  if (synthetic) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
  fonts_[key] = {font, frame_};
  return font;
}

// A file is loaded once per path and its bytes are shared by the fonts of different sizes.
// SDL_RWFromConstMem does not copy them, so an entry must outlive the fonts opened from it. The
// erase at the end only reaches a file that failed to load or is too large, which no font reads;
// the next call tries it again.
SDL_RWops* TextRenderer::OpenFontFile(const std::string& path) {
  FontFile& file = files_[path];
  if (!file.data) file.data.reset(SDL_LoadFile(path.c_str(), &file.size));
  if (file.data && file.size <= static_cast<size_t>(INT_MAX))
    return SDL_RWFromConstMem(file.data.get(), static_cast<int>(file.size));
  if (file.data) SDL_SetError("the file is too large for a font");
  files_.erase(path);
  return nullptr;
}

TextRenderer::Label TextRenderer::Get(const std::string& text, int pixelSize, bool bold, Color base, int wrapWidth,
                                      HAlign align, bool mayStandIn) {
  if (!ok_ || pixelSize < 1 || text.empty()) return {};
  pixelSize = std::min(pixelSize, 1000);
  std::string key = text;
  key += '\0';
  key += std::string(bold ? "b" : "r") + std::to_string(Byte(base.r)) + "," + std::to_string(Byte(base.g)) + "," +
         std::to_string(Byte(base.b)) + "," + std::to_string(static_cast<int>(align));
  std::vector<Entry>& sizes = labels_[key];
  // Pairs compare by pixel size first and by wrap width only on a tie. For size 20 at width 300,
  // an entry of 21 at 200 is nearer than one of 18 at 300.
  auto distance = [&](const Entry& e) {
    return std::make_pair(std::abs(e.pixelSize - pixelSize), std::abs(e.wrapWidth - wrapWidth));
  };
  Entry* nearest = nullptr;
  for (Entry& e : sizes) {
    if (e.pixelSize == pixelSize && e.wrapWidth == wrapWidth) {
      e.lastUsed = frame_;
      return e.label;
    }
    if (!nearest || distance(e) < distance(*nearest)) nearest = &e;
  }
  // Only the copy is scaled, and it shares the cached texture: a label of 80x24 made at size 20
  // stands in at size 25 as 100x30. Marking it used protects it from eviction this frame.
  if (mayStandIn && nearest) {
    nearest->lastUsed = frame_;
    Label scaled = nearest->label;
    const double scale = static_cast<double>(pixelSize) / nearest->pixelSize;
    scaled.w = static_cast<int>(std::lround(scaled.w * scale));
    scaled.h = static_cast<int>(std::lround(scaled.h * scale));
    scaled.exact = false;
    return scaled;
  }

  Entry entry;
  entry.pixelSize = pixelSize;
  entry.wrapWidth = wrapWidth;
  entry.lastUsed = frame_;
  entry.label = Make(text, pixelSize, bold, base, wrapWidth, align, entry.bytes);
  bytes_ += entry.bytes;
  ++count_;
  // An empty label is stored too, with 0 bytes, so text that could not be made is not tried again
  // while its entry lasts.
  sizes.push_back(entry);
  return entry.label;
}

// Lays the label out and draws it into a new texture; an empty label when
// there is nothing to draw or no font.
TextRenderer::Label TextRenderer::Make(const std::string& text, int pixelSize, bool bold, Color base, int wrapWidth,
                                       HAlign align, size_t& bytes) {
  bytes = 0;
  TTF_Font* font = Font(pixelSize, bold);
  if (!font) return {};
  base.a = 1;
  auto runs = ParseRichText(text, base);
  auto measure = [font](const std::string& s) {
    int w = 0, h = 0;
    return TTF_SizeUTF8(font, s.c_str(), &w, &h) == 0 ? w : 0;
  };
  TextBlock block = LayoutText(runs, wrapWidth, align, measure);
  const int lineSkip = std::max(1, TTF_FontLineSkip(font));
  // A font can be taller than its line skip: at height 20 and skip 18, a single line still gets 20
  // rows.
  const int w = block.width, h = std::max(TTF_FontHeight(font), lineSkip * block.lineCount());
  if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return {};

  // Starts fully transparent, so the first piece drawn on a pixel is copied as it is.
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  for (const PlacedPiece& piece : block.pieces) {
    SDL_Color c{Byte(piece.color.r), Byte(piece.color.g), Byte(piece.color.b), Byte(piece.color.a)};
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, piece.text.c_str(), c);
    // A piece that fails to render is left out, and the rest of the label is still drawn.
    if (!s) continue;
    if (s->format->format != SDL_PIXELFORMAT_ARGB8888) {
      SDL_Surface* converted = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
      SDL_FreeSurface(s);
      s = converted;
      if (!s) continue;
    }
    SDL_LockSurface(s);
    // BlendOver counts pitches in pixels and SDL in bytes, hence the division by 4.
    BlendOver(pixels.data(), w, h, w, static_cast<const uint32_t*>(s->pixels), s->w, s->h, s->pitch / 4, piece.x,
              piece.line * lineSkip);
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
  }
  SDL_Texture* tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
  if (!tex) {
    Debug::LogError(std::string("cannot create a text texture: ") + SDL_GetError());
    return {};
  }
  SDL_UpdateTexture(tex, nullptr, pixels.data(), w * 4);
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  bytes = pixels.size() * 4;
  return {tex, w, h};
}

// Works in two passes: the first picks entries by address, oldest first, and changes no vector, so
// the addresses still hold when the second destroys them. Entries used in the current frame are
// not picked.
void TextRenderer::Evict(bool unusedOnly) {
  std::vector<std::pair<uint64_t, const Entry*>> old;
  for (auto& [key, sizes] : labels_)
    for (const Entry& e : sizes)
      if (e.lastUsed < frame_) old.emplace_back(e.lastUsed, &e);
  std::sort(old.begin(), old.end());
  std::set<const Entry*> doomed;
  // These copies foresee the totals after removal; the members change only in the second pass.
  // With 50 MiB held and old labels of 1 MiB each, two are picked and the third stays, if the
  // count is within its limit.
  size_t bytes = bytes_, count = count_;
  for (auto& [used, entry] : old) {
    if (!unusedOnly && bytes <= kByteBudget && count <= kMaxLabels) break;
    bytes -= entry->bytes;
    --count;
    doomed.insert(entry);
  }
  for (auto it = labels_.begin(); it != labels_.end();) {
    std::vector<Entry>& sizes = it->second;
    for (size_t i = sizes.size(); i-- > 0;) {  // from the back: the ones before stay where they are
      if (!doomed.count(&sizes[i])) continue;
      SDL_DestroyTexture(sizes[i].label.texture);
      bytes_ -= sizes[i].bytes;
      --count_;
      sizes.erase(sizes.begin() + static_cast<std::ptrdiff_t>(i));
    }
    it = sizes.empty() ? labels_.erase(it) : std::next(it);
  }
}

void TextRenderer::EndFrame() {
  if (bytes_ > kByteBudget || count_ > kMaxLabels) Evict(false);
}

void TextRenderer::DropUnused() {
  Evict(true);
  // Only the fonts are closed; their file bytes stay in `files_`, so opening one again needs no
  // read from disk.
  for (auto it = fonts_.begin(); it != fonts_.end();) {
    if (it->second.lastUsed < frame_) {
      TTF_CloseFont(it->second.font);
      it = fonts_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace frontend
