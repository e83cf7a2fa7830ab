#pragma once
#include <cstdint>
#include <optional>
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
  std::string font;  // a font file instead of fontconfig's choice
  // The headless simulator: computer against computer, no window.
  std::optional<int> simulate;  // rounds, or matches with --matches
  bool matches = false;
  std::string p1 = "normal", p2 = "normal";
  std::optional<int> target;  // match target for --matches (default 100)
  std::string record;         // one JSON line per finished round
  // The window with the computer playing both seats at this level.
  std::optional<std::string> demo;
  // Online services: a push message to leave for a running game, then exit;
  // advert loads to fail; seconds before the first advert may show.
  std::optional<std::string> pushMessage;
  int adsFailLoads = 0;
  std::optional<double> adsFirstAfter;
};

struct ParsedCommandLine {
  CommandLineOptions options;
  std::string error;  // empty when the line was understood
  bool ok() const { return error.empty(); }
};

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args);
std::string UsageText(const std::string& program);
std::string VersionText();
