#pragma once
#include <set>

#include "engine/Math.h"

enum class KeyCode { Escape, R, S, L, H, Space, Return, F1, Right };

// One frame's input, taken at the start of the frame. Pointer positions are
// in screen pixels, origin at the top-left corner.
struct InputState {
  bool pointerDown = false;  // primary button went down this frame
  bool pointerUp = false;    // and went up this frame
  bool pointerHeld = false;
  Vector2 pointerPosition{};
  float scrollY = 0;
  std::set<KeyCode> keysDown;
  int screenWidth = 1280;
  int screenHeight = 720;
};

namespace Input {
bool PointerDown(int button = 0);
bool PointerUp(int button = 0);
bool PointerHeld(int button = 0);
Vector2 pointerPosition();
bool GetKeyDown(KeyCode key);
}  // namespace Input

namespace Screen {
int width();
int height();
}  // namespace Screen
