#pragma once

// The window's limits and its stored shape.
namespace WindowShape {
// No label may be drawn smaller than this many pixels.
constexpr int kSmallestTextPixels = 12;
// The smallest window kept, in screen coordinates: half the reference canvas,
// where the smallest label of the game (24 canvas units) is 12 pixels tall.
constexpr int kMinimumWidth = 960;
constexpr int kMinimumHeight = 540;
// Full screen (1) or a window (0), as last toggled with F11 or Alt+Enter.
constexpr const char* kFullscreenKey = "Fullscreen";
}  // namespace WindowShape
