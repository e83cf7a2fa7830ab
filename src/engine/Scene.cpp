#include "engine/Scene.h"

#include <algorithm>
#include <utility>

#include "engine/Dispatcher.h"
#include "engine/Platform.h"
#include "engine/Render.h"
#include "engine/Time.h"
#include "engine/UI.h"

namespace {
Scene* gCurrent = nullptr;
constexpr float kDragThresholdPixels = 12.0f;
}  // namespace

// ---------- Transform ----------
Vector3 Transform::position() const {
  if (!parent_) return localPosition;
  Vector3 ps = parent_->worldScale();
  Vector3 pp = parent_->position();
  return {pp.x + localPosition.x * ps.x, pp.y + localPosition.y * ps.y, pp.z + localPosition.z};
}

void Transform::SetPosition(Vector3 world) {
  if (!parent_) {
    localPosition = world;
  } else {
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

void Transform::SetParent(Transform* newParent) {
  if (newParent == parent_) return;
  for (Transform* p = newParent; p; p = p->parent_)
    if (p == this) return;  // no cycles
  if (parent_) std::erase(parent_->children_, this);
  parent_ = newParent;
  ++GameObject::activityGeneration;
  if (parent_) parent_->children_.push_back(this);
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto& c = parent_->children_;
  return static_cast<int>(std::find(c.begin(), c.end(), this) - c.begin());
}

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
GameObject::GameObject(Scene* scene, std::string n) : name(std::move(n)), scene_(scene) {}

bool GameObject::activeInHierarchy() const {
  if (activeCacheGeneration_ == activityGeneration) return activeCache_;
  const Transform* p = transform.parent();
  activeCache_ = active_ && (!p || p->gameObject->activeInHierarchy());
  activeCacheGeneration_ = activityGeneration;
  return activeCache_;
}

// ---------- Scene ----------
static uint64_t NextSceneId() {
  static uint64_t next = 1;
  return next++;
}

Scene::Scene() : id(NextSceneId()) { MakeCurrent(); }

Scene::~Scene() {
  tweens.KillAll();
  if (gCurrent == this) gCurrent = current_ = nullptr;
}

void Scene::MakeCurrent() { gCurrent = current_ = this; }

GameObject* Scene::CreateObject(const std::string& name, Transform* parent) {
  auto slot = std::make_unique<Slot>();
  slot->object = std::make_unique<GameObject>(this, name);
  GameObject* o = slot->object.get();
  objects_.push_back(std::move(slot));
  objectList_.push_back(o);
  if (parent) o->transform.SetParent(parent);
  dirty = true;
  return o;
}

void Scene::Destroy(GameObject* object) {
  if (!object) return;
  for (auto& s : objects_) {
    if (s->object.get() != object) continue;
    s->destroyed_ = true;
    object->destroyed_ = true;
    object->SetActive(false);
    for (auto& c : object->components()) c->destroyed_ = true;
    std::erase(objectList_, object);
  }
  dirty = true;
}

GameObject* Scene::Find(const std::string& name) const {
  for (auto* o : objectList_)
    if (o->name == name) return o;
  return nullptr;
}

void Scene::RegisterBehaviour(Behaviour* b) {
  behaviours_.push_back(b);
  if (!b->ticks) return;
  updaters_.push_back(b);
  if (!b->ticksOnPointerOnly) steadyUpdaters_.push_back(b);
}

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
  if (dt < 0) dt = 0;
  ++frameCount;
  unscaledDeltaTime = static_cast<float>(dt);
  deltaTime = static_cast<float>(dt * timeScale);
  time += dt * timeScale;
  unscaledTime += dt;

  // Input snapshot: keys and edges belong to this frame only.
  bool resized = input.screenWidth != pendingInput.screenWidth || input.screenHeight != pendingInput.screenHeight;
  input = std::move(pendingInput);  // the keys move over; pending starts empty again below
  pendingInput.pointerDown = false;
  pendingInput.pointerUp = false;
  pendingInput.keysDown.clear();
  pendingInput.scrollY = 0;
  if (resized || input.pointerDown || input.pointerUp || !input.keysDown.empty()) dirty = true;

  tweens.BeginFrame(time);
  ProcessUIEvents();

  // Update in creation order; behaviours added during the pass wait for the next frame.
  if (input.pointerDown)
    RunUpdates(updaters_, false);
  else
    RunUpdates(steadyUpdaters_, true);

  routines.Resume(time, frameCount);
  const bool animating = tweens.AnyActive();
  tweens.Advance(deltaTime);
  if (animating) dirty = true;
  MainThreadDispatcher::Instance().Drain();
}

inline void Scene::RunUpdate(Behaviour* b) {
  if (!b->started_) {
    b->started_ = true;
    b->Start();
    if (b->destroyed_ || !b->IsLive()) return;
  }
  b->Update();
}

// Most frames change no object's activity: the behaviours of inactive objects
// are then known not to run, and only the remembered active ones are visited.
// Once something changes activity during the pass, the rest of the list is
// checked one by one as before.
void Scene::RunUpdates(const std::vector<Behaviour*>& list, bool useLiveCache) {
  const size_t count = list.size();
  const uint64_t generation = GameObject::activityGeneration;
  size_t from = 0;
  if (useLiveCache && liveGeneration_ == generation && liveCount_ == count) {
    const size_t live = liveSteady_.size();
    size_t k = 0;
    for (; k < live; ++k) {
      Behaviour* b = list[liveSteady_[k]];
      if (!b->destroyed_ && b->enabled) RunUpdate(b);
      if (GameObject::activityGeneration != generation) break;
    }
    if (k == live) return;
    from = liveSteady_[k] + 1;
  }

  // The full pass; when nothing changes activity along it, it leaves the
  // active ones for the next frames.
  const bool record = useLiveCache && from == 0;
  if (record) liveSteady_.clear();
  for (size_t i = from; i < count; ++i) {
    Behaviour* b = list[i];
    const bool active = !b->destroyed_ && b->gameObject && b->gameObject->activeInHierarchy();
    if (active && b->enabled) RunUpdate(b);
    if (record && active && !(b->startOnly && b->started_)) liveSteady_.push_back(static_cast<uint32_t>(i));
  }
  if (record && GameObject::activityGeneration == generation) {
    liveGeneration_ = generation;
    liveCount_ = count;
  } else if (useLiveCache) {
    liveGeneration_ = 0;
  }
}

void Scene::StepFrames(int frames, double frameSeconds) {
  for (int i = 0; i < frames; ++i) Tick(frameSeconds);
}

void Scene::StepSeconds(double seconds, double frameSeconds) {
  double target = time + seconds;
  while (time + 1e-9 < target) Tick(std::min(frameSeconds, target - time));
}

std::optional<double> Scene::NextEventTime() const {
  auto r = routines.NextWakeTime();
  auto t = tweens.NextEndTime();
  if (r && t) return std::min(*r, *t);
  return r ? r : t;
}

double Scene::AdvanceToNextEvent(double maxDt, double minDt) {
  auto next = NextEventTime();
  double dt = next ? std::max(0.0, *next - time) : minDt;
  dt = std::min(dt, maxDt);
  if (dt <= 0) dt = 1e-6;  // an event due now still needs a later frame
  Tick(dt);
  return dt;
}

void Scene::SetApplicationPaused(bool paused) {
  MakeCurrent();
  if (paused == appPaused_) return;
  appPaused_ = paused;
  auto list = behaviours_;
  for (Behaviour* b : list)
    if (!b->destroyed_ && b->gameObject->activeInHierarchy()) b->OnApplicationPause(paused);
  dirty = true;
}

void Scene::ApplicationQuit() {
  MakeCurrent();
  auto list = behaviours_;
  for (Behaviour* b : list)
    if (!b->destroyed_ && b->gameObject->activeInHierarchy()) b->OnApplicationQuit();
}

// ---------- frame clock accessors ----------
namespace Time {
float deltaTime() { return gCurrent ? gCurrent->deltaTime : 0; }
float unscaledDeltaTime() { return gCurrent ? gCurrent->unscaledDeltaTime : 0; }
double time() { return gCurrent ? gCurrent->time : 0; }
double unscaledTime() { return gCurrent ? gCurrent->unscaledTime : 0; }
unsigned long long frameCount() { return gCurrent ? gCurrent->frameCount : 0; }
}  // namespace Time

namespace Application {
int targetFrameRate = -1;
void Quit() { Platform::Current().Quit(); }
}  // namespace Application

namespace Input {
bool PointerDown(int button) { return button == 0 && gCurrent && gCurrent->input.pointerDown; }
bool PointerUp(int button) { return button == 0 && gCurrent && gCurrent->input.pointerUp; }
bool PointerHeld(int button) { return button == 0 && gCurrent && gCurrent->input.pointerHeld; }
Vector2 pointerPosition() { return gCurrent ? gCurrent->input.pointerPosition : Vector2{}; }
bool GetKeyDown(KeyCode key) { return gCurrent && gCurrent->input.keysDown.count(key) > 0; }
}  // namespace Input

namespace Screen {
int width() { return gCurrent ? gCurrent->input.screenWidth : 0; }
int height() { return gCurrent ? gCurrent->input.screenHeight : 0; }
}  // namespace Screen

namespace UiEvents {
bool IsPointerOverScreen() { return gCurrent && gCurrent->uiUnderPointer != nullptr; }
}  // namespace UiEvents

// ---------- UI events ----------
GameObject* UIRaycast(Scene& scene, Vector2 canvasPoint);

void Scene::ProcessUIEvents() {
  // The UI is hit-tested only when the pointer does something: an idle or
  // headless frame costs nothing here (no press, drag, release or scroll to handle).
  const bool pointerActive = input.pointerDown || input.pointerUp || input.pointerHeld || input.scrollY != 0;
  if (!pointerActive) {
    uiUnderPointer = nullptr;
    pointer.lastPosition = input.pointerPosition;
    return;
  }
  Vector2 canvasPoint = ScreenToCanvas(input.pointerPosition);
  uiUnderPointer = UIRaycast(*this, canvasPoint);

  auto findUp = [](GameObject* o, auto pred) -> GameObject* {
    for (Transform* t = o ? &o->transform : nullptr; t; t = t->parent())
      if (pred(t->gameObject)) return t->gameObject;
    return nullptr;
  };

  if (input.pointerDown) {
    pointer = PointerState{};
    pointer.pressPosition = pointer.lastPosition = input.pointerPosition;
    if (uiUnderPointer) {
      pointer.pressed = findUp(uiUnderPointer, [](GameObject* g) { return g->GetComponent<Button>() != nullptr; });
      pointer.dragTarget =
          findUp(uiUnderPointer, [](GameObject* g) { return g->GetComponent<ScrollRect>() != nullptr; });
    }
  }

  if (pointer.dragTarget && (input.pointerHeld || input.pointerUp)) {
    auto* sr = pointer.dragTarget->GetComponent<ScrollRect>();
    Vector2 d = input.pointerPosition - pointer.pressPosition;
    if (!pointer.dragging && sr && (d.x * d.x + d.y * d.y) >= kDragThresholdPixels * kDragThresholdPixels) {
      pointer.dragging = true;
      pointer.pressed = nullptr;  // a drag is not a click
      sr->BeginDrag(ScreenToCanvas(pointer.pressPosition));
    }
    if (pointer.dragging && sr && !(input.pointerPosition == pointer.lastPosition)) sr->Drag(canvasPoint);
  }
  pointer.lastPosition = input.pointerPosition;

  if (input.pointerUp) {
    if (pointer.dragging && pointer.dragTarget) {
      if (auto* sr = pointer.dragTarget->GetComponent<ScrollRect>()) sr->EndDrag(canvasPoint);
    } else if (pointer.pressed) {
      GameObject* pressed = pointer.pressed;
      auto* button = pressed->GetComponent<Button>();
      GameObject* upOver =
          uiUnderPointer ? findUp(uiUnderPointer, [pressed](GameObject* g) { return g == pressed; }) : nullptr;
      if (button && upOver && button->IsInteractable()) button->Invoke();
    }
    pointer = PointerState{};
  }

  if (input.scrollY != 0 && uiUnderPointer) {
    if (GameObject* g = findUp(uiUnderPointer, [](GameObject* o) { return o->GetComponent<ScrollRect>() != nullptr; }))
      g->GetComponent<ScrollRect>()->Scroll(input.scrollY * 60.0f);
  }
}
