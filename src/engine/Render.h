#pragma once
#include <string>

#include "engine/Math.h"
#include "engine/Object.h"

// A picture in the world, centred on its object's position, drawn by depth:
// the smaller z lies on top.
class SpriteRenderer : public Behaviour {
 public:
  std::string sprite;  // named handle; empty draws nothing
  Color color = Color::White();
  Vector2 size{1.5f, 2.1f};  // world units before the object's scale
  Vector2 offset{};          // from the object's position
  float rotation = 0;        // degrees, counter-clockwise
  int sortingOrder = 0;      // at equal depth the higher order draws on top
};

// The touch area of a world object for the camera's ray cast.
class BoxCollider : public Behaviour {
 public:
  Vector2 size{1.5f, 2.1f};
  Vector2 offset{};
  bool ContainsWorldPoint(Vector2 p) const;
};

struct RaycastHit {
  BoxCollider* collider = nullptr;
  GameObject* gameObject() const { return collider ? collider->gameObject : nullptr; }
  explicit operator bool() const { return collider != nullptr; }
};

namespace Physics {
// Casts from the camera through a screen point (pixels, top-left origin) and
// returns the nearest collider (smallest depth) under it.
RaycastHit Raycast(Vector2 screenPoint);
}  // namespace Physics

namespace Camera {
Vector2 ScreenToWorld(Vector2 screenPoint);
Vector2 WorldToScreen(Vector3 world);
}  // namespace Camera
