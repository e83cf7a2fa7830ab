/*
 * Holds helpers that the menu screens call for the back key, store links, click sounds and
 * logging. Sound and logging calls do nothing when their service has no instance.
 */
#include "menus/MenuCommon.h"

#include <cstdint>

#include "engine/Input.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "screens/HUDManager.h"
#include "services/OnlineServicesManager.h"
#include "services/SoundManager.h"

namespace menus {

namespace {
// The scene and frame in which the last press was handed out.
uint64_t takenScene = 0;
uint64_t takenFrame = 0;
}  // namespace

bool TakeBackKey() {
  Scene* scene = Scene::Current();
  if (!scene || !Input::GetKeyDown(KeyCode::Escape)) return false;
  // If frame 120 has already given out its press, a second call there gets false. The scene id is
  // compared too, because each scene carries its own frame count.
  if (takenScene == scene->id && takenFrame == scene->frameCount) return false;
  takenScene = scene->id;
  takenFrame = scene->frameCount;
  return true;
}

std::string StoreLink(const std::string& linkOrId) {
  if (linkOrId.find("http") != std::string::npos) return linkOrId;
  return "market://details?id=" + linkOrId;
}

bool OpenStorePage() {
  HUDManager* manager = HUDManager::Instance();
  return Platform::Current().OpenLink(StoreLink(manager ? manager->AndroidLinkAppOrID : std::string()));
}

void PlayClick() {
  if (SoundManager* sound = SoundManager::Instance()) sound->PlaySoundEffect(SoundItem::Click);
}

void LogEvent(const std::string& eventName, const std::string& parameter, const std::string& value) {
  if (OnlineServicesManager* services = OnlineServicesManager::instance)
    services->logEventString(eventName, parameter, value);
}

void LogEvent(const std::string& eventName, const std::string& parameter, int value) {
  if (OnlineServicesManager* services = OnlineServicesManager::instance)
    services->logEventInt(eventName, parameter, value);
}

}  // namespace menus
