#pragma once
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/Routine.h"

// Takes the scene to one of its screens the way a player gets there, through
// the buttons' own handlers and the back key, starting from the main menu:
// for screenshots of each screen, and for scenes that go straight to a match.
class ScreenOpener : public Behaviour {
 public:
  std::string Target;

  // "menu", "quit", "continue", "rating", "match-settings", "settings",
  // "help", "statistics", "table", "settings-game", "board" (after three
  // rounds played by the computer), "card-detail" (of the first round),
  // "score-animation" (held in the middle of the first round's end).
  static const std::vector<std::string>& Names();
  static bool IsKnown(const std::string& name);

  void Start() override;
  bool Done() const { return done_; }

 private:
  Routine Open();
  bool done_ = false;
};
