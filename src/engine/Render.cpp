/*
 * Converts points between pixels and world units through the current scene's canvas space, and
 * finds the front collider under a screen point by testing each live box at the converted point.
 */
#include "engine/Render.h"

#include "engine/Scene.h"

bool BoxCollider::ContainsWorldPoint(Vector2 p) const {
  Vector3 pos = gameObject->transform.position();
  Vector3 s = gameObject->transform.worldScale();
  float w = size.x * s.x, h = size.y * s.y;
  float cx = pos.x + offset.x * s.x, cy = pos.y + offset.y * s.y;
  return p.x >= cx - w / 2 && p.x <= cx + w / 2 && p.y >= cy - h / 2 && p.y <= cy + h / 2;
}

namespace Camera {
Vector2 ScreenToWorld(Vector2 screenPoint) {
  Scene* s = Scene::Current();
  // Without a current scene the pixels pass as canvas units.
  Vector2 c = s ? s->ScreenToCanvas(screenPoint) : screenPoint;
  return c * (1.0f / kCanvasUnitsPerWorldUnit);
}
Vector2 WorldToScreen(Vector3 world) {
  Scene* s = Scene::Current();
  Vector2 c{world.x * kCanvasUnitsPerWorldUnit, world.y * kCanvasUnitsPerWorldUnit};
  return s ? s->CanvasToScreen(c) : c;
}
}  // namespace Camera

namespace Physics {
RaycastHit Raycast(Vector2 screenPoint) {
  RaycastHit best;
  Scene* s = Scene::Current();
  if (!s) return best;
  Vector2 p = Camera::ScreenToWorld(screenPoint);
  float bestZ = 0;
  for (BoxCollider* c : s->FindObjectsOfType<BoxCollider>()) {
    if (!c->IsLive() || !c->ContainsWorldPoint(p)) continue;
    float z = c->gameObject->transform.position().z;
    // Strictly smaller, so at equal depth the collider listed first keeps the hit; bestZ means
    // nothing until a collider is set.
    if (!best.collider || z < bestZ) {
      best.collider = c;
      bestZ = z;
    }
  }
  return best;
}
}  // namespace Physics
