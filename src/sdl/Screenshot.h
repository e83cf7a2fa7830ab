#pragma once
#include <cstdint>
#include <string>

namespace frontend {

// Writes opaque ARGB8888 pixels (`pitch` in bytes) as an RGB PNG; the alpha
// byte is ignored. False with a message when the file cannot be written.
bool WritePng(const std::string& path, const uint32_t* pixels, int width, int height, int pitch, std::string& error);

}  // namespace frontend
