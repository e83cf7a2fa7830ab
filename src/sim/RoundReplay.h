#pragma once
#include <functional>
#include <optional>
#include <string>

#include "engine/Object.h"
#include "round/RoundLine.h"

class Player;
class Text;

// Plays a recorded round at the table: deals its stock and makes its moves
// one by one, each as long after its seat is ready as the computer's step.
// Space pauses and resumes, Right makes the next move at once. The seats are
// marked as the computer's, so the user's touches do nothing, and neither
// seat decides anything of its own. When the round's result is stored it is
// compared with the recorded one (all but its RoundID); a new round started
// from the score board plays the record again.
class RoundReplay : public Behaviour {
 public:
  enum class Outcome { Playing, Matched, Differed };

  RoundLine Line;
  Text* Status = nullptr;  // the replay's line on the table, or none
  // Where the result line goes (the game prints it).
  std::function<void(const std::string&)> Report;
  // Quit the game once the result is told (a scripted run).
  bool QuitWhenDone = false;
  // How long the next move may wait for its seat before the replay gives up.
  float StuckSeconds = 60;

  void Start() override;
  void Update() override;
  // When the next move is to be made, or given up on; none while paused or done.
  std::optional<double> NextUpdateTime() const override { return due_; }
  Outcome Result() const { return outcome_; }

 private:
  void Deal();
  // Whether the move's seat is at the step the move needs.
  bool Ready(const RoundMove& move) const;
  // Makes the move; false, with `why`, when the table does not fit it.
  bool Make(const RoundMove& move, std::string& why);
  void Finish(Outcome outcome, const std::string& text);
  void ShowStatus();
  Player* Seat(const RoundMove& move) const;

  uint64_t serial_ = 0;
  size_t next_ = 0;
  float ready_ = 0;  // game seconds the next move's seat has been ready
  float waiting_ = 0;
  bool paused_ = false;
  bool step_ = false;
  bool reported_ = false;
  std::optional<double> due_;  // game time the next Update has something to do by
  Outcome outcome_ = Outcome::Playing;
};
