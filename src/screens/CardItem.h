#pragma once
#include "engine/Object.h"
#include "engine/UI.h"

// One card picture of the card detail popup: the face and its shadow, which
// shows the same sprite tinted. The popup fills and places it.
class CardItem : public Behaviour {
 public:
  Image* CardImg = nullptr;
  Image* ShadowImg = nullptr;
  RectTransform* rectTransform = nullptr;
};
