#pragma once
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "engine/Scene.h"

inline std::string TypeDisplayName(const std::type_info& info) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(info.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(info.name());
}

// One instance per scene: the existing component of that type in the current
// scene, or a new object named after the type that carries a new one.
template <class T>
class Singleton : public Behaviour {
 public:
  // Asked for many times a frame: the remembered answer is checked inline,
  // the search stays out of line.
  static T* Instance() {
    Scene* scene = Scene::Current();
    if (!scene) return nullptr;
    if (cachedSceneId_ == scene->id && cached_ && !scene->IsDestroyed(cached_->gameObject)) return cached_;
    return Lookup(scene);
  }

 private:
  [[gnu::noinline]] static T* Lookup(Scene* scene) {
    cached_ = scene->FindObjectOfType<T>();
    if (!cached_) cached_ = scene->CreateObject(TypeDisplayName(typeid(T)))->template AddComponent<T>();
    cachedSceneId_ = scene->id;
    return cached_;
  }
  static inline T* cached_ = nullptr;
  static inline uint64_t cachedSceneId_ = 0;
};
