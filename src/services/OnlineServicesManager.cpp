#include "services/OnlineServicesManager.h"

#include "engine/Log.h"
#include "engine/Scene.h"

void OnlineServicesManager::Awake() {
  if (instance && instance != this) {
    if (Scene* s = gameObject->scene()) s->Destroy(gameObject);
    return;
  }
  instance = this;
}

OnlineServicesManager::~OnlineServicesManager() {
  if (instance == this) instance = nullptr;
}

void OnlineServicesManager::logEventString(const std::string& eventName, const std::string& action,
                                           const std::string& value) {
  if (!isSupported) return;
  SentEvents.push_back({eventName, action, value});
  Debug::Log("LogEvent String");
}

void OnlineServicesManager::logEventInt(const std::string& eventName, const std::string& action, int value) {
  if (!isSupported) return;
  SentEvents.push_back({eventName, action, value});
  Debug::Log("LogEvent Int");
}
