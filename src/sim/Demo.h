#pragma once
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "cards/Enums.h"
#include "engine/Object.h"

class Text;
class HouseAdvertPanel;

// Keeps a computer-against-computer table going in the window: presses the
// score board's Continue (a new match when one is over) and stops a round
// whose position repeats, which two seats that throw back the card they took
// can play for ever. A house advert is closed after a few seconds, as a
// watching player would, or the demo would stop at the first one.
class DemoDriver : public Behaviour {
 public:
  Text* Message = nullptr;                  // shown briefly when an endless round is stopped
  AiDifficult Level = AiDifficult::Normal;  // both seats, applied at every new round
  float ContinueDelay = 2.0f;
  float AdvertCloseDelay = 3.0f;  // real seconds an advert stays up

  void Update() override;
  // When the advert is to close, the message to go or Continue to be pressed.
  std::optional<double> NextUpdateTime() const override;

 private:
  int lastTurn_ = -1;
  uint64_t round_ = 0;
  std::unordered_set<std::string> positions_;
  float boardWait_ = 0;
  float messageTime_ = 0;
  float advertTime_ = 0;
  bool advertCounting_ = false;  // an advert was up at the last Update
  bool boardCounting_ = false;   // the board's button waited to be pressed at the last Update
  std::vector<HouseAdvertPanel*> adverts_;
  bool advertsFound_ = false;
};
