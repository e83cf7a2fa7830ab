#pragma once
#include <string>

#include "engine/Object.h"

class Text;

// The table's small line with the fingerprint of the round's shuffled stock,
// shown from the shuffle on, before any card is dealt; empty while there is none.
class DealFingerprintLabel : public Behaviour {
 public:
  Text* Label = nullptr;

  void Update() override;
  // The line for a fingerprint.
  static std::string TextFor(const std::string& fingerprint);
};
