#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "services/Clients.h"

class Button;
class Text;

// The game's own full-screen advert: a tip about the game, closed by its
// button or the back key. While it is up it takes every touch and every key,
// so nothing behind it reacts.
class HouseAdvertPanel : public Behaviour {
 public:
  // Shows the next tip; `onClosed` runs once when the player closes it.
  void Open(std::function<void()> onClosed);
  void Close();
  bool IsOpen() const { return Root && Root->activeSelf(); }
  // Escape closes it; every other key and touch of the frame is swallowed.
  void Update() override;

  GameObject* Root = nullptr;  // the full-screen panel, inactive while closed
  Text* TxtTip = nullptr;
  Button* BtnClose = nullptr;
  std::vector<std::string> Tips;
  int TipIndex = 0;  // the tip shown next

 private:
  std::function<void()> onClosed_;
};

// Adverts from the house: a load completes in a later frame (or fails, while
// failures are asked for), a shown advert is no longer loaded, and every
// event reaches its handler in a later frame.
class HouseAdvertClient : public AdvertisingClient {
 public:
  // `failLoads`: how many of the next loads fail.
  HouseAdvertClient(HouseAdvertPanel* panel, int failLoads = 0);
  void Initialize(const std::string& appId) override { appId_ = appId; }
  std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string& unitId) override;

  int loadsRequested() const { return state_->loads; }
  const std::string& appId() const { return appId_; }
  const std::string& unitId() const { return unitId_; }

 private:
  struct State {
    HouseAdvertPanel* panel = nullptr;
    int failLoads = 0;
    int loads = 0;
  };
  std::shared_ptr<State> state_;
  std::string appId_, unitId_;
};
