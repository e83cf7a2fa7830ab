#pragma once
#include <set>

#include "engine/Math.h"

// Escape is the back key; R, S, L are the debugging keys; the rest play the
// table and scroll pages from the keyboard.
enum class KeyCode {
  Escape,
  R,
  S,
  L,
  H,
  Space,
  Return,
  F1,
  Left,
  Right,
  Up,
  Down,
  Tab,
  U,
  P,
  K,
  G,
  PageUp,
  PageDown,
  Home,
  End
};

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
