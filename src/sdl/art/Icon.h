#pragma once

// The game's icon: two aces fanned on a rounded square of table felt, drawn
// with the card faces' own code. One drawing serves the window's icon and
// the icon files installed for the desktop (written at build time).

#include <string>

#include "sdl/art/Art.h"

namespace art {

// Size of the window's icon.
inline constexpr int kWindowIconSize = 64;

// The icon at size x size pixels. False for a size that is not positive.
bool RenderIcon(int size, Pixmap& out);

// The icon as a PNG of size x size pixels, or as a scalable SVG document.
// False when the file cannot be written.
bool WriteIconPng(const std::string& path, int size);
bool WriteIconSvg(const std::string& path);

}  // namespace art
