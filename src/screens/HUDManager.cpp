#include "screens/HUDManager.h"

#include <memory>

#include "common/Durations.h"
#include "engine/Scene.h"
#include "storage/DataManager.h"

void HUDManager::Start() {
  if (Screens.settingInit) Screens.settingInit();
  if (Screens.matchSettingInit) Screens.matchSettingInit();
  currentTimeToShowRatingPopup = SecondToShowRatingPopup;
  HadRateMe = DataManager::Instance()->HadRateMe();
  // Screens are added to the canvas after this one was built: the fade must cover them all.
  if (BlackBackground) BlackBackground->transform().SetAsLastSibling();
  SyncBlackBackgroundTouch();
}

void HUDManager::Update() {
  SyncBlackBackgroundTouch();
  if (HadRateMe || hadShowRateMe) return;
  currentTimeToShowRatingPopup -= Scene::Current()->deltaTime;
  if (currentTimeToShowRatingPopup <= 0 && MainMenuIsActive()) {
    if (Screens.ratingActive) Screens.ratingActive();
    if (Screens.setMainMenuIsActive) Screens.setMainMenuIsActive(false);
    hadShowRateMe = true;
  }
}

std::optional<double> HUDManager::NextUpdateTime() const {
  if (HadRateMe || hadShowRateMe) return std::nullopt;
  Scene* scene = gameObject->scene();
  if (!scene) return std::nullopt;
  if (currentTimeToShowRatingPopup > 0) return scene->time + currentTimeToShowRatingPopup;
  // Run out away from the menu: the prompt waits for the frame that shows the menu.
  return MainMenuIsActive() ? std::optional<double>(scene->time) : std::nullopt;
}

void HUDManager::ActiveBlackBackground(std::function<void()> onComplete) {
  FadeBlackBackground(1, std::move(onComplete));
}

void HUDManager::DeactiveBlackBackground(std::function<void()> onComplete) {
  FadeBlackBackground(0, std::move(onComplete));
}

// Each call runs its own tween from wherever the alpha is when it begins;
// nothing already running is stopped.
void HUDManager::FadeBlackBackground(float to, std::function<void()> onComplete) {
  Image* img = BlackBackground;
  auto from = std::make_shared<float>(0.0f);
  Scene::Current()
      ->tweens
      .To(
          [img, from] {
            if (img) *from = img->color.a;
          },
          [img, from, to](float k) {
            if (!img) return;
            img->color.a = *from + (to - *from) * k;
            img->raycastTarget = img->color.a > 0;
          },
          kBlackFadeSeconds)
      ->OnComplete([onComplete = std::move(onComplete)] {
        if (onComplete) onComplete();
      });
}

void HUDManager::ResetCountDownRatingPopup() {
  hadShowRateMe = false;
  currentTimeToShowRatingPopup = SecondToShowRatingPopup;
  if (Screens.setMainMenuIsActive) Screens.setMainMenuIsActive(true);
}

// The black image takes every touch while any of it shows, and none once clear.
void HUDManager::SyncBlackBackgroundTouch() {
  if (BlackBackground) BlackBackground->raycastTarget = BlackBackground->color.a > 0;
}
