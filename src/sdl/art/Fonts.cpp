#include "sdl/art/Fonts.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <fstream>

namespace art {

namespace {

bool Readable(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return in.good();
}

#ifdef __EMSCRIPTEN__
// The faces a page packs (web/web.cmake), where they lie: fontconfig would
// first open and parse every packed file to find them (some 25 ms of the
// page's start, there being no cache to read).
struct PackedFont {
  const char* family;
  bool bold;
  const char* file;
};
constexpr PackedFont kPackedFonts[] = {
    {"DejaVu Sans", false, "/fonts/DejaVuSans.ttf"},
    {"DejaVu Sans", true, "/fonts/DejaVuSans-Bold.ttf"},
};
#endif

}  // namespace

std::string FindFontFile(const std::string& family, bool bold) {
  if (const char* forced = std::getenv(kFontOverrideVariable); forced != nullptr && *forced != '\0') {
    if (Readable(forced)) return forced;
  }

#ifdef __EMSCRIPTEN__
  for (const PackedFont& font : kPackedFonts)
    if (family == font.family && bold == font.bold && Readable(font.file)) return font.file;
#endif

  // The default configuration is loaded once and shared with anyone else in
  // the process (SDL_ttf and cairo use it too).
  if (!FcInit()) return {};
  FcConfig* config = nullptr;

  std::string result;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  // Condensed faces share the family name; ask for the normal width explicitly.
  FcPatternAddInteger(pattern, FC_WIDTH, FC_WIDTH_NORMAL);
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);

  FcResult matchResult = FcResultNoMatch;
  if (FcPattern* match = FcFontMatch(config, pattern, &matchResult)) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr) {
      result = reinterpret_cast<const char*>(file);
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);

  if (!result.empty() && !Readable(result)) result.clear();
  return result;
}

}  // namespace art
