#pragma once
#include <functional>

#include "engine/Object.h"

// The interstitial advert gate. Transitions that may show an advert put
// everything that follows them into the continuation, which runs exactly once.
// Until adverts exist, nothing is ever due and the continuation runs at once.
class AdNetworksManager : public Behaviour {
 public:
  static AdNetworksManager* Instance();
  void showInterstitialA(std::function<void()> continuation);
};
