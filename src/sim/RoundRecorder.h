#pragma once
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Object.h"

// Appends one JSON line per finished round of an ordinary game to a file, in
// the simulator's form: the shuffled stock, the first turn, both levels, every
// move (the user's gin buttons as [1, "G"] and [1, "B"]) and the stored round.
// Useful for bug reports: the line replays the round.
class RoundRecorder : public Behaviour {
 public:
  // The file opened for appending, before anything is played: false, with
  // `error` saying why, when it cannot be appended to.
  static bool OpenFile(const std::string& path, std::ofstream& out, std::string& error);
  // Rounds go to `out`, a file OpenFile opened.
  void WriteTo(std::ofstream out) { out_ = std::move(out); }
  void Start() override;
  void Update() override;

 private:
  std::ofstream out_;
  uint64_t round_ = 0;
  size_t recorded_ = 0;
  bool live_ = false;  // a round dealt here (a resumed round has no stock to record)
  nlohmann::ordered_json moves_ = nlohmann::ordered_json::array();
  std::vector<int> stock_;
  int firstTurn_ = 0;
};
