#pragma once

#include <string>

namespace art {

// Environment variable naming a font file that replaces whatever fontconfig
// would pick, for every family and weight.
inline constexpr const char* kFontOverrideVariable = "GINRUMMY_FONT";

// Path of the font file for a family, through fontconfig (in a page, the faces
// it packs by their fixed paths first). GINRUMMY_FONT wins when it names a
// readable file. Empty when nothing usable is installed.
std::string FindFontFile(const std::string& family = "DejaVu Sans", bool bold = false);

}  // namespace art
