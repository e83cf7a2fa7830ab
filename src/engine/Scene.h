#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Tween.h"

class RectTransform;

// The one game scene: owns every object, runs the frame loop, the routines
// and the tweens. Exactly one scene is current at a time.
class Scene {
 public:
  Scene();
  ~Scene();
  Scene(const Scene&) = delete;

  static Scene* Current() { return current_; }
  // Unique over the process: tells a new scene from an old one at the same address.
  const uint64_t id;
  void MakeCurrent();

  GameObject* CreateObject(const std::string& name, Transform* parent = nullptr);
  // Marks an object destroyed: inactive for good, its components never run again.
  void Destroy(GameObject* object);
  bool IsDestroyed(const GameObject* object) const { return !object || object->scene() != this || object->destroyed_; }
  // The object named by `id` while it lives in this scene; nullptr otherwise.
  GameObject* Find(ObjectId id) const;

  template <class T>
  T* FindObjectOfType() const {
    for (auto& o : objects_) {
      if (o->destroyed_) continue;
      if (auto* t = o->template GetComponent<T>()) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType() const {
    std::vector<T*> out;
    for (auto& o : objects_) {
      if (o->destroyed_) continue;
      for (auto& c : o->components())
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    return out;
  }
  GameObject* Find(const std::string& name) const;
  const std::vector<GameObject*>& Objects() const { return objectList_; }

  // One frame: input snapshot, UI events, Update of every active behaviour in
  // creation order, due routines, tweens and their completions, the main-thread
  // queue. `dt` is the frame's game time in seconds.
  void Tick(double dt);
  // Headless clock control.
  void StepFrames(int frames, double frameSeconds = 1.0 / 60.0);
  void StepSeconds(double seconds, double frameSeconds = 1.0 / 60.0);
  // The game time of the next routine wake-up, tween end or time a live
  // behaviour asked for (Behaviour::NextUpdateTime), if any: until then a
  // frame changes nothing unless input or a hand-over arrives.
  std::optional<double> NextEventTime() const;
  // Jumps to the next pending event (one frame of that length, at most maxDt;
  // minDt when nothing is pending). Returns the frame length used.
  double AdvanceToNextEvent(double maxDt = 1.0, double minDt = 1.0 / 60.0);

  // Application life cycle, delivered to every behaviour.
  void SetApplicationPaused(bool paused);
  void ApplicationQuit();

  RoutineHandle StartRoutine(Routine routine) { return routines.Start(std::move(routine)); }
  void StopRoutine(RoutineHandle handle) { routines.Stop(handle); }

  // The input for the next frame; the front end or a test fills it.
  InputState pendingInput;
  InputState input;  // this frame's snapshot

  RoutineScheduler routines;
  TweenManager tweens{*this};

  double time = 0;
  double unscaledTime = 0;
  float deltaTime = 0;
  float unscaledDeltaTime = 0;
  float timeScale = 1;
  uint64_t frameCount = 0;
  // Set whenever something may have changed on screen; the front end clears it.
  bool dirty = true;

  // UI event state (see UI.h).
  struct PointerState {
    GameObject* pressed = nullptr;  // object whose click handler got the down
    GameObject* dragTarget = nullptr;
    bool dragging = false;
    Vector2 pressPosition{};
    Vector2 lastPosition{};
  } pointer;
  // The topmost UI object that takes touches under the pointer this frame.
  GameObject* uiUnderPointer = nullptr;
  // The button under the pointer, looked up again whenever the pointer moves,
  // presses or releases (it keeps its look between those).
  GameObject* hoveredButton = nullptr;
  // Canvas units per screen pixel and the canvas size in reference units.
  float CanvasScale() const;
  Vector2 CanvasSize() const;
  Vector2 ScreenToCanvas(Vector2 screen) const;
  Vector2 CanvasToScreen(Vector2 canvas) const;

  // Registration hook used by GameObject: `runs` when it has a Start or an
  // Update, `timed` when it has a NextUpdateTime of its own.
  void RegisterBehaviour(Behaviour* b, bool runs, bool timed = false);

 private:
  friend class GameObject;
  void ProcessUIEvents();
  void RunUpdates();
  // Every object ever made, destroyed ones included, indexed by ObjectId::index.
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<GameObject*> objectList_;  // the live ones
  std::vector<Behaviour*> behaviours_;
  std::vector<Behaviour*> updaters_;  // those with a Start or an Update to run, in creation order
  std::vector<Behaviour*> timed_;     // those that may ask for a frame at a time of their own
  static inline Scene* current_ = nullptr;
  bool appPaused_ = false;
};

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
  auto comp = std::make_unique<T>(std::forward<Args>(args)...);
  T* raw = comp.get();
  raw->gameObject = this;
  raw->hasUpdate_ = kHasOwnUpdate<T>;
  components_.push_back(std::move(comp));
  if (scene_) scene_->RegisterBehaviour(raw, kHasOwnStart<T> || kHasOwnUpdate<T>, kHasOwnNextUpdateTime<T>);
  raw->Awake();
  return raw;
}

template <class T>
T* GameObject::GetComponentInChildren() const {
  if (auto* t = GetComponent<T>()) return t;
  for (auto* c : transform.children())
    if (auto* t = c->gameObject->GetComponentInChildren<T>()) return t;
  return nullptr;
}

// Starts a routine on the current scene.
inline RoutineHandle StartRoutine(Routine r) { return Scene::Current()->StartRoutine(std::move(r)); }
inline void StopRoutine(RoutineHandle h) {
  if (h && Scene::Current()) Scene::Current()->StopRoutine(h);
}
