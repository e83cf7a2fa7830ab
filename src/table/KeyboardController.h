#pragma once
#include "engine/Object.h"

class CardController;
class GameplayHUD;
class SpriteRenderer;
class Scene;

// Plays the table and answers dialogs from the keyboard, through the same
// actions a press of the pointer takes:
// - Escape closes the topmost dialog (its cancel button), or leaves the table
//   by its BACK button; screens that answer the back key themselves go first.
// - Enter presses the topmost dialog's default button; on the table Enter or
//   Space discards the focused card (the first press, with no focus shown, only shows it).
// - Left/Right (or Tab) move the focus over the user's hand, S or Down takes the
//   stock, U or Up the upcard, P passes, K knocks, G declares gin.
// It runs after every screen in the frame (it is made last), so a key one of
// them took is not used twice.
class KeyboardController : public Behaviour {
 public:
  GameplayHUD* Hud = nullptr;
  SpriteRenderer* FocusRing = nullptr;  // around the focused card while the keyboard plays

  void Update() override;

  const CardController* FocusedCard() const { return focused_; }
  bool FocusShown() const { return focusShown_; }
  // The table answers its keys: a round in play, the user's seat to play, no
  // screen or dialog over the table.
  bool TableTakesKeys() const;

 private:
  void HandleDialogKeys(Scene& scene, bool& tookEnter);
  void HandleTableKeys(Scene& scene, bool enterTaken);
  void MoveFocus(int step);
  void KeepFocusInHand();
  void PlaceRing();

  CardController* focused_ = nullptr;
  bool focusShown_ = false;
};
