/*
 * Works out where UI elements lie on the canvas and which of them the pointer meets. Rectangles
 * are computed on demand by climbing the parents, with nothing cached, so a changed anchor, scale
 * or parent shows in the next query. Scrolling and grid layout only write anchored positions,
 * anchors and sizes, which that computation then reads. Ray casts and the dialog search share one
 * canvas order, the first walking it from the top down and the second from the bottom up.
 */
#include "engine/UI.h"

#include <algorithm>
#include <cmath>

#include "engine/Scene.h"

// ---------- RectTransform ----------
static RectTransform* ParentRectTransform(const Behaviour* b) {
  // Looks at the direct parent only. If that has no RectTransform, ParentRect falls back to the
  // whole canvas, even when an object further up has one.
  Transform* p = b->gameObject->transform.parent();
  return p ? p->gameObject->GetComponent<RectTransform>() : nullptr;
}

float RectTransform::AccumulatedScale() const {
  float s = 1;
  // Includes the element's own scale and uses x alone for both axes, so scales are expected to be
  // uniform.
  for (const Transform* t = &gameObject->transform; t; t = t->parent()) s *= t->localScale.x;
  return s;
}

Rect RectTransform::ParentRect() const {
  if (RectTransform* p = ParentRectTransform(this)) return p->WorldRect();
  Scene* sc = gameObject->scene() ? gameObject->scene() : Scene::Current();
  Vector2 size = sc ? sc->CanvasSize() : Vector2{1920, 1080};
  // The canvas is centred on the origin: 1920 by 1080 spans x from -960 to 960 and y from -540 to
  // 540.
  return {-size.x / 2, -size.y / 2, size.x, size.y};
}

namespace {
struct Layout {
  Rect rect;
  Vector2 pivotPoint;
};
// Resolves anchors, size and pivot into canvas units. The parent's rectangle comes from the same
// computation one level up, so the recursion ends at an element whose parent has no RectTransform.
Layout Compute(const RectTransform& r) {
  Rect pr = r.ParentRect();
  Transform* parent = r.gameObject->transform.parent();
  // The product of the parents' scales without the element's own. The parent rectangle is already
  // scaled, so only the element's local sizes and offsets are multiplied by it.
  float ps = 1;
  for (const Transform* t = parent; t; t = t->parent()) ps *= t->localScale.x;
  float own = r.gameObject->transform.localScale.x;
  Vector2 amin{pr.x + r.anchorMin.x * pr.w, pr.y + r.anchorMin.y * pr.h};
  Vector2 amax{pr.x + r.anchorMax.x * pr.w, pr.y + r.anchorMax.y * pr.h};
  // Anchors that span the parent stretch the element: in a parent 400 wide, anchors 0 and 1 with a
  // sizeDelta of -20 give 380, and a maxSize of 300 would then cut that to 300.
  Vector2 size{(amax.x - amin.x) + r.sizeDelta.x * ps, (amax.y - amin.y) + r.sizeDelta.y * ps};
  if (r.maxSize.x > 0) size.x = std::min(size.x, r.maxSize.x * ps);
  if (r.maxSize.y > 0) size.y = std::min(size.y, r.maxSize.y * ps);
  Vector2 ref{amin.x + (amax.x - amin.x) * r.pivot.x, amin.y + (amax.y - amin.y) * r.pivot.y};
  Vector2 pivotPoint{ref.x + r.anchoredPosition.x * ps, ref.y + r.anchoredPosition.y * ps};
  // Applied after the pivot point is fixed, so an element grows and shrinks around its pivot
  // without moving it.
  size = size * own;
  // With a pivot of 0.5, a width of 100 and the pivot point at x = 10, the left edge is at -40.
  return {{pivotPoint.x - r.pivot.x * size.x, pivotPoint.y - r.pivot.y * size.y, size.x, size.y}, pivotPoint};
}
}  // namespace

Rect RectTransform::WorldRect() const { return Compute(*this).rect; }
Vector2 RectTransform::CanvasPivot() const { return Compute(*this).pivotPoint; }

void RectTransform::SetCanvasPosition(Vector2 p) {
  Vector2 now = CanvasPivot();
  float ps = 1;
  for (const Transform* t = gameObject->transform.parent(); t; t = t->parent()) ps *= t->localScale.x;
  // A parent scaled to zero leaves no offset that could reach the point, and the division below
  // would fail.
  if (ps == 0) return;
  // The offset is in the parent's units: under a parent scale of 2, a move of 10 canvas units adds
  // 5.
  anchoredPosition = anchoredPosition + (p - now) * (1.0f / ps);
  if (gameObject->scene()) gameObject->scene()->dirty = true;
}

// ---------- Graphic ----------
float Graphic::EffectiveAlpha() const {
  // Groups multiply, the object's own included: a colour alpha of 0.8 below groups of 0.5 and 0.5
  // gives 0.2.
  float a = color.a;
  for (const Transform* t = &gameObject->transform; t; t = t->parent())
    if (auto* g = t->gameObject->GetComponent<CanvasGroup>()) a *= g->alpha;
  return a;
}

bool Graphic::BlocksRaycasts() const {
  if (!raycastTarget) return false;
  // One group that lets touches through, on this object or above it, is enough; a group further in
  // cannot turn blocking back on.
  for (const Transform* t = &gameObject->transform; t; t = t->parent())
    if (auto* g = t->gameObject->GetComponent<CanvasGroup>(); g && !g->blocksRaycasts) return false;
  return true;
}

RectTransform* Graphic::rectTransform() const { return gameObject->GetComponent<RectTransform>(); }

bool Button::IsInteractable() const {
  if (!interactable || !IsLive()) return false;
  for (const Transform* t = &gameObject->transform; t; t = t->parent())
    if (auto* g = t->gameObject->GetComponent<CanvasGroup>(); g && !g->interactable) return false;
  return true;
}

// ---------- ScrollRect ----------
RectTransform* ScrollRect::Viewport() const { return viewport ? viewport : gameObject->GetComponent<RectTransform>(); }

void ScrollRect::BeginDrag(Vector2 p) {
  dragging_ = true;
  last_ = p;
  if (onBeginDrag) onBeginDrag(p);
}

void ScrollRect::Drag(Vector2 p) {
  if (!dragging_) return;
  Vector2 d = p - last_;
  last_ = p;
  if (moveContent && content) {
    // Dividing out the content's own scale leaves that of its parents, the unit of
    // anchoredPosition. At a parent scale of 2, a drag of 30 canvas units moves the content by 15.
    float s = content->AccumulatedScale() / std::max(1e-6f, content->gameObject->transform.localScale.x);
    if (s == 0) s = 1;
    if (vertical) content->anchoredPosition.y += d.y / s;
    if (horizontal) content->anchoredPosition.x += d.x / s;
    Clamp();
  }
  // Runs after the content has moved and been clamped, and also when moveContent is off, so a
  // listener can handle the drag itself.
  if (onDrag) onDrag(p);
  if (gameObject->scene()) gameObject->scene()->dirty = true;
}

void ScrollRect::EndDrag(Vector2 p) {
  if (!dragging_) return;
  // Cleared before the callback, so a drag begun from inside it is not cancelled on return.
  dragging_ = false;
  if (onEndDrag) onEndDrag(p);
}

void ScrollRect::Scroll(float delta) {
  if (!content) return;
  // A positive delta lowers y and so moves the view towards the top of the content.
  if (vertical) content->anchoredPosition.y -= delta;
  Clamp();
  if (gameObject->scene()) gameObject->scene()->dirty = true;
}

// Content hangs from the viewport's top: y = 0 shows its top, y = max its bottom.
void ScrollRect::Clamp() {
  if (!content || !vertical) return;
  float viewH = Viewport()->WorldRect().h;
  float scale = std::max(1e-6f, content->AccumulatedScale());
  float contentH = content->sizeDelta.y * scale;
  // Content 1500 high in a viewport of 600 at scale 1 can move by 900. Content that fits gets 0,
  // which pins it to the top.
  float maxY = std::max(0.0f, (contentH - viewH) / scale);
  content->anchoredPosition.y = std::clamp(content->anchoredPosition.y, 0.0f, maxY);
}

float ScrollRect::verticalNormalizedPosition() const {
  if (!content) return 1;
  float viewH = Viewport()->WorldRect().h;
  float scale = std::max(1e-6f, content->AccumulatedScale());
  float maxY = (content->sizeDelta.y * scale - viewH) / scale;
  // Content that fits counts as being at the top, which also avoids dividing by zero.
  if (maxY <= 0) return 1;
  // 1 is the top and 0 the bottom: y = 225 out of 900 gives 0.75.
  return 1 - content->anchoredPosition.y / maxY;
}

void ScrollRect::SetVerticalNormalizedPosition(float v) {
  if (!content) return;
  float viewH = Viewport()->WorldRect().h;
  float scale = std::max(1e-6f, content->AccumulatedScale());
  float maxY = std::max(0.0f, (content->sizeDelta.y * scale - viewH) / scale);
  content->anchoredPosition.y = (1 - std::clamp(v, 0.0f, 1.0f)) * maxY;
  if (gameObject->scene()) gameObject->scene()->dirty = true;
}

// ---------- GridLayoutGroup ----------
void GridLayoutGroup::Layout() {
  auto* self = gameObject->GetComponent<RectTransform>();
  int columns = constraintCount;
  if (columns <= 0) {
    float w = self ? self->sizeDelta.x : 0;
    // The last column needs no gap after it, hence the one spacing added to the width. A width of
    // 500 with padding 10, cells of 100 and spacing 10 gives 500 / 110, so 4 columns.
    columns = std::max(1, static_cast<int>(std::floor((w - paddingLeft + spacing.x) / (cellSize.x + spacing.x))));
  }
  // Counts placed children only, so inactive ones and those without a RectTransform leave no hole
  // in the grid.
  int index = 0;
  for (Transform* c : gameObject->transform.children()) {
    if (!c->gameObject->activeSelf()) continue;
    auto* rt = c->gameObject->GetComponent<RectTransform>();
    if (!rt) continue;
    int row = index / columns, col = index % columns;
    // Anchor and pivot both sit at the parent's top left corner, which is why the y offsets below
    // are negative.
    rt->anchorMin = rt->anchorMax = {0, 1};
    rt->pivot = {0, 1};
    rt->sizeDelta = cellSize;
    rt->anchoredPosition = {paddingLeft + col * (cellSize.x + spacing.x),
                            -(paddingTop + row * (cellSize.y + spacing.y))};
    ++index;
  }
}

// ---------- UI ray cast ----------
namespace {
void CollectCanvases(const Scene& scene, std::vector<Canvas*>& out) {
  out = scene.FindObjectsOfType<Canvas>();
  // A stable sort keeps canvases of equal sortingOrder in the order the scene found them, so ties
  // resolve the same way every time.
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
}

// Walks a subtree in reverse draw order; the first blocking graphic under the point wins.
GameObject* HitInSubtree(Transform* t, Vector2 p) {
  if (!t->gameObject->activeSelf()) return nullptr;
  auto& kids = t->children();
  // Children are tried before the object's own graphics, and the last sibling first. They are
  // tested even where they reach outside their parent's rectangle.
  for (auto it = kids.rbegin(); it != kids.rend(); ++it)
    if (GameObject* g = HitInSubtree(*it, p)) return g;
  for (auto& c : t->gameObject->components()) {
    auto* gr = dynamic_cast<Graphic*>(c.get());
    if (!gr || !gr->enabled || !gr->BlocksRaycasts()) continue;
    auto* rt = gr->rectTransform();
    if (rt && rt->WorldRect().Contains(p)) return t->gameObject;
  }
  return nullptr;
}
}  // namespace

GameObject* UIRaycast(Scene& scene, Vector2 canvasPoint) {
  std::vector<Canvas*> canvases;
  CollectCanvases(scene, canvases);
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    Canvas* c = *it;
    // The subtree walk checks activeSelf from the canvas downwards, so inactive objects above the
    // canvas have to be ruled out here.
    if (!c->gameObject->activeInHierarchy()) continue;
    if (GameObject* g = HitInSubtree(&c->gameObject->transform, canvasPoint)) return g;
  }
  return nullptr;
}

// ---------- DialogButtons ----------
Button* DialogButtons::FirstUsable(const std::vector<Button*>& buttons) {
  for (Button* b : buttons)
    if (b && b->IsInteractable()) return b;
  return nullptr;
}

namespace {
void LastDialogInSubtree(Transform* t, DialogButtons*& found) {
  if (!t->gameObject->activeSelf()) return;
  // Each match overwrites the one before, so a nested dialog beats its parent and a later sibling
  // beats an earlier one.
  if (auto* d = t->gameObject->GetComponent<DialogButtons>(); d && d->enabled) found = d;
  for (Transform* c : t->children()) LastDialogInSubtree(c, found);
}
}  // namespace

DialogButtons* TopmostDialog(const Scene& scene) {
  std::vector<Canvas*> canvases;
  CollectCanvases(scene, canvases);
  DialogButtons* found = nullptr;
  // Goes through all canvases without stopping, since the last match lies on the highest canvas
  // that has one.
  for (Canvas* c : canvases)
    if (c->gameObject->activeInHierarchy()) LastDialogInSubtree(&c->gameObject->transform, found);
  return found;
}

ButtonLook LookOf(const Scene& scene, const Button& button) {
  if (!button.IsInteractable()) return ButtonLook::Disabled;
  GameObject* g = button.gameObject;
  if (scene.hoveredButton != g) return ButtonLook::Normal;
  // Pressed needs the pointer to be over the same button that took the press; sliding off it while
  // holding gives Normal through the check above.
  return scene.pointer.pressed == g && scene.input.pointerHeld ? ButtonLook::Pressed : ButtonLook::Hover;
}
