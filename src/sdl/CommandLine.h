#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The command line of the desktop game, in the GNU form: long options,
// "--name value" or "--name=value", "--" ends the options.
struct CommandLineOptions {
  bool help = false;
  bool version = false;
  std::string dataDir;  // empty: the user's data directory
  std::optional<uint64_t> seed;
  bool verbose = false;
  bool debug = false;
  bool fullscreen = false;
  std::string screenshot;       // PNG to write, then exit
  std::optional<int> frames;    // run this many frames, then shoot or quit
  std::optional<double> after;  // or this many seconds of game time
  std::optional<std::string> arrange;
  std::string openScreen;  // a screen to go to through its buttons first (ScreenOpener's names)
  std::string font;        // a font file instead of fontconfig's choice
  // The headless simulator: computer against computer, no window.
  std::optional<int> simulate;  // rounds, or matches with --matches
  bool matches = false;
  std::string p1 = "normal", p2 = "normal";
  std::optional<int> target;  // match target for --matches (default 100)
  std::string record;         // one JSON line per finished round
  std::string saveIn;         // the simulator's preference store; empty: in memory
  // The window with the computer playing both seats at this level.
  std::optional<std::string> demo;
  // A check of a deal: the fingerprint, the stock and the salt, as given.
  std::vector<std::string> verifyDeal;
  // A recorded round (a line of a --record file) played in the window; the
  // first line, or line `replayRound` (from 1).
  std::string replay;
  std::optional<int> replayRound;
  // Online services: a push message to leave for a running game, then exit;
  // advert loads to fail; seconds before the first advert may show.
  std::optional<std::string> pushMessage;
  // The session scheduler's job after a quit: show this reminder, then exit.
  std::optional<int> showReminder;
  int adsFailLoads = 0;
  std::optional<double> adsFirstAfter;
};

struct ParsedCommandLine {
  CommandLineOptions options;
  std::string error;  // empty when the line was understood
  bool ok() const { return error.empty(); }
};

// One option: its name, the name of its value in --help, its text there and
// how it sets CommandLineOptions. The table drives both the parsing and --help.
struct CommandLineOption {
  const char* name;      // "--seed"
  const char* argument;  // "N"; nullptr for a flag, which takes no value
  // Its text in --help, lines separated by "\n"; nullptr: described on the
  // line of the option before it.
  const char* help;
  // Sets the option from its value (empty for a flag); false when the value is not valid.
  bool (*set)(CommandLineOptions& options, const std::string& value);
  const char* rejection = "invalid argument";  // how an invalid value is reported
  char shortName = 0;                          // a flag also given as "-h"
  // The arguments that follow the option; `set` is called with each in turn.
  int values = 1;
};

std::span<const CommandLineOption> CommandLineOptionTable();
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args);
std::string UsageText(const std::string& program);
std::string VersionText();
