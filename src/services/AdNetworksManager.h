#pragma once
#include <functional>
#include <memory>
#include <string>

#include "common/Durations.h"
#include "engine/Object.h"
#include "services/Clients.h"

class MainThreadDispatcher;

// Interstitial adverts behind one gate. A transition that may show an advert
// hands the rest of its work to showInterstitialA; it runs exactly once, at
// once when no advert is due or loaded, otherwise on the main thread after the
// advert has closed. At most one advert is loaded ahead.
class AdNetworksManager : public Behaviour {
 public:
  // The advertising client and the settings are given at creation, where the
  // client is initialised and the advert slot made.
  explicit AdNetworksManager(std::shared_ptr<AdvertisingClient> client = nullptr, std::string appId = "",
                             std::string adUnitIDInterstitial = "", std::string testDevice = "");
  ~AdNetworksManager() override;

  // The live manager of the current scene; one is made when the scene has none.
  static AdNetworksManager* Instance();

  void Awake() override;
  void Start() override;
  void Update() override;

  void showInterstitialA(std::function<void()> onAdClosed);
  void InitInterstitial();
  void LoadInterstitial();
  void HandleOnAdInterstitialLoaded(InterstitialAd* sender, const AdEventArgs& e);
  void HandleOnAdInterstitialFailedToLoad(InterstitialAd* sender, const AdEventArgs& e);
  void HandleOnAdInterstitialOpening(InterstitialAd* sender, const AdEventArgs& e);
  void HandleOnAdInterstitialClosed(InterstitialAd* sender, const AdEventArgs& e);
  void HandleOnAdInterstitialLeavingApplication(InterstitialAd* sender, const AdEventArgs& e);

  // The joined unit identifier ("ca-app-pub-" and the tail), once InitInterstitial ran.
  const std::string& InterstitialUnitId() const { return unitId_; }

  static inline AdNetworksManager* instance = nullptr;
  // Seconds until an advert may be shown; below 0 one is due. No lower bound.
  float countDownTimeOut = kFirstAdvertSeconds;
  int attemps = 0;
  MainThreadDispatcher* mainThreadDispatcher = nullptr;
  std::function<void()> onAdClosed;
  std::string appId;
  std::string adUnitIDInterstitial;  // publisher number, "/", unit number
  const std::string const1 = "ca", const2 = "app", const3 = "pub";
  std::unique_ptr<InterstitialAd> interstitial;
  // The device named as a test device in every request.
  std::string TestDevice;

 private:
  // Client events run on the main thread, and never after this manager is gone.
  InterstitialAd::Handler OnMain(void (AdNetworksManager::*handler)(InterstitialAd*, const AdEventArgs&));

  std::shared_ptr<AdvertisingClient> client_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::string unitId_;
  bool duplicate_ = false;
};
