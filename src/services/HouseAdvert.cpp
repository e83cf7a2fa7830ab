/*
 * Plays the part of an advert network with the game's own tip panel. The client hands out
 * interstitials that share its load counters and the one panel; LoadAd marks an interstitial
 * ready, Show opens the panel, and closing the panel leads back to OnAdClosed. Handlers are
 * reached through RunInLaterFrame, guarded by a flag that the interstitial clears when it is
 * destroyed.
 */
#include "services/HouseAdvert.h"

#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/UI.h"

// ---------- panel ----------

void HouseAdvertPanel::Open(std::function<void()> onClosed) {
  if (!Root) return;
  onClosed_ = std::move(onClosed);
  // Tips go round in order: with three of them TipIndex runs 0, 1, 2, 0.
  if (TxtTip && !Tips.empty()) {
    TxtTip->text = Tips[static_cast<size_t>(TipIndex) % Tips.size()];
    TipIndex = (TipIndex + 1) % static_cast<int>(Tips.size());
  }
  Root->SetActive(true);
  if (Scene* s = gameObject->scene()) s->dirty = true;
}

void HouseAdvertPanel::Close() {
  if (!IsOpen()) return;
  Root->SetActive(false);
  if (Scene* s = gameObject->scene()) s->dirty = true;
  // The callback is moved out before it runs, so it may call Open again without its new callback
  // being wiped, and a second Close finds nothing to run.
  std::function<void()> closed = std::move(onClosed_);
  onClosed_ = nullptr;
  if (closed) closed();
}

void HouseAdvertPanel::Update() {
  if (!IsOpen()) return;
  Scene* scene = gameObject->scene();
  if (!scene) return;
  // Read before the keys are cleared below, or Escape would be lost too.
  const bool back = scene->input.keysDown.count(KeyCode::Escape) > 0;
  // This runs before the table and the screens: what it clears here they never see.
  scene->input.keysDown.clear();
  scene->input.pointerDown = false;
  scene->input.pointerUp = false;
  scene->input.pointerHeld = false;
  scene->input.scrollY = 0;
  if (back) Close();
}

// ---------- client ----------

namespace {

class HouseInterstitial : public InterstitialAd {
 public:
  HouseInterstitial(std::shared_ptr<void> client, HouseAdvertPanel* panel, int* failLoads, int* loads)
      : client_(std::move(client)), panel_(panel), failLoads_(failLoads), loads_(loads) {}
  ~HouseInterstitial() override { *alive_ = false; }

  void LoadAd(const AdRequest&) override {
    ++*loads_;
    // Each failing load uses up one of the client's shared failures, so with failLoads at 2 the
    // first two loads fail and the third succeeds, whichever interstitials ask.
    Later([this] {
      if (*failLoads_ > 0) {
        --*failLoads_;
        Raise(OnAdFailedToLoad, "no advert to show");
      } else {
        loaded_ = true;
        Raise(OnAdLoaded, "");
      }
    });
  }

  bool IsLoaded() const override { return loaded_; }

  void Show() override {
    if (!loaded_ || !panel_) return;
    loaded_ = false;
    // The panel may still hold this callback after the interstitial is gone, so the flag is
    // checked before `this` is touched.
    panel_->Open([this, alive = std::weak_ptr<bool>(alive_)] {
      if (auto a = alive.lock(); a && *a) Later([this] { Raise(OnAdClosed, ""); });
    });
    Later([this] { Raise(OnAdOpening, ""); });
  }

 private:
  // Events reach their handlers in a later frame, and not at all once this slot is gone.
  void Later(std::function<void()> f) {
    RunInLaterFrame([alive = std::weak_ptr<bool>(alive_), f = std::move(f)] {
      if (auto a = alive.lock(); a && *a) f();
    });
  }
  void Raise(const Handler& handler, const std::string& message) {
    if (handler) handler(this, AdEventArgs{message});
  }

  std::shared_ptr<void> client_;  // keeps the shared counters alive
  HouseAdvertPanel* panel_;
  int* failLoads_;
  int* loads_;
  bool loaded_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace

HouseAdvertClient::HouseAdvertClient(HouseAdvertPanel* panel, int failLoads) : state_(std::make_shared<State>()) {
  state_->panel = panel;
  state_->failLoads = failLoads;
}

std::unique_ptr<InterstitialAd> HouseAdvertClient::CreateInterstitial(const std::string& unitId) {
  unitId_ = unitId;
  return std::make_unique<HouseInterstitial>(state_, state_->panel, &state_->failLoads, &state_->loads);
}
