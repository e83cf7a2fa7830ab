/*
 * Turns the scene into a flat draw list in which later items cover earlier ones. World sprites
 * come first, sorted by depth and order. Then each active canvas is walked depth first, an object
 * before its children, with the clip rectangle and the button look passed down by value so that
 * siblings do not affect each other. The hash folds such a list into one 64-bit number.
 */
#include "engine/RenderList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/Render.h"
#include "engine/Scene.h"

namespace {
// What a button's pointer look does to it and everything on it.
struct Look {
  float shade = 1;  // colour factor
  float alpha = 1;
  float scale = 1;  // about `centre`
  Vector2 centre{};

  // Scales a rectangle about the centre: with scale 0.96 and centre x 100, an edge at 0 moves to 4
  // and a width of 200 becomes 192.
  Rect Apply(Rect r) const {
    if (scale == 1) return r;
    return {centre.x + (r.x - centre.x) * scale, centre.y + (r.y - centre.y) * scale, r.w * scale, r.h * scale};
  }
};

// Dimmed when it ignores presses; a little larger under the pointer; darker and
// a little smaller while held down. A button whose picture takes no touches is
// only a marker and keeps its look.
Look ButtonLookFor(const Scene& scene, GameObject* g, RectTransform* rt, Look look) {
  auto* button = g->GetComponent<Button>();
  auto* image = g->GetComponent<Image>();
  if (!button || !rt || !image || !image->raycastTarget) return look;
  switch (LookOf(scene, *button)) {
    case ButtonLook::Disabled:
      look.shade *= 0.55f;
      look.alpha *= 0.7f;
      break;
    case ButtonLook::Hover:
      // Read before the scale changes, so the centre comes from the look inherited from above.
      look.centre = look.Apply(rt->WorldRect()).center();
      look.scale *= 1.06f;
      break;
    case ButtonLook::Pressed:
      look.centre = look.Apply(rt->WorldRect()).center();
      look.shade *= 0.78f;
      look.scale *= 0.96f;
      break;
    case ButtonLook::Normal:
      break;
  }
  return look;
}

void Walk(const Scene& scene, Transform* t, std::optional<Rect> clip, Look look, std::vector<DrawItem>& out) {
  GameObject* g = t->gameObject;
  // An inactive object hides its whole subtree, since its children are not reached.
  if (!g->activeSelf()) return;
  auto* rt = g->GetComponent<RectTransform>();
  look = ButtonLookFor(scene, g, rt, look);
  for (auto& c : g->components()) {
    auto* gr = dynamic_cast<Graphic*>(c.get());
    if (!gr || !gr->enabled || !rt) continue;
    float a = gr->EffectiveAlpha();
    // Only this graphic is dropped; the children are still walked and judged by their own alpha.
    if (a <= 0.001f) continue;
    DrawItem d;
    d.rect = look.Apply(rt->WorldRect());
    d.color = gr->color;
    d.color.r *= look.shade;
    d.color.g *= look.shade;
    d.color.b *= look.shade;
    d.color.a = a * look.alpha;
    d.clip = clip;
    if (auto* img = dynamic_cast<Image*>(gr)) {
      d.kind = img->sprite.empty() ? DrawItem::Kind::Rect : DrawItem::Kind::Sprite;
      d.sprite = img->sprite;
      d.preserveAspect = img->preserveAspect;
    } else if (auto* txt = dynamic_cast<Text*>(gr)) {
      if (txt->text.empty()) continue;
      // Text grows and shrinks with its element, like every other graphic.
      d.fontSize =
          static_cast<int>(std::lround(static_cast<float>(txt->fontSize) * rt->AccumulatedScale() * look.scale));
      if (d.fontSize < 1) continue;
      d.kind = DrawItem::Kind::Text;
      d.text = txt->text;
      d.bold = txt->bold;
      d.alignment = txt->alignment;
    } else {
      continue;
    }
    out.push_back(std::move(d));
  }
  // Comes after the object's own graphics, so the clip binds only the children. Nested clips
  // intersect: x 0 to 100 inside x 60 to 200 leaves 60 to 100, and without overlap the size is
  // held at 0 instead of going negative.
  if (rt && g->GetComponent<RectClip>()) {
    Rect r = rt->WorldRect();
    if (clip) {
      float x0 = std::max(r.x, clip->x), y0 = std::max(r.y, clip->y);
      float x1 = std::min(r.x + r.w, clip->x + clip->w), y1 = std::min(r.y + r.h, clip->y + clip->h);
      r = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
    clip = r;
  }
  for (Transform* c : t->children()) Walk(scene, c, clip, look, out);
}
}  // namespace

std::vector<DrawItem> BuildRenderList(const Scene& scene) {
  std::vector<DrawItem> out;
  struct W {
    float z;
    int order;
    size_t seq;
    DrawItem item;
  };
  std::vector<W> world;
  size_t seq = 0;
  for (SpriteRenderer* r : scene.FindObjectsOfType<SpriteRenderer>()) {
    if (!r->IsLive() || r->sprite.empty() || r->color.a <= 0.001f) continue;
    Vector3 p = r->gameObject->transform.position();
    Vector3 s = r->gameObject->transform.worldScale();
    const float k = kCanvasUnitsPerWorldUnit;
    float w = r->size.x * s.x * k, h = r->size.y * s.y * k;
    p.x *= k;
    p.y *= k;
    DrawItem d;
    d.kind = DrawItem::Kind::Sprite;
    d.sprite = r->sprite;
    d.rect = {p.x + r->offset.x * s.x * k - w / 2, p.y + r->offset.y * s.y * k - h / 2, w, h};
    d.rotation = r->rotation;
    d.color = r->color;
    d.world = true;
    world.push_back({p.z, r->sortingOrder, seq++, std::move(d)});
  }
  // A full tie keeps the order in which the scene listed the sprites.
  std::stable_sort(world.begin(), world.end(), [](const W& a, const W& b) {
    if (a.z != b.z) return a.z > b.z;
    return a.order < b.order;
  });
  out.reserve(world.size() + 64);
  for (auto& w : world) out.push_back(std::move(w.item));

  auto canvases = scene.FindObjectsOfType<Canvas>();
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  // Walk checks only an object's own flag, so the ancestors above the canvas have to be tested
  // here.
  for (Canvas* c : canvases)
    if (c->gameObject->activeInHierarchy()) Walk(scene, &c->gameObject->transform, std::nullopt, Look{}, out);
  return out;
}

// Byte order matters, as each byte is mixed in before a multiplication. Floats go in as raw bytes,
// so 0 and -0 hash apart although they compare equal. Equal hashes do not prove equal lists.
uint64_t HashRenderList(const std::vector<DrawItem>& items) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const void* data, size_t n) {
    auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) {
      h ^= p[i];
      h *= 1099511628211ull;
    }
  };
  for (auto& d : items) {
    int kind = static_cast<int>(d.kind);
    mix(&kind, sizeof kind);
    mix(d.sprite.data(), d.sprite.size());
    mix(&d.rect, sizeof d.rect);
    mix(&d.rotation, sizeof d.rotation);
    mix(&d.color, sizeof d.color);
    mix(d.text.data(), d.text.size());
    mix(&d.fontSize, sizeof d.fontSize);
    if (d.clip) mix(&*d.clip, sizeof(Rect));
  }
  return h;
}
