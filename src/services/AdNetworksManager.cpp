#include "services/AdNetworksManager.h"

#include "engine/Dispatcher.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "services/OnlineServicesManager.h"

namespace {
void LogAds(const std::string& action, const std::string& value) {
  if (OnlineServicesManager* services = OnlineServicesManager::instance)
    services->logEventString(T::ADS_MANAGER, action, value);
}
}  // namespace

AdNetworksManager::AdNetworksManager(std::shared_ptr<AdvertisingClient> client, std::string appId_,
                                     std::string adUnitIDInterstitial_, std::string testDevice)
    : appId(std::move(appId_)),
      adUnitIDInterstitial(std::move(adUnitIDInterstitial_)),
      TestDevice(std::move(testDevice)),
      client_(std::move(client)) {}

AdNetworksManager::~AdNetworksManager() {
  *alive_ = false;
  // The advert belongs to its client: let it go while the client still exists
  // (members die in reverse order, and the client is declared after it).
  interstitial.reset();
  if (instance == this) instance = nullptr;
}

AdNetworksManager* AdNetworksManager::Instance() {
  if (instance) return instance;
  Scene* scene = Scene::Current();
  if (!scene) return nullptr;
  return scene->CreateObject("AdNetworksManager")->AddComponent<AdNetworksManager>();
}

void AdNetworksManager::Awake() {
  if (instance && instance != this) {
    duplicate_ = true;
    if (Scene* s = gameObject->scene()) s->Destroy(gameObject);
    return;
  }
  instance = this;
  NoteMainThread();
  if (client_) client_->Initialize(appId);
  InitInterstitial();
  mainThreadDispatcher = &MainThreadDispatcher::Instance();
}

void AdNetworksManager::Start() {
  if (!duplicate_) LoadInterstitial();
}

// Read only when a transition may show an advert, so a still window need not
// wake for it: the frame that ends a still wait counts all of it.
void AdNetworksManager::Update() { countDownTimeOut -= Time::deltaTime(); }

void AdNetworksManager::InitInterstitial() {
  unitId_ = const1 + "-" + const2 + "-" + const3 + "-" + adUnitIDInterstitial;
  if (!client_) return;
  interstitial = client_->CreateInterstitial(unitId_);
  if (!interstitial) return;
  interstitial->OnAdLoaded = OnMain(&AdNetworksManager::HandleOnAdInterstitialLoaded);
  interstitial->OnAdFailedToLoad = OnMain(&AdNetworksManager::HandleOnAdInterstitialFailedToLoad);
  interstitial->OnAdOpening = OnMain(&AdNetworksManager::HandleOnAdInterstitialOpening);
  interstitial->OnAdClosed = OnMain(&AdNetworksManager::HandleOnAdInterstitialClosed);
  interstitial->OnAdLeavingApplication = OnMain(&AdNetworksManager::HandleOnAdInterstitialLeavingApplication);
}

InterstitialAd::Handler AdNetworksManager::OnMain(void (AdNetworksManager::*handler)(InterstitialAd*,
                                                                                     const AdEventArgs&)) {
  std::weak_ptr<bool> alive = alive_;
  return [this, alive, handler](InterstitialAd* sender, const AdEventArgs& e) {
    // An event from the client's own thread must not touch the game's state there.
    RunOnMainThread([this, alive, handler, sender, e] {
      if (auto a = alive.lock(); a && *a) (this->*handler)(sender, e);
    });
  };
}

void AdNetworksManager::LoadInterstitial() {
  if (!interstitial) return;
  AdRequest request;
  if (!TestDevice.empty()) request.testDevices.push_back(TestDevice);
  interstitial->LoadAd(request);
}

void AdNetworksManager::showInterstitialA(std::function<void()> onAdClosed_) {
  if (countDownTimeOut < 0) {
    LogAds("click", "show");
    if (interstitial && interstitial->IsLoaded()) {
      onAdClosed = std::move(onAdClosed_);
      interstitial->Show();
      OnlineServicesManager* services = OnlineServicesManager::instance;
      countDownTimeOut = services ? services->TimeAdsIntertital() : OnlineServicesManager::kDefaultAdsInterval;
      LogAds("Intertital", "close");
      return;
    }
  }
  if (onAdClosed_) onAdClosed_();
}

void AdNetworksManager::HandleOnAdInterstitialLoaded(InterstitialAd*, const AdEventArgs&) {}

void AdNetworksManager::HandleOnAdInterstitialFailedToLoad(InterstitialAd*, const AdEventArgs&) {
  // Three reloads for the whole life of the process.
  if (attemps <= 2) {
    LoadInterstitial();
    ++attemps;
  }
}

void AdNetworksManager::HandleOnAdInterstitialOpening(InterstitialAd*, const AdEventArgs&) {}

void AdNetworksManager::HandleOnAdInterstitialClosed(InterstitialAd*, const AdEventArgs&) {
  // Taken out as it is queued: a second close finds nothing to run again.
  std::function<void()> continuation = std::move(onAdClosed);
  onAdClosed = nullptr;
  if (continuation) {
    if (mainThreadDispatcher)
      mainThreadDispatcher->Enqueue(std::move(continuation));
    else
      continuation();
  }
  LoadInterstitial();
}

void AdNetworksManager::HandleOnAdInterstitialLeavingApplication(InterstitialAd*, const AdEventArgs&) {}
