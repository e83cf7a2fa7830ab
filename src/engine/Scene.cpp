/*
 * Runs a scene: its transform tree, its frame step and its pointer handling. Tick sets the clocks,
 * takes over the pending input, handles UI events, then runs updates, routines and tweens, so
 * later stages see what earlier ones changed in the same frame. The clock, input and screen
 * accessors read whichever scene is current and give zero or false without one. Destroy takes an
 * object off the live list but leaves its storage slot, so the indices in other objects' ids do
 * not shift.
 */
#include "engine/Scene.h"

#include <algorithm>
#include <utility>

#include "engine/Dispatcher.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/Render.h"
#include "engine/Time.h"
#include "engine/UI.h"

namespace {
constexpr float kDragThresholdPixels = 12.0f;
}  // namespace

// ---------- Transform ----------
Vector3 Transform::position() const {
  if (!parent_) return localPosition;
  // The parent's scale stretches x and y but not z: a parent at x 10 with scale 2 puts a child
  // with local x 3 at world x 16.
  Vector3 ps = parent_->worldScale();
  Vector3 pp = parent_->position();
  return {pp.x + localPosition.x * ps.x, pp.y + localPosition.y * ps.y, pp.z + localPosition.z};
}

void Transform::SetPosition(Vector3 world) {
  if (!parent_) {
    localPosition = world;
  } else {
    // Inverse of position(): world x 16 under a parent at 10 with scale 2 gives local x 3. A scale
    // of zero cannot be inverted, so that axis gets 0.
    Vector3 ps = parent_->worldScale();
    Vector3 pp = parent_->position();
    localPosition = {ps.x != 0 ? (world.x - pp.x) / ps.x : 0, ps.y != 0 ? (world.y - pp.y) / ps.y : 0, world.z - pp.z};
  }
  if (gameObject && gameObject->scene()) gameObject->scene()->dirty = true;
}

Vector3 Transform::worldScale() const {
  Vector3 s = localScale;
  for (Transform* p = parent_; p; p = p->parent_)
    s = {s.x * p->localScale.x, s.y * p->localScale.y, s.z * p->localScale.z};
  return s;
}

// The local values stay as they are, so the object moves in the world when the new parent has
// another position or scale.
void Transform::SetParent(Transform* newParent) {
  if (newParent == parent_) return;
  for (Transform* p = newParent; p; p = p->parent_)
    if (p == this) return;  // no cycles
  if (parent_) std::erase(parent_->children_, this);
  parent_ = newParent;
  if (parent_) parent_->children_.push_back(this);
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto& c = parent_->children_;
  return static_cast<int>(std::find(c.begin(), c.end(), this) - c.begin());
}

// The index counts the siblings without this one: in A, B, C, moving A to 1 gives B, A, C. Values
// out of range are clamped, which SetAsLastSibling relies on when it passes the old child count.
void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& c = parent_->children_;
  std::erase(c, this);
  index = std::clamp(index, 0, static_cast<int>(c.size()));
  c.insert(c.begin() + index, this);
}

void Transform::SetAsLastSibling() {
  if (parent_) SetSiblingIndex(static_cast<int>(parent_->children_.size()));
}

// ---------- GameObject ----------
GameObject::GameObject(Scene* scene, ObjectId id, std::string n) : name(std::move(n)), scene_(scene), id_(id) {}

// This object and every one above it active; read on every visit of the frame loop.
bool GameObject::activeInHierarchy() const {
  const GameObject* o = this;
  while (o->active_) {
    const Transform* parent = o->transform.parent();
    if (!parent) return true;
    o = parent->gameObject;
  }
  return false;
}

// ---------- Scene ----------
static uint64_t NextSceneId() {
  // Not reset while the process runs, so an id kept from a scene that is gone does not match a
  // later one.
  static uint64_t next = 1;
  return next++;
}

Scene::Scene() : id(NextSceneId()) { MakeCurrent(); }

Scene::~Scene() {
  // The objects still exist here, as members are destroyed only after this body.
  tweens.KillAll();
  // Another scene may have become current since, and it must stay so.
  if (current_ == this) current_ = nullptr;
}

void Scene::MakeCurrent() { current_ = this; }

GameObject* Scene::CreateObject(const std::string& name, Transform* parent) {
  // The index is the slot filled by the next line, and Find reads the object back from it.
  const ObjectId objectId{id, static_cast<uint32_t>(objects_.size())};
  objects_.push_back(std::make_unique<GameObject>(this, objectId, name));
  GameObject* o = objects_.back().get();
  objectList_.push_back(o);
  if (parent) o->transform.SetParent(parent);
  dirty = true;
  return o;
}

void Scene::Destroy(GameObject* object) {
  if (IsDestroyed(object)) return;
  // Children are not marked and can still be found; it is the inactive parent above them that
  // hides them.
  object->destroyed_ = true;
  object->SetActive(false);
  std::erase(objectList_, object);
  dirty = true;
}

GameObject* Scene::Find(ObjectId objectId) const {
  // An id from another scene is refused even when its index would fit here.
  if (objectId.scene != id || objectId.index >= objects_.size()) return nullptr;
  GameObject* o = objects_[objectId.index].get();
  return o->destroyed_ ? nullptr : o;
}

// Names need not be unique; the object created first wins.
GameObject* Scene::Find(const std::string& name) const {
  for (auto* o : objectList_)
    if (o->name == name) return o;
  return nullptr;
}

// Pause and quit reach every registered behaviour, updates only those with `runs`, and
// NextEventTime asks only those with `timed`.
void Scene::RegisterBehaviour(Behaviour* b, bool runs, bool timed) {
  behaviours_.push_back(b);
  if (runs) updaters_.push_back(b);
  if (timed) timed_.push_back(b);
}

// The smaller ratio wins, so at least 1920 by 1080 units fit on the screen: 1280 by 1024 pixels
// give min(0.667, 0.948), and CanvasSize is then 1920 by 1536. The lower bound of 1 keeps the
// scale above zero for the divisions by it.
float Scene::CanvasScale() const {
  float w = static_cast<float>(std::max(1, input.screenWidth));
  float h = static_cast<float>(std::max(1, input.screenHeight));
  return std::min(w / 1920.0f, h / 1080.0f);
}

Vector2 Scene::CanvasSize() const {
  float s = CanvasScale();
  return {static_cast<float>(std::max(1, input.screenWidth)) / s,
          static_cast<float>(std::max(1, input.screenHeight)) / s};
}

// Moves the origin from the top left to the centre and turns y upwards: on a 1920 by 1080 screen,
// pixel (0, 0) becomes (-960, 540). CanvasToScreen is the inverse.
Vector2 Scene::ScreenToCanvas(Vector2 p) const {
  float s = CanvasScale();
  return {(p.x - input.screenWidth / 2.0f) / s, (input.screenHeight / 2.0f - p.y) / s};
}

Vector2 Scene::CanvasToScreen(Vector2 c) const {
  float s = CanvasScale();
  return {input.screenWidth / 2.0f + c.x * s, input.screenHeight / 2.0f - c.y * s};
}

void Scene::Tick(double dt) {
  MakeCurrent();
  // A negative step becomes 0 but still counts as a frame.
  if (dt < 0) dt = 0;
  ++frameCount;
  unscaledDeltaTime = static_cast<float>(dt);
  deltaTime = static_cast<float>(dt * timeScale);
  time += dt * timeScale;
  unscaledTime += dt;

  // Input snapshot: keys and edges belong to this frame only.
  bool resized = input.screenWidth != pendingInput.screenWidth || input.screenHeight != pendingInput.screenHeight;
  input = std::move(pendingInput);  // the keys move over; pending starts empty again below
  // Only one-frame events are cleared; position, held state and screen size carry over until they
  // are set again.
  pendingInput.pointerDown = false;
  pendingInput.pointerUp = false;
  pendingInput.keysDown.clear();
  pendingInput.scrollY = 0;
  if (resized || input.pointerDown || input.pointerUp || !input.keysDown.empty()) dirty = true;

  tweens.BeginFrame(time);
  ProcessUIEvents();

  RunUpdates();
  routines.Resume(time, frameCount);
  // Asked before Advance, so a tween that ends in this step still marks the frame dirty.
  if (tweens.ActiveCount() > 0) dirty = true;
  tweens.Advance(deltaTime);
  MainThreadDispatcher::Instance().Drain();
  // What the frame stored reaches the disk as one write.
  Preferences::Flush();
}

// Update in creation order. Activity is read as each behaviour's turn comes, so
// what an earlier Update shows or hides counts in the same pass; behaviours
// added during the pass wait for the next frame. One without an Update of its
// own leaves the list once its Start has run: it has nothing left to run.
void Scene::RunUpdates() {
  size_t count = updaters_.size();
  // Goes by index, since an Update may add behaviours and so move the list's storage.
  for (size_t i = 0; i < count; ++i) {
    Behaviour* b = updaters_[i];
    if (!b->IsLive()) continue;
    if (!b->started_) {
      b->started_ = true;
      b->Start();
      if (!b->hasUpdate_) {
        // The next behaviour slides into slot i, so i steps back and the bound shrinks. At i = 0
        // the unsigned value wraps, and ++i brings it back to 0.
        updaters_.erase(updaters_.begin() + static_cast<std::ptrdiff_t>(i));
        --i;
        --count;
        continue;
      }
      // Start may have switched the object off, and then its Update must not run.
      if (!b->IsLive()) continue;
    }
    b->Update();
  }
}

void Scene::StepFrames(int frames, double frameSeconds) {
  for (int i = 0; i < frames; ++i) Tick(frameSeconds);
}

void Scene::StepSeconds(double seconds, double frameSeconds) {
  // The target is in game time, so timeScale and frameSeconds must be above 0 for the loop to end.
  // At normal speed 0.1 s in frames of 0.04 s runs 0.04, 0.04 and 0.02; the tolerance avoids one
  // more tiny frame caused by rounding.
  double target = time + seconds;
  while (time + 1e-9 < target) Tick(std::min(frameSeconds, target - time));
}

std::optional<double> Scene::NextEventTime() const {
  std::optional<double> next = Time::Earliest(routines.NextWakeTime(), tweens.NextEndTime());
  // Only a behaviour whose Update runs can want it to run.
  for (const Behaviour* b : timed_)
    if (b->IsLive()) next = Time::Earliest(next, b->NextUpdateTime());
  return next;
}

double Scene::AdvanceToNextEvent(double maxDt, double minDt) {
  auto next = NextEventTime();
  // An event already past gives 0, and with nothing scheduled the step is minDt. maxDt caps both:
  // at time 5 with an event at 5.3 and a cap of 0.25, the step is 0.25.
  double dt = next ? std::max(0.0, *next - time) : minDt;
  dt = std::min(dt, maxDt);
  if (dt <= 0) dt = 1e-6;  // an event due now still needs a later frame
  Tick(dt);
  return dt;
}

void Scene::SetApplicationPaused(bool paused) {
  MakeCurrent();
  // Repeated reports of the same state stop here, so behaviours hear only changes.
  if (paused == appPaused_) return;
  appPaused_ = paused;
  // Copied, because a handler may create behaviours and grow the list during the loop.
  auto list = behaviours_;
  for (Behaviour* b : list)
    if (b->gameObject->activeInHierarchy()) b->OnApplicationPause(paused);
  dirty = true;
}

void Scene::ApplicationQuit() {
  MakeCurrent();
  auto list = behaviours_;
  for (Behaviour* b : list)
    if (b->gameObject->activeInHierarchy()) b->OnApplicationQuit();
}

// ---------- frame clock accessors ----------
namespace Time {
float deltaTime() { return Scene::Current() ? Scene::Current()->deltaTime : 0; }
float unscaledDeltaTime() { return Scene::Current() ? Scene::Current()->unscaledDeltaTime : 0; }
double time() { return Scene::Current() ? Scene::Current()->time : 0; }
double unscaledTime() { return Scene::Current() ? Scene::Current()->unscaledTime : 0; }
unsigned long long frameCount() { return Scene::Current() ? Scene::Current()->frameCount : 0; }
}  // namespace Time

namespace Application {
int targetFrameRate = -1;
void Quit() { Platform::Current().Quit(); }
}  // namespace Application

namespace Input {
// Only button 0 is tracked; other numbers report false.
bool PointerDown(int button) { return button == 0 && Scene::Current() && Scene::Current()->input.pointerDown; }
bool PointerUp(int button) { return button == 0 && Scene::Current() && Scene::Current()->input.pointerUp; }
bool PointerHeld(int button) { return button == 0 && Scene::Current() && Scene::Current()->input.pointerHeld; }
Vector2 pointerPosition() { return Scene::Current() ? Scene::Current()->input.pointerPosition : Vector2{}; }
bool GetKeyDown(KeyCode key) { return Scene::Current() && Scene::Current()->input.keysDown.count(key) > 0; }
}  // namespace Input

namespace Screen {
int width() { return Scene::Current() ? Scene::Current()->input.screenWidth : 0; }
int height() { return Scene::Current() ? Scene::Current()->input.screenHeight : 0; }
}  // namespace Screen

namespace UiEvents {
// Reports false after an idle frame even with the pointer over the UI, because ProcessUIEvents
// clears uiUnderPointer when nothing is pressed, held, released or scrolled.
bool IsPointerOverScreen() { return Scene::Current() && Scene::Current()->uiUnderPointer != nullptr; }
}  // namespace UiEvents

// ---------- UI events ----------
GameObject* UIRaycast(Scene& scene, Vector2 canvasPoint);

void Scene::ProcessUIEvents() {
  // The UI is hit-tested only when the pointer does something: an idle or
  // headless frame costs nothing here (no press, drag, release or scroll to handle).
  auto findUp = [](GameObject* o, auto pred) -> GameObject* {
    // Starts with the object itself and then climbs, so a hit on a button's label finds the
    // button.
    for (Transform* t = o ? &o->transform : nullptr; t; t = t->parent())
      if (pred(t->gameObject)) return t->gameObject;
    return nullptr;
  };
  auto isButton = [](GameObject* g) { return g->GetComponent<Button>() != nullptr; };
  const bool pointerActive = input.pointerDown || input.pointerUp || input.pointerHeld || input.scrollY != 0;
  if (!pointerActive) {
    uiUnderPointer = nullptr;
    // A pointer that only moves needs one look-up, for the hover look.
    if (!(input.pointerPosition == pointer.lastPosition)) {
      GameObject* hovered = findUp(UIRaycast(*this, ScreenToCanvas(input.pointerPosition)), isButton);
      if (hovered != hoveredButton) dirty = true;
      hoveredButton = hovered;
    }
    pointer.lastPosition = input.pointerPosition;
    return;
  }
  Vector2 canvasPoint = ScreenToCanvas(input.pointerPosition);
  uiUnderPointer = UIRaycast(*this, canvasPoint);
  hoveredButton = findUp(uiUnderPointer, isButton);

  if (input.pointerDown) {
    // Starts afresh, so nothing from an earlier gesture carries into this press.
    pointer = PointerState{};
    pointer.pressPosition = pointer.lastPosition = input.pointerPosition;
    if (uiUnderPointer) {
      // Button and scroll area are both remembered, as the gesture may still become a click or a
      // drag.
      pointer.pressed = hoveredButton;
      pointer.dragTarget =
          findUp(uiUnderPointer, [](GameObject* g) { return g->GetComponent<ScrollRect>() != nullptr; });
    }
  }

  if (pointer.dragTarget && (input.pointerHeld || input.pointerUp)) {
    auto* sr = pointer.dragTarget->GetComponent<ScrollRect>();
    Vector2 d = input.pointerPosition - pointer.pressPosition;
    // Compares squares, so the limit is 12 * 12 = 144: a move of (8, 9) gives 145 and starts the
    // drag.
    if (!pointer.dragging && sr && (d.x * d.x + d.y * d.y) >= kDragThresholdPixels * kDragThresholdPixels) {
      pointer.dragging = true;
      pointer.pressed = nullptr;  // a drag is not a click
      // The drag begins at the press point, not where the threshold was crossed.
      sr->BeginDrag(ScreenToCanvas(pointer.pressPosition));
    }
    if (pointer.dragging && sr && !(input.pointerPosition == pointer.lastPosition)) sr->Drag(canvasPoint);
  }
  // Must follow the Drag test above, which compares with the previous frame's position.
  pointer.lastPosition = input.pointerPosition;

  if (input.pointerUp) {
    if (pointer.dragging && pointer.dragTarget) {
      if (auto* sr = pointer.dragTarget->GetComponent<ScrollRect>()) sr->EndDrag(canvasPoint);
    } else if (pointer.pressed) {
      GameObject* pressed = pointer.pressed;
      auto* button = pressed->GetComponent<Button>();
      // A click needs the release over the pressed button or something inside it, so sliding off
      // cancels it. Whether the button accepts presses is read only now, at the release.
      GameObject* upOver =
          uiUnderPointer ? findUp(uiUnderPointer, [pressed](GameObject* g) { return g == pressed; }) : nullptr;
      if (button && upOver && button->IsInteractable()) button->Invoke();
    }
    pointer = PointerState{};
  }

  if (input.scrollY != 0 && uiUnderPointer) {
    // The innermost scroll area around the hit takes the wheel, and outer ones get nothing.
    if (GameObject* g = findUp(uiUnderPointer, [](GameObject* o) { return o->GetComponent<ScrollRect>() != nullptr; }))
      g->GetComponent<ScrollRect>()->Scroll(input.scrollY * 60.0f);
  }
}
