#include "services/AdNetworksManager.h"

#include "common/Singleton.h"
#include "engine/Scene.h"

AdNetworksManager* AdNetworksManager::Instance() {
  Scene* scene = Scene::Current();
  if (!scene) return nullptr;
  if (auto* m = scene->FindObjectOfType<AdNetworksManager>()) return m;
  return scene->CreateObject("AdNetworksManager")->AddComponent<AdNetworksManager>();
}

void AdNetworksManager::showInterstitialA(std::function<void()> continuation) {
  if (continuation) continuation();
}
