/*
 * Turns the program's arguments into a CommandLineOptions and prints the help, both from the
 * kOptions table. ParseCommandLine hands the list to ApplyArguments, which looks each name up in
 * the table and calls that entry's setter with the value; combinations of options are checked
 * afterwards. Setters just return false for a bad value, and ApplyArguments builds the message
 * from the entry. An error can leave the options half filled, so ok() has to be checked before
 * they are used.
 */
#include "sdl/CommandLine.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "menus/ScreenOpener.h"

namespace {

template <class T>
bool ParseNumber(const std::string& text, T& out) {
  // strtod below would read nothing from an empty text and stop at its end, which looks like a
  // full match giving 0.
  if (text.empty()) return false;
  if constexpr (std::is_floating_point_v<T>) {
    // Plain decimal only, as for the integers: no white space, no '+', no
    // hexadecimal ("0x10"). A '-' reads, for the option to refuse.
    double v = 0;
#if defined(__cpp_lib_to_chars)
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
    // The end test turns away trailing text ("0x10" stops at the x), and isfinite the "inf" and
    // "nan" that from_chars reads.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return false;
#else
    // A library without floating-point from_chars: strtod, refusing what it
    // reads beyond plain decimal (leading space, '+', hexadecimal) and overflow.
    if (std::isspace(static_cast<unsigned char>(text[0])) || text[0] == '+' ||
        text.find_first_of("xX") != std::string::npos)
      return false;
    char* end = nullptr;
    // strtod sets errno on a range error but doesn't clear it on success, so an old ERANGE would
    // otherwise refuse a good number.
    errno = 0;
    v = std::strtod(text.c_str(), &end);
    if (errno == ERANGE || end != text.c_str() + text.size() || !std::isfinite(v)) return false;
#endif
    out = static_cast<T>(v);
    return true;
  } else {
    if (text[0] == '-' || text[0] == '+') return false;
    // Writes straight into out: "12x" returns false but leaves 12 there, so callers must not rely
    // on out after a failure. A number too big for T fails through ec.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
  }
}

bool IsLevel(const std::string& text) {
  std::string t;
  for (char c : text) t.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  return t == "easy" || t == "normal" || t == "hard" || t == "expert";
}

// How the options' values are read, by the member they set.
template <auto member>
bool Flag(CommandLineOptions& o, const std::string&) {
  // The member is a template argument, not a captured value, so Flag<&O::matches> is a plain
  // function that fits the table's set pointer.
  o.*member = true;
  return true;
}
template <auto member>
bool AnyText(CommandLineOptions& o, const std::string& v) {
  o.*member = v;
  return true;
}
// An empty text already means "not given" for the string members set this way, so an empty value
// is refused.
template <auto member>
bool NonEmptyText(CommandLineOptions& o, const std::string& v) {
  o.*member = v;
  return !v.empty();
}
template <auto member>
bool LevelName(CommandLineOptions& o, const std::string& v) {
  // Keeps the spelling as typed: "Hard" passes the check and is stored with its capital.
  o.*member = v;
  return IsLevel(v);
}
template <auto member>
bool PositiveCount(CommandLineOptions& o, const std::string& v) {
  int n = 0;
  if (!ParseNumber(v, n) || n < 1) return false;
  o.*member = n;
  return true;
}
template <auto member>
bool Seconds(CommandLineOptions& o, const std::string& v) {
  double s = 0;
  // ParseNumber lets a minus through for floating point, so "-2" is refused here; 0 is accepted.
  if (!ParseNumber(v, s) || s < 0) return false;
  o.*member = s;
  return true;
}
bool Seed(CommandLineOptions& o, const std::string& v) {
  uint64_t n = 0;
  if (!ParseNumber(v, n)) return false;
  o.seed = n;
  return true;
}
bool ReminderId(CommandLineOptions& o, const std::string& v) {
  int id = 0;
  // Calls from_chars directly because ParseNumber refuses a sign on integers: an ID such as -3 is
  // accepted here.
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), id);
  if (v.empty() || ec != std::errc() || end != v.data() + v.size()) return false;
  o.showReminder = id;
  return true;
}
bool DealArgument(CommandLineOptions& o, const std::string& v) {
  // Runs once per argument, so three times for one complete option; ParseCommandLine counts the
  // entries to spot a repeat.
  o.verifyDeal.push_back(v);
  return true;
}
bool AdvertFailures(CommandLineOptions& o, const std::string& v) { return ParseNumber(v, o.adsFailLoads); }
bool Screen(CommandLineOptions& o, const std::string& v) {
  if (!ScreenOpener::IsKnown(v)) return false;
  o.openScreen = v;
  return true;
}

using O = CommandLineOptions;

// In the order of --help.
const CommandLineOption kOptions[] = {
    {"--data-dir", "DIR",
     "keep settings, saved rounds and the log in DIR\n"
     "(default: $XDG_DATA_HOME/gin-rummy or ~/.local/share/gin-rummy)",
     NonEmptyText<&O::dataDir>},
    {"--seed", "N", "shuffle with a fixed seed (a non-negative integer)", Seed},
    {"--fullscreen", nullptr, "start in full screen", Flag<&O::fullscreen>},
    {"--font", "FILE", "draw text with this font file (also GINRUMMY_FONT)", NonEmptyText<&O::font>},
    {"--screenshot", "FILE", "write the frame to FILE as PNG and exit", NonEmptyText<&O::screenshot>},
    {"--frames", "N", "run N frames, then write the screenshot or quit (default 1 with --screenshot)",
     PositiveCount<&O::frames>},
    {"--after", "SECONDS", "like --frames, after SECONDS of game time", Seconds<&O::after>},
    {"--open-screen", "NAME",
     "go to the screen NAME through its buttons first: menu, quit, continue, rating,\n"
     "match-settings, settings, help, statistics, table, settings-game, board,\n"
     "card-detail, score-animation, reset-statistics or restart-round",
     Screen, "no screen named"},
    {"--arrange", "\"CARDS\"", "arrange a hand such as \"7H 8H 9H KS KD KC 2C\" and exit", AnyText<&O::arrange>},
    {"--simulate", "N",
     "play N rounds computer against computer without a window and\n"
     "print what was measured; with --matches, N matches",
     PositiveCount<&O::simulate>},
    {"--matches", nullptr, "with --simulate, play matches instead of rounds", Flag<&O::matches>},
    {"--p1", "LEVEL", "the seats' levels for --simulate: easy, normal, hard or expert", LevelName<&O::p1>},
    {"--p2", "LEVEL", nullptr, LevelName<&O::p2>},
    {"--target", "POINTS", "match target for --matches (default 100)", PositiveCount<&O::target>},
    {"--record", "FILE", "append one JSON line per finished round to FILE", NonEmptyText<&O::record>},
    {"--save-in", "DIR",
     "with --simulate, save the play in DIR as a game does, continuing\n"
     "the round saved there first",
     NonEmptyText<&O::saveIn>},
    {"--demo", "LEVEL", "watch the computer play both seats at LEVEL in the window", LevelName<&O::demo>},
    {"--replay", "FILE",
     "play a recorded round (a line of a --record file, or one exported from the\n"
     "card detail) in the window: Space pauses, Right plays the next move",
     NonEmptyText<&O::replay>},
    {"--round", "N", "with --replay, the round on line N of FILE (default 1)", PositiveCount<&O::replayRound>},
    {"--verify-deal", "FINGERPRINT \"STOCK\" SALT",
     "check that the card IDs of STOCK in dealt order and the hex SALT give\n"
     "the FINGERPRINT shown before the deal; exit 0 on a match, 1 if not",
     DealArgument, "invalid argument", 0, 3},
    {"--push-message", "FROM", "leave a push message from FROM for the running game and exit",
     AnyText<&O::pushMessage>},
    {"--show-reminder", "ID",
     "show reminder ID of the data directory on the desktop and exit\n"
     "(the session's timer runs this after the game has closed)",
     ReminderId},
    {"--ads-fail-loads", "N", "the next N advert loads fail", AdvertFailures},
    {"--ads-first-after", "SECONDS", "the first advert may show after SECONDS (default 20)",
     Seconds<&O::adsFirstAfter>},
    {"--verbose", nullptr, "copy the development log to standard error", Flag<&O::verbose>},
    {"--debug", nullptr, "as --verbose, with frame statistics every few seconds", Flag<&O::debug>},
    {"--help", nullptr, "show this help and exit", Flag<&O::help>, "invalid argument", 'h'},
    {"--version", nullptr, "show the version and exit", Flag<&O::version>},
};

const CommandLineOption* FindOption(const std::string& name) {
  for (const CommandLineOption& option : kOptions)
    if (name == option.name) return &option;
  return nullptr;
}

const CommandLineOption* FindShortFlag(const std::string& arg) {
  // Exactly two characters, so short flags can't be bundled: "-hv" goes on to be reported as
  // unrecognized.
  if (arg.size() != 2 || arg[0] != '-') return nullptr;
  for (const CommandLineOption& option : kOptions)
    if (option.shortName && arg[1] == option.shortName) return &option;
  return nullptr;
}

// Applies the arguments in order; the first one not understood ends the
// parsing with its message.
std::string ApplyArguments(const std::vector<std::string>& args, CommandLineOptions& o) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Has to come before the lookups, which would report "--" as an unknown option. The program
    // takes no positional arguments, so anything after it is an error.
    if (arg == "--") return i + 1 < args.size() ? "unexpected argument '" + args[i + 1] + "'" : "";
    if (const CommandLineOption* flag = FindShortFlag(arg)) {
      // The result is dropped and no value is read, so a shortName belongs on flags alone.
      flag->set(o, "");
      continue;
    }
    if (arg.rfind("--", 0) != 0)
      return arg.size() > 1 && arg[0] == '-' ? "unrecognized option '" + arg + "'"
                                             : "unexpected argument '" + arg + "'";
    // Splits at the first '=', so "--font=a=b" gives "a=b"; without one, eq is npos and substr
    // takes the whole argument.
    const size_t eq = arg.find('=');
    const std::string name = arg.substr(0, eq);
    const CommandLineOption* option = FindOption(name);
    if (!option) return "unrecognized option '" + arg + "'";
    std::string value;
    if (!option->argument) {
      if (eq != std::string::npos) return "option '" + name + "' doesn't allow an argument";
    } else if (eq != std::string::npos) {
      value = arg.substr(eq + 1);
    } else if (i + 1 < args.size()) {
      // The next argument is taken whatever it looks like: "--font --debug" names a file
      // "--debug". The ++i keeps it from being read again as an option.
      value = args[++i];
    } else {
      return "option '" + name + "' requires an argument";
    }
    if (!option->set(o, value)) return std::string(option->rejection) + " '" + value + "' for '" + name + "'";
    // The first value is already set, so counting starts at 1: with values 3 this takes two more.
    // "--verify-deal=A B C" works too, its first value coming from after the '='.
    for (int more = 1; option->argument && more < option->values; ++more) {
      if (i + 1 >= args.size())
        return "option '" + name + "' requires " + std::to_string(option->values) + " arguments";
      value = args[++i];
      if (!option->set(o, value)) return std::string(option->rejection) + " '" + value + "' for '" + name + "'";
    }
  }
  return "";
}

// "-h, --help" or "--seed N".
std::string Synopsis(const CommandLineOption& option) {
  std::string text = option.shortName ? std::string("-") + option.shortName + ", " : "";
  text += option.name;
  if (option.argument) text += std::string(" ") + option.argument;
  return text;
}

}  // namespace

std::span<const CommandLineOption> CommandLineOptionTable() { return kOptions; }

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args) {
  ParsedCommandLine result;
  result.error = ApplyArguments(args, result.options);
  const CommandLineOptions& o = result.options;
  // These are optionals, so the test asks whether they were given: "--after 0" still conflicts
  // with --frames. Each check runs just while there is no error, which keeps the first message.
  if (result.ok() && o.frames && o.after) result.error = "options '--frames' and '--after' cannot be combined";
  if (result.ok() && o.replayRound && o.replay.empty()) result.error = "option '--round' needs '--replay'";
  // One use adds three entries or has already failed, so more than three means a second use.
  if (result.ok() && o.verifyDeal.size() > 3) result.error = "option '--verify-deal' given twice";
  return result;
}

std::string UsageText(const std::string& program) {
  // The options in a column of 20, their texts after it (two spaces after a
  // longer one), the texts' further lines under the first.
  constexpr size_t kColumn = 20;
  const std::string indent(2 + kColumn, ' ');
  std::string text = "Usage: " + program + " [OPTION]...\nPlay Gin Rummy against the computer.\n\n";
  const std::span<const CommandLineOption> options = kOptions;
  for (size_t i = 0; i < options.size(); ++i) {
    const std::string help = options[i].help ? options[i].help : "";
    // Entries without help join the line of the one before, and the ++i keeps them from being
    // printed again: "--p1 LEVEL, --p2 LEVEL" makes 22 characters.
    std::string left = Synopsis(options[i]);
    while (i + 1 < options.size() && !options[i + 1].help) left += ", " + Synopsis(options[++i]);
    // "--seed N" has 8 characters and gets 12 spaces; a text of 20 or more gets two, so it doesn't
    // run into its help.
    text += "  " + left + (left.size() < kColumn ? std::string(kColumn - left.size(), ' ') : "  ");
    for (size_t start = 0;;) {
      const size_t end = help.find('\n', start);
      // On the last line end is npos; end - start is then a huge count, which substr cuts off at
      // the end of the text.
      text += help.substr(start, end - start) + "\n";
      if (end == std::string::npos) break;
      text += indent;
      start = end + 1;
    }
  }
  return text;
}

std::string VersionText() { return std::string("gin-rummy ") + GINRUMMY_VERSION + "\n"; }
