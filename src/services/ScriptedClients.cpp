/*
 * Holds the requests and callbacks given to the service interfaces until the owner of the object
 * decides how each is answered. A check, a fetch or an advert load only records itself. Answer,
 * Finish or FinishLoad then runs the matching callback on the spot, or returns false when nothing
 * is waiting. Fetched values stay in a staging map until ActivateFetched merges them. An
 * interstitial keeps its state in the ScriptedAdverts that created it, which therefore has to
 * outlive it.
 */
#include "services/ScriptedClients.h"

bool ScriptedAnalytics::Answer(DependencyStatus status) {
  if (!pending_) return false;
  auto done = std::move(pending_);
  // Emptied before the call, so a callback that starts another check stores a new one that is not
  // wiped afterwards.
  pending_ = nullptr;
  done(std::move(status));
  return true;
}

void ScriptedAnalytics::CheckAndFixDependencies(std::function<void(DependencyStatus)> done) {
  ++checks;
  pending_ = std::move(done);
}

void ScriptedRemoteConfig::FetchAsync(double cacheExpirationSeconds, std::function<void(FetchStatus)> done) {
  ++fetches;
  lastCacheExpiration = cacheExpirationSeconds;
  pending_ = std::move(done);
}

bool ScriptedRemoteConfig::Finish(FetchStatus status, std::map<std::string, double> values) {
  if (!pending_) return false;
  if (status == FetchStatus::Completed) fetched_ = std::move(values);
  auto done = std::move(pending_);
  pending_ = nullptr;
  done(status);
  return true;
}

bool ScriptedRemoteConfig::ActivateFetched() {
  if (!fetched_) return false;
  // Merged, not replaced: a key absent from this fetch keeps its earlier active value.
  for (auto& [k, v] : *fetched_) active[k] = v;
  fetched_.reset();
  return true;
}

double ScriptedRemoteConfig::GetDouble(const std::string& key) const {
  if (auto it = active.find(key); it != active.end()) return it->second;
  if (auto it = defaults.find(key); it != defaults.end()) return it->second;
  return 0;
}

void ScriptedPush::OnTokenReceived(std::function<void(const std::string&)> handler) {
  ++calls;
  onToken_ = std::move(handler);
}

void ScriptedPush::OnMessageReceived(std::function<void(const PushMessage&)> handler) {
  ++calls;
  onMessage_ = std::move(handler);
}

bool ScriptedPush::SendToken(const std::string& token) {
  if (!onToken_) return false;
  onToken_(token);
  return true;
}

bool ScriptedPush::SendMessage(const std::string& from) {
  if (!onMessage_) return false;
  onMessage_(PushMessage{from});
  return true;
}

class ScriptedInterstitial : public InterstitialAd {
 public:
  explicit ScriptedInterstitial(ScriptedAdverts* owner) : owner_(owner) { owner_->slot = this; }
  ~ScriptedInterstitial() override {
    // An older advert destroyed after a newer one was created must not clear the newer one's slot.
    if (owner_->slot == this) owner_->slot = nullptr;
  }
  void LoadAd(const AdRequest& request) override {
    owner_->loads.push_back(request);
    ++owner_->pendingLoads;
  }
  bool IsLoaded() const override { return owner_->loaded; }
  void Show() override {
    if (!owner_->loaded) return;
    owner_->loaded = false;
    owner_->onScreen = true;
    ++owner_->shows;
  }

 private:
  ScriptedAdverts* owner_;
};

std::unique_ptr<InterstitialAd> ScriptedAdverts::CreateInterstitial(const std::string& id) {
  unitId = id;
  return std::make_unique<ScriptedInterstitial>(this);
}

bool ScriptedAdverts::FinishLoad(bool ok, const std::string& error) {
  if (!slot || pendingLoads == 0) return false;
  --pendingLoads;
  // A failed load also clears an advert loaded earlier.
  loaded = ok;
  const InterstitialAd::Handler& h = ok ? slot->OnAdLoaded : slot->OnAdFailedToLoad;
  if (h) h(slot, AdEventArgs{ok ? "" : error});
  return true;
}

bool ScriptedAdverts::Close() {
  if (!slot) return false;
  onScreen = false;
  if (slot->OnAdClosed) slot->OnAdClosed(slot, AdEventArgs{});
  return true;
}

int64_t FixedClock::Local(int year, int month, int day, int hour, int minute, int utcOffsetMinutes) {
  // 12:00 at an offset of 120 minutes is 10:00 UTC, so 7,200,000 ms are taken off.
  return MillisecondsFromCivil(year, month, day, hour, minute) - utcOffsetMinutes * int64_t{60000};
}
