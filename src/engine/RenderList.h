#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/UI.h"

class Scene;

// Clips the drawing of its children to its rectangle.
class RectClip : public Behaviour {
 public:
};

// What the front end draws, in order, in canvas units (origin at the centre, y up);
// world sprites are converted from table units.
struct DrawItem {
  enum class Kind { Sprite, Rect, Text } kind = Kind::Sprite;
  std::string sprite;
  Rect rect;           // destination before rotation
  float rotation = 0;  // degrees, counter-clockwise, about the rect's centre
  Color color;         // tint, with the effective alpha
  std::string text;    // Text only, rich text kept
  int fontSize = 0;
  bool bold = false;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  std::optional<Rect> clip;
  bool world = false;  // a world sprite (drawn before the canvas)
  bool preserveAspect = false;
  bool operator==(const DrawItem&) const = default;
};

// World sprites far to near (larger depth first), then every canvas in order.
std::vector<DrawItem> BuildRenderList(const Scene& scene);
uint64_t HashRenderList(const std::vector<DrawItem>& items);
