#include "sdl/CommandLine.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <functional>
#include <map>

namespace {

template <class T>
bool ParseNumber(const std::string& text, T& out) {
  if (text.empty()) return false;
  if constexpr (std::is_floating_point_v<T>) {
    try {
      size_t used = 0;
      double v = std::stod(text, &used);
      if (used != text.size() || !std::isfinite(v)) return false;
      out = static_cast<T>(v);
      return true;
    } catch (...) {
      return false;
    }
  } else {
    if (text[0] == '-' || text[0] == '+') return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
  }
}

}  // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args) {
  ParsedCommandLine result;
  CommandLineOptions& o = result.options;
  std::string& error = result.error;

  using Setter = std::function<bool(const std::string&)>;
  const std::map<std::string, bool*> flags{
      {"--help", &o.help},   {"--version", &o.version},       {"--verbose", &o.verbose},
      {"--debug", &o.debug}, {"--fullscreen", &o.fullscreen}, {"--matches", &o.matches},
  };
  auto level = [](const std::string& v) {
    std::string t;
    for (char c : v) t.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return t == "easy" || t == "normal" || t == "hard";
  };
  const std::map<std::string, Setter> valued{
      {"--data-dir",
       [&](const std::string& v) {
         o.dataDir = v;
         return !v.empty();
       }},
      {"--seed",
       [&](const std::string& v) {
         uint64_t n = 0;
         if (!ParseNumber(v, n)) return false;
         o.seed = n;
         return true;
       }},
      {"--screenshot",
       [&](const std::string& v) {
         o.screenshot = v;
         return !v.empty();
       }},
      {"--frames",
       [&](const std::string& v) {
         int n = 0;
         if (!ParseNumber(v, n) || n < 1) return false;
         o.frames = n;
         return true;
       }},
      {"--after",
       [&](const std::string& v) {
         double s = 0;
         if (!ParseNumber(v, s) || s < 0) return false;
         o.after = s;
         return true;
       }},
      {"--arrange",
       [&](const std::string& v) {
         o.arrange = v;
         return true;
       }},
      {"--font",
       [&](const std::string& v) {
         o.font = v;
         return !v.empty();
       }},
      {"--simulate",
       [&](const std::string& v) {
         int n = 0;
         if (!ParseNumber(v, n) || n < 1) return false;
         o.simulate = n;
         return true;
       }},
      {"--p1",
       [&](const std::string& v) {
         o.p1 = v;
         return level(v);
       }},
      {"--p2",
       [&](const std::string& v) {
         o.p2 = v;
         return level(v);
       }},
      {"--target",
       [&](const std::string& v) {
         int n = 0;
         if (!ParseNumber(v, n) || n < 1) return false;
         o.target = n;
         return true;
       }},
      {"--record",
       [&](const std::string& v) {
         o.record = v;
         return !v.empty();
       }},
      {"--demo",
       [&](const std::string& v) {
         o.demo = v;
         return level(v);
       }},
      {"--push-message",
       [&](const std::string& v) {
         o.pushMessage = v;
         return true;
       }},
      {"--ads-fail-loads", [&](const std::string& v) { return ParseNumber(v, o.adsFailLoads); }},
      {"--ads-first-after",
       [&](const std::string& v) {
         double s = 0;
         if (!ParseNumber(v, s) || s < 0) return false;
         o.adsFirstAfter = s;
         return true;
       }},
  };

  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") {
      if (i + 1 < args.size()) error = "unexpected argument '" + args[i + 1] + "'";
      break;
    }
    if (arg == "-h") {
      o.help = true;
      continue;
    }
    if (arg.rfind("--", 0) != 0) {
      error =
          arg.size() > 1 && arg[0] == '-' ? "unrecognized option '" + arg + "'" : "unexpected argument '" + arg + "'";
      break;
    }
    std::string name = arg, value;
    bool inlineValue = false;
    if (size_t eq = arg.find('='); eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      inlineValue = true;
    }
    if (auto f = flags.find(name); f != flags.end()) {
      if (inlineValue) {
        error = "option '" + name + "' doesn't allow an argument";
        break;
      }
      *f->second = true;
      continue;
    }
    auto v = valued.find(name);
    if (v == valued.end()) {
      error = "unrecognized option '" + arg + "'";
      break;
    }
    if (!inlineValue) {
      if (i + 1 >= args.size()) {
        error = "option '" + name + "' requires an argument";
        break;
      }
      value = args[++i];
    }
    if (!v->second(value)) {
      error = "invalid argument '" + value + "' for '" + name + "'";
      break;
    }
  }
  if (error.empty() && o.frames && o.after) error = "options '--frames' and '--after' cannot be combined";
  return result;
}

std::string UsageText(const std::string& program) {
  return "Usage: " + program +
         " [OPTION]...\n"
         "Play Gin Rummy against the computer.\n"
         "\n"
         "  --data-dir DIR      keep settings, saved rounds and the log in DIR\n"
         "                      (default: $XDG_DATA_HOME/gin-rummy or ~/.local/share/gin-rummy)\n"
         "  --seed N            shuffle with a fixed seed (a non-negative integer)\n"
         "  --fullscreen        start in full screen\n"
         "  --font FILE         draw text with this font file (also GINRUMMY_FONT)\n"
         "  --screenshot FILE   write the frame to FILE as PNG and exit\n"
         "  --frames N          run N frames, then write the screenshot or quit (default 1 with --screenshot)\n"
         "  --after SECONDS     like --frames, after SECONDS of game time\n"
         "  --arrange \"CARDS\"   arrange a hand such as \"7H 8H 9H KS KD KC 2C\" and exit\n"
         "  --simulate N        play N rounds computer against computer without a window and\n"
         "                      print what was measured; with --matches, N matches\n"
         "  --p1 LEVEL, --p2 LEVEL  the seats' levels for --simulate: easy, normal or hard\n"
         "  --target POINTS     match target for --matches (default 100)\n"
         "  --record FILE       append one JSON line per finished round to FILE\n"
         "  --demo LEVEL        watch the computer play both seats at LEVEL in the window\n"
         "  --push-message FROM leave a push message from FROM for the running game and exit\n"
         "  --ads-fail-loads N  the next N advert loads fail\n"
         "  --ads-first-after SECONDS  the first advert may show after SECONDS (default 20)\n"
         "  --verbose           copy the development log to standard error\n"
         "  --debug             as --verbose, with frame statistics every few seconds\n"
         "  -h, --help          show this help and exit\n"
         "  --version           show the version and exit\n";
}

std::string VersionText() { return std::string("gin-rummy ") + GINRUMMY_VERSION + "\n"; }
