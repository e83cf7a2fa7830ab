#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"

// User-interface widgets on a canvas of reference units (1920 x 1080 scaled
// to fit the window; the canvas covers the whole window, so on a 4:3 window
// it is 1920 x 1440). Canvas coordinates have their origin at the centre, y
// up; one world unit is kCanvasUnitsPerWorldUnit canvas units. Widgets are drawn in hierarchy order after the world
// sprites.

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;  // bottom-left corner and size
  bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
  Vector2 center() const { return {x + w / 2, y + h / 2}; }
  bool operator==(const Rect&) const = default;
};

class Canvas : public Behaviour {
 public:
  int sortingOrder = 0;  // canvases draw in ascending order
};

class RectTransform : public Behaviour {
 public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 anchoredPosition{};
  Vector2 sizeDelta{100, 100};
  // A stretched element grows no larger than this (0: no limit), keeping its pivot's place.
  Vector2 maxSize{0, 0};

  // The rectangle in canvas units after anchors and every scale above.
  Rect WorldRect() const;
  // The pivot's place in canvas units.
  Vector2 CanvasPivot() const;
  // The pivot's place in world (table) units; z is 0.
  Vector3 WorldPosition() const {
    Vector2 p = CanvasPivot();
    return {p.x / kCanvasUnitsPerWorldUnit, p.y / kCanvasUnitsPerWorldUnit, 0};
  }
  // Moves the element so that its pivot lies at the given canvas point.
  void SetCanvasPosition(Vector2 p);
  void SetWorldPosition(Vector3 world) {
    SetCanvasPosition({world.x * kCanvasUnitsPerWorldUnit, world.y * kCanvasUnitsPerWorldUnit});
  }
  float AccumulatedScale() const;
  Rect ParentRect() const;

  void SetAnchors(Vector2 min, Vector2 max) {
    anchorMin = min;
    anchorMax = max;
  }
  void Stretch() {  // fill the parent
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    sizeDelta = {0, 0};
    anchoredPosition = {0, 0};
  }
};

// Alpha and touch blocking for a whole panel and its children.
class CanvasGroup : public Behaviour {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
};

class Graphic : public Behaviour {
 public:
  Color color = Color::White();
  bool raycastTarget = true;
  // Colour alpha times every CanvasGroup alpha above.
  float EffectiveAlpha() const;
  bool BlocksRaycasts() const;
  RectTransform* rectTransform() const;
};

class Image : public Graphic {
 public:
  std::string sprite;  // named handle; empty draws a plain rectangle of `color`
  bool preserveAspect = false;
};

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

// A label; `text` may hold <color=#rrggbbaa>...</color> runs (see RichText.h).
class Text : public Graphic {
 public:
  Text() { raycastTarget = false; }
  std::string text;
  int fontSize = 40;
  bool bold = false;
  bool richText = true;
  TextAnchor alignment = TextAnchor::MiddleCenter;
};

class Button : public Behaviour {
 public:
  bool interactable = true;
  void AddListener(std::function<void()> fn) { onClick.push_back(std::move(fn)); }
  void Invoke() {
    auto copy = onClick;  // a listener may change the list
    for (auto& f : copy)
      if (f) f();
  }
  // Shown and usable: active in the hierarchy, interactable, no group above forbids it.
  bool IsInteractable() const;
  std::vector<std::function<void()>> onClick;
};

// A vertical (or horizontal) scroll area. The hooks run on the drag events;
// with `moveContent` the content follows the pointer, clamped to its bounds.
class ScrollRect : public Behaviour {
 public:
  RectTransform* content = nullptr;
  RectTransform* viewport = nullptr;  // nullptr: this object's own rect
  bool vertical = true;
  bool horizontal = false;
  bool moveContent = true;
  std::function<void(Vector2)> onBeginDrag, onDrag, onEndDrag;  // pointer in canvas units

  void BeginDrag(Vector2 canvasPoint);
  void Drag(Vector2 canvasPoint);
  void EndDrag(Vector2 canvasPoint);
  void Scroll(float canvasDelta);
  bool dragging() const { return dragging_; }
  // 0 at the bottom of the content, 1 at its top.
  float verticalNormalizedPosition() const;
  void SetVerticalNormalizedPosition(float v);
  RectTransform* Viewport() const;

 private:
  void Clamp();
  bool dragging_ = false;
  Vector2 last_{};
};

// Places the active children in a grid of fixed cells, row by row from the top-left.
class GridLayoutGroup : public Behaviour {
 public:
  Vector2 cellSize{100, 100};
  Vector2 spacing{0, 0};
  int constraintCount = 0;  // columns; 0 fits as many as the width allows
  float paddingLeft = 0, paddingTop = 0;
  void Update() override { Layout(); }
  void Layout();
};

// Marks a screen or popup that covers what lies under it, and names the
// buttons the keyboard presses on it: Enter the first usable of `confirm`,
// Escape the first usable of `cancel`. Screens that answer the back key
// themselves leave `cancel` empty.
class DialogButtons : public Behaviour {
 public:
  std::vector<Button*> confirm;
  std::vector<Button*> cancel;
  // The first of the list that is shown and takes presses; nullptr otherwise.
  static Button* FirstUsable(const std::vector<Button*>& buttons);
};

// The look a button takes from the pointer: a disabled button is dimmed, the
// one under the pointer is lit, the one held down is pressed in.
enum class ButtonLook { Normal, Hover, Pressed, Disabled };
ButtonLook LookOf(const Scene& scene, const Button& button);

// The topmost active dialog in drawing order (canvases by sorting order, then
// the hierarchy); nullptr when none is shown.
DialogButtons* TopmostDialog(const Scene& scene);

namespace UiEvents {
// True when the pointer is over a UI element that takes touches this frame.
bool IsPointerOverScreen();
}  // namespace UiEvents
