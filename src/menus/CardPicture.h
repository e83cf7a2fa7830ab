#pragma once
#include "cards/Enums.h"
#include "engine/Object.h"
#include "engine/UI.h"

class Scene;

// A pictured card outside the table (the main menu's meld, the advert's run):
// its image follows the face skin in force, as the table's cards do. The
// settings screen refreshes every one when a face is chosen.
class CardPicture : public Behaviour {
 public:
  Image* Picture = nullptr;
  CardSuit Suit = CardSuit::Heart;
  CardRank Rank = CardRank::A;

  void Start() override { Refresh(); }
  // Shows the card in the skin in force.
  void Refresh();
  // Refreshes every pictured card of the scene.
  static void RefreshAll(Scene& scene);
};
