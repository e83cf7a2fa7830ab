#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/Math.h"

class GameObject;
class Scene;

// Position, scale and hierarchy of an object. The world position is the
// parent's world position plus the local position scaled by the parent's scale.
class Transform {
 public:
  explicit Transform(GameObject* owner) : gameObject(owner) {}
  GameObject* gameObject;

  Vector3 localPosition{};
  Vector3 localScale{1, 1, 1};

  Vector3 position() const;
  void SetPosition(Vector3 world);
  Vector3 worldScale() const;

  Transform* parent() const { return parent_; }
  void SetParent(Transform* newParent);  // keeps the local position
  const std::vector<Transform*>& children() const { return children_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int i) const { return children_.at(static_cast<size_t>(i)); }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling() { SetSiblingIndex(0); }

 private:
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
};

// A component. Awake runs when it is added, Start before its first Update.
class Behaviour {
 public:
  virtual ~Behaviour() = default;
  virtual void Awake() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}
  // The game time by which Update must run again although nothing else
  // happens (no input, routine, tween or hand-over): a countdown kept in
  // Update. None when only those events change what Update does. Asked
  // before the loop waits; a window with nothing due anywhere sleeps until an event.
  virtual std::optional<double> NextUpdateTime() const { return std::nullopt; }

  GameObject* gameObject = nullptr;
  bool enabled = true;
  Transform& transform() const;
  // Active and enabled: the frame loop runs it.
  bool IsLive() const;

 private:
  friend class Scene;
  friend class GameObject;
  bool started_ = false;
  bool hasUpdate_ = false;  // its type has an Update of its own
};

// Whether behaviour type T has its own Start or Update rather than the empty
// ones above. The frame loop visits a behaviour only while it has one to run:
// data-only components (widgets, renderers, colliders) never.
template <class T>
constexpr bool kHasOwnStart = !std::is_same_v<decltype(&T::Start), void (Behaviour::*)()>;
template <class T>
constexpr bool kHasOwnUpdate = !std::is_same_v<decltype(&T::Update), void (Behaviour::*)()>;
// Whether T asks for frames of its own (NextUpdateTime): the scene asks only those.
template <class T>
constexpr bool kHasOwnNextUpdateTime =
    !std::is_same_v<decltype(&T::NextUpdateTime), std::optional<double> (Behaviour::*)() const>;

// Names an object without pointing at it: Scene::Find(id) gives the object
// while it lives and nullptr once it is destroyed. What may outlive an object
// (a tween) holds this instead of a pointer.
struct ObjectId {
  uint64_t scene = 0;  // Scene::id
  uint32_t index = 0;  // creation order in that scene
  bool operator==(const ObjectId&) const = default;
};

class GameObject {
 public:
  GameObject(Scene* scene, ObjectId id, std::string name);
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  std::string name;
  Transform transform{this};
  Scene* scene() const { return scene_; }
  ObjectId id() const { return id_; }

  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  // A destroyed object stays inactive, whatever it is told.
  void SetActive(bool value) { active_ = value && !destroyed_; }

  template <class T, class... Args>
  T* AddComponent(Args&&... args);

  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  T* GetComponentInChildren() const;

  const std::vector<std::unique_ptr<Behaviour>>& components() const { return components_; }

 private:
  friend class Scene;
  Scene* scene_;
  ObjectId id_;
  bool active_ = true;
  bool destroyed_ = false;
  std::vector<std::unique_ptr<Behaviour>> components_;
};

inline Transform& Behaviour::transform() const { return gameObject->transform; }
inline bool Behaviour::IsLive() const { return enabled && gameObject && gameObject->activeInHierarchy(); }
