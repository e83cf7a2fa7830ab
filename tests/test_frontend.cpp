#include <SDL.h>
#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/Dispatcher.h"
#include "engine/Platform.h"
#include "engine/Render.h"
#include "engine/RenderList.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/UI.h"
#include "menus/ScreenOpener.h"
#include "sdl/CommandLine.h"
#include "sdl/FrameMath.h"
#include "sdl/Screenshot.h"
#include "sdl/SdlFrontEnd.h"
#include "sdl/SpriteCache.h"
#include "sdl/TextLayout.h"
#include "sdl/TextRenderer.h"
#include "sdl/art/Fonts.h"

namespace fs = std::filesystem;
using namespace frontend;

// fontconfig 2.14 leaks a little while it parses its configuration, once per
// process; without this every test that looks up a font fails a leak-checked build.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

struct TempDir {
  fs::path path;
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "frontend-test-XXXXXX").string();
    path = mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// ---------- command line ----------

ParsedCommandLine Parse(std::vector<std::string> args) { return ParseCommandLine(args); }

TEST(CommandLine, AcceptsEveryOptionInBothGnuForms) {
  auto p = Parse({"--data-dir", "/tmp/d", "--seed=42", "--verbose", "--debug", "--fullscreen", "--screenshot",
                  "out.png", "--frames=12", "--font", "f.ttf"});
  ASSERT_TRUE(p.ok()) << p.error;
  const CommandLineOptions& o = p.options;
  EXPECT_EQ(o.dataDir, "/tmp/d");
  EXPECT_EQ(o.seed, 42u);
  EXPECT_TRUE(o.verbose && o.debug && o.fullscreen);
  EXPECT_EQ(o.screenshot, "out.png");
  EXPECT_EQ(o.frames, 12);
  EXPECT_FALSE(o.after.has_value());
  EXPECT_EQ(o.font, "f.ttf");
  EXPECT_FALSE(o.help || o.version);

  auto q = Parse({"--after", "2.5", "--arrange", "7H 8H 9H", "-h", "--version", "--seed", "18446744073709551615"});
  ASSERT_TRUE(q.ok()) << q.error;
  EXPECT_DOUBLE_EQ(*q.options.after, 2.5);
  EXPECT_EQ(q.options.arrange, "7H 8H 9H");
  EXPECT_TRUE(q.options.help && q.options.version);
  EXPECT_EQ(q.options.seed, 18446744073709551615u);

  EXPECT_TRUE(Parse({}).ok());
  EXPECT_TRUE(Parse({"--arrange="}).ok());                            // an empty hand is the command's to reject
  EXPECT_EQ(Parse({"--seed", "1", "--seed", "2"}).options.seed, 2u);  // the last one wins

  for (const std::string& screen : ScreenOpener::Names()) {
    auto r = Parse({"--open-screen", screen, "--after=3"});
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.options.openScreen, screen);
  }
  EXPECT_EQ(Parse({}).options.openScreen, "");
}

TEST(CommandLine, RejectsWhatItDoesNotUnderstand) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases{
      {{"--colour"}, "unrecognized option '--colour'"},
      {{"-x"}, "unrecognized option '-x'"},
      {{"--help=yes"}, "option '--help' doesn't allow an argument"},
      {{"--seed"}, "option '--seed' requires an argument"},
      {{"--data-dir"}, "option '--data-dir' requires an argument"},
      {{"--seed", "-1"}, "invalid argument '-1' for '--seed'"},
      {{"--seed", "12abc"}, "invalid argument '12abc' for '--seed'"},
      {{"--seed", "99999999999999999999"}, "invalid argument '99999999999999999999' for '--seed'"},
      {{"--frames", "0"}, "invalid argument '0' for '--frames'"},
      {{"--after", "-1"}, "invalid argument '-1' for '--after'"},
      {{"--after", "nan"}, "invalid argument 'nan' for '--after'"},
      {{"--after", "0x10"}, "invalid argument '0x10' for '--after'"},
      {{"--after", " 1"}, "invalid argument ' 1' for '--after'"},
      {{"--after", "1 "}, "invalid argument '1 ' for '--after'"},
      {{"--after", "+1"}, "invalid argument '+1' for '--after'"},
      {{"--after", "1e400"}, "invalid argument '1e400' for '--after'"},
      {{"--after", ""}, "invalid argument '' for '--after'"},
      {{"--screenshot="}, "invalid argument '' for '--screenshot'"},
      {{"table.png"}, "unexpected argument 'table.png'"},
      {{"--", "x"}, "unexpected argument 'x'"},
      {{"--frames", "3", "--after", "1"}, "options '--frames' and '--after' cannot be combined"},
      {{"--open-screen"}, "option '--open-screen' requires an argument"},
      {{"--open-screen=nowhere"}, "no screen named 'nowhere' for '--open-screen'"},
      {{"--seed", "1", "--open-screen", ""}, "no screen named '' for '--open-screen'"},
      {{"--verify-deal"}, "option '--verify-deal' requires an argument"},
      {{"--verify-deal", "abc", "1 2"}, "option '--verify-deal' requires 3 arguments"},
      {{"--round", "2"}, "option '--round' needs '--replay'"},
      {{"--replay", "r.jsonl", "--round", "0"}, "invalid argument '0' for '--round'"},
  };
  for (const Case& c : cases) {
    auto p = ParseCommandLine(c.args);
    EXPECT_FALSE(p.ok()) << c.args[0];
    EXPECT_EQ(p.error, c.message);
  }
}

TEST(CommandLine, TheDealCheckTakesThreeArgumentsAndTheReplayARound) {
  auto p = ParseCommandLine({"--verify-deal", "abc", "1 2 3", "00", "--seed", "4"});
  ASSERT_TRUE(p.ok()) << p.error;
  EXPECT_EQ(p.options.verifyDeal, (std::vector<std::string>{"abc", "1 2 3", "00"}));
  EXPECT_EQ(p.options.seed, 4u);
  p = ParseCommandLine({"--replay=r.jsonl", "--round", "3"});
  ASSERT_TRUE(p.ok()) << p.error;
  EXPECT_EQ(p.options.replay, "r.jsonl");
  EXPECT_EQ(p.options.replayRound, 3);
}

TEST(CommandLine, HelpNamesEveryOption) {
  std::string help = UsageText("gin-rummy");
  for (const char* opt : {"--help", "--version", "--data-dir", "--seed", "--verbose", "--debug", "--fullscreen",
                          "--screenshot", "--frames", "--after", "--arrange", "--font"})
    EXPECT_NE(help.find(opt), std::string::npos) << opt;
  EXPECT_EQ(VersionText().rfind("gin-rummy ", 0), 0u);
}

// --help is printed from the parser's own table: every entry is understood
// and has its line, and every option the help mentions is understood.
TEST(CommandLine, HelpAndParserShareOneTable) {
  const std::string help = UsageText("gin-rummy");
  for (const CommandLineOption& option : CommandLineOptionTable()) {
    const std::string name = option.name;
    const std::string synopsis = option.argument ? name + " " + option.argument : name;
    EXPECT_NE(help.find(synopsis), std::string::npos) << synopsis;
    if (option.argument) {
      EXPECT_EQ(Parse({name}).error, "option '" + name + "' requires an argument");
    } else {
      EXPECT_TRUE(Parse({name}).ok()) << name;
      EXPECT_EQ(Parse({name + "=1"}).error, "option '" + name + "' doesn't allow an argument");
    }
    if (option.shortName) {
      const std::string shortFlag = std::string("-") + option.shortName;
      EXPECT_TRUE(Parse({shortFlag}).ok()) << shortFlag;
      EXPECT_NE(help.find(shortFlag + ", " + name), std::string::npos) << shortFlag;
    }
  }
  for (size_t at = help.find("--"); at != std::string::npos; at = help.find("--", at + 2)) {
    size_t end = at + 2;
    while (end < help.size() && (std::isalnum(static_cast<unsigned char>(help[end])) || help[end] == '-')) ++end;
    const std::string mentioned = help.substr(at, end - at);
    EXPECT_EQ(Parse({mentioned}).error.find("unrecognized"), std::string::npos) << mentioned;
    at = end - 2;
  }
  // Every screen the opener knows is named in the help.
  for (const std::string& screen : ScreenOpener::Names()) EXPECT_NE(help.find(screen), std::string::npos) << screen;
}

// ---------- canvas to pixels ----------

TEST(CanvasMapping, MatchesTheEngineAndFlipsY) {
  for (auto [w, h] : {std::pair{1280, 720}, {1024, 768}, {2560, 1080}}) {
    Scene scene;
    scene.pendingInput.screenWidth = w;
    scene.pendingInput.screenHeight = h;
    scene.Tick(0);
    CanvasMapping map{w, h, scene.CanvasScale()};
    Rect r{-300, 100, 200, 50};  // bottom-left corner (-300, 100)
    PixelRect p = map.ToPixels(r);
    Vector2 topLeft = scene.CanvasToScreen({r.x, r.y + r.h});
    Vector2 bottomRight = scene.CanvasToScreen({r.x + r.w, r.y});
    EXPECT_FLOAT_EQ(p.x, topLeft.x);
    EXPECT_FLOAT_EQ(p.y, topLeft.y);
    EXPECT_NEAR(p.x + p.w, bottomRight.x, 1e-3);
    EXPECT_NEAR(p.y + p.h, bottomRight.y, 1e-3);
  }
  // The reference canvas fills a 16:9 window exactly.
  CanvasMapping map{1280, 720, 1280.0f / 1920.0f};
  EXPECT_EQ(map.ToPixels({-960, -540, 1920, 1080}), (PixelRect{0, 0, 1280, 720}));
}

TEST(CanvasMapping, ClipCoversPartialPixelsAndStaysOnTarget) {
  CanvasMapping map{100, 100, 1};
  // Canvas x -10.5..10.5 is pixels 39.5..60.5; y 0..20 (up) is pixels 30..50 (down).
  EXPECT_EQ(map.ToClip({-10.5f, 0, 21, 20}), (CanvasMapping::Clip{39, 30, 22, 20}));
  EXPECT_EQ(map.ToClip({-80, -80, 200, 200}), (CanvasMapping::Clip{0, 0, 100, 100}));
  EXPECT_EQ(map.ToClip({200, 200, 10, 10}).w, 0);
}

TEST(CanvasMapping, OutsideAccountsForRotation) {
  CanvasMapping map{100, 100, 1};
  EXPECT_FALSE(map.Outside({10, 10, 20, 20}, 0));
  EXPECT_TRUE(map.Outside({-30, 10, 20, 20}, 0));
  // A tall thin bar just left of the target reaches in once turned.
  PixelRect bar{-8, 30, 4, 40};
  EXPECT_TRUE(map.Outside(bar, 0));
  EXPECT_FALSE(map.Outside(bar, 90));
  EXPECT_TRUE(map.Outside({100, 0, 10, 10}, 0));  // touching the edge draws nothing
}

TEST(FitPreserveAspect, CentresThePictureInsideTheBox) {
  struct Case {
    PixelRect box;
    float pw, ph;
    PixelRect expected;
  };
  const std::vector<Case> cases{
      {{0, 0, 100, 100}, 150, 210, {(100 - 100 * 150.0f / 210) / 2, 0, 100 * 150.0f / 210, 100}},
      {{10, 20, 200, 50}, 100, 100, {85, 20, 50, 50}},
      {{0, 0, 80, 40}, 0, 0, {0, 0, 80, 40}},          // unknown aspect: the box
      {{100, 0, -50, 100}, 1, 1, {100, 25, -50, 50}},  // a mirrored box stays mirrored
  };
  for (const Case& c : cases) {
    PixelRect r = FitPreserveAspect(c.box, c.pw, c.ph);
    EXPECT_NEAR(r.x, c.expected.x, 1e-3);
    EXPECT_NEAR(r.y, c.expected.y, 1e-3);
    EXPECT_NEAR(r.w, c.expected.w, 1e-3);
    EXPECT_NEAR(r.h, c.expected.h, 1e-3);
  }
}

TEST(RasterSize, RoundsAndStaysWithinTheTextureLimit) {
  EXPECT_EQ(RasterSize(99.5f, 139.4f, 0), (PixelSize{100, 139}));
  EXPECT_EQ(RasterSize(-100, 50, 0), (PixelSize{100, 50}));
  EXPECT_EQ(RasterSize(0.2f, 0.2f, 0), (PixelSize{1, 1}));
  EXPECT_EQ(RasterSize(8000, 4000, 4096), (PixelSize{4096, 2048}));
}

// A picture in bands lands where the whole would: interior edges on whole
// pixels, each band meeting the next, upside down when flipped.
TEST(BandRect, BandsTileTheWholeWithoutGapsAndFlipWithIt) {
  const PixelRect dst{10.25f, 20.5f, 300, 101.3f};
  EXPECT_EQ(BandRect(dst, 700, 0, 700, false), dst);  // one band: the picture itself
  EXPECT_EQ(BandRect(dst, 700, 0, 700, true), dst);
  for (bool flip : {false, true}) {
    const std::vector<std::pair<int, int>> bands{{0, 250}, {250, 250}, {500, 200}};
    std::vector<PixelRect> parts;
    for (auto [top, count] : bands) parts.push_back(BandRect(dst, 700, top, count, flip));
    if (flip) std::reverse(parts.begin(), parts.end());  // the last rows come first
    EXPECT_FLOAT_EQ(parts.front().y, dst.y);
    EXPECT_FLOAT_EQ(parts.back().y + parts.back().h, dst.y + dst.h);
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
      EXPECT_FLOAT_EQ(parts[i].y + parts[i].h, parts[i + 1].y);
      EXPECT_FLOAT_EQ(parts[i + 1].y, std::round(parts[i + 1].y));
    }
    for (const PixelRect& part : parts) {
      EXPECT_FLOAT_EQ(part.x, dst.x);
      EXPECT_FLOAT_EQ(part.w, dst.w);
    }
  }
  // Rows 0-249 of 700 at the top unflipped, at the bottom flipped.
  EXPECT_FLOAT_EQ(BandRect(dst, 700, 0, 250, false).y, dst.y);
  EXPECT_FLOAT_EQ(BandRect(dst, 700, 0, 250, true).y + BandRect(dst, 700, 0, 250, true).h, dst.y + dst.h);
}

TEST(RasterBudget, WhatTheLastFrameLeftOfTheFrameWithinItsBounds) {
  struct Case {
    double otherWork, expected;
  } cases[] = {
      {0.000, 0.006},  // a light frame: the most
      {0.011, 0.004},  // a heavy one leaves less
      {0.014, 0.001},  // nothing left: the least, so that pictures still arrive
      {0.050, 0.001},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(RasterBudget(c.otherWork, 0.015, 0.001, 0.006), c.expected, 1e-12) << c.otherWork;
}

TEST(FrameFingerprint, SeesEveryFieldThatChangesThePicture) {
  DrawItem base;
  base.kind = DrawItem::Kind::Text;
  base.text = "KNOCK";
  base.rect = {0, 0, 100, 40};
  const uint64_t h = FrameFingerprint({base});
  EXPECT_EQ(FrameFingerprint({base}), h);
  std::vector<std::function<void(DrawItem&)>> changes{
      [](DrawItem& d) { d.text = "GIN"; },
      [](DrawItem& d) { d.rect.x = 1; },
      [](DrawItem& d) { d.color.a = 0.5f; },
      [](DrawItem& d) { d.bold = true; },
      [](DrawItem& d) { d.alignment = TextAnchor::UpperLeft; },
      [](DrawItem& d) { d.preserveAspect = true; },
      [](DrawItem& d) {
        d.clip = Rect{0, 0, 10, 10};
      },
      [](DrawItem& d) { d.fontSize = 30; },
  };
  for (size_t i = 0; i < changes.size(); ++i) {
    DrawItem d = base;
    changes[i](d);
    EXPECT_NE(FrameFingerprint({d}), h) << "change " << i;
  }
  EXPECT_NE(FrameFingerprint({base, base}), h);
}

// ---------- pacing ----------

TEST(Pacing, FullRateWhileMovingNoTickWhileStillAndWakeUpsOnTime) {
  const double frame = 1.0 / 60;
  const double due = 10.0, ran = 10.0015;  // the last tick ran 1.5 ms after it was due
  struct Case {
    bool animating, input;
    std::optional<double> next;
    std::optional<double> expected;
  };
  const std::vector<Case> cases{
      {false, false, std::nullopt, std::nullopt},  // nothing pending: no tick until an event comes
      {true, false, std::nullopt, due + frame},    // a tween or a held pointer: steady cadence
      {false, true, std::nullopt, due + frame},    // a touch is answered in the next frame
      {false, false, 0.04, ran + 0.04},            // a routine wake-up is the next tick, exactly
      {false, false, 0.0, ran + frame},            // due now: next frame, never a busy loop
      {false, false, 0.005, ran + frame},         {false, false, 3.0, ran + 3.0},  // far away: nothing ticks before it
      {true, false, 0.04, due + frame},
  };
  for (const Case& c : cases) {
    PaceInput in;
    in.frameInterval = frame;
    in.animating = c.animating;
    in.inputPending = c.input;
    in.nextEventDelay = c.next;
    in.lastTick = ran;
    in.lastDue = due;
    EXPECT_EQ(NextTickTime(in), c.expected);
  }
  EXPECT_DOUBLE_EQ(CadenceBase(due, due + 0.004, frame), due);
  EXPECT_DOUBLE_EQ(CadenceBase(due, due + 0.5, frame), due + 0.5);  // after a stall, from now
  EXPECT_EQ(Time::Earliest(std::nullopt, std::nullopt), std::nullopt);
  EXPECT_EQ(Time::Earliest(2.0, std::nullopt), 2.0);
  EXPECT_EQ(Time::Earliest(std::nullopt, 3.0), 3.0);
  EXPECT_EQ(Time::Earliest(2.0, 1.5), 1.5);
}

TEST(Pacing, WholeMillisecondWaitsKeepTheFullFrameRate) {
  // A second of animation: waits rounded up to whole milliseconds, 3 ms of work a frame.
  const double frame = 1.0 / 60;
  PaceInput in;
  in.frameInterval = frame;
  in.animating = true;
  double now = 0;
  in.lastTick = in.lastDue = -frame;  // the first tick is due at 0
  int ticks = 0;
  while (true) {
    double due = NextTickTime(in).value();
    now += WaitMilliseconds(due - now) / 1000.0;
    if (now > 1.0) break;
    ++ticks;
    in.lastTick = now;
    in.lastDue = CadenceBase(due, now, frame);
    now += 0.003;
  }
  EXPECT_EQ(ticks, 60);
}

TEST(Pacing, FrameRateClockAndWaits) {
  EXPECT_DOUBLE_EQ(FrameIntervalFor(-1), 1.0 / 60);
  EXPECT_DOUBLE_EQ(FrameIntervalFor(0), 1.0 / 60);
  EXPECT_DOUBLE_EQ(FrameIntervalFor(30), 1.0 / 30);
  EXPECT_FALSE(RealDelayUntil(std::nullopt, 5, 1).has_value());
  EXPECT_FALSE(RealDelayUntil(10.0, 5, 0).has_value());  // game time stands still
  EXPECT_DOUBLE_EQ(*RealDelayUntil(10.0, 5, 2), 2.5);
  EXPECT_DOUBLE_EQ(*RealDelayUntil(4.0, 5, 1), 0.0);
  // After a stall or a pause the clock moves one short step, not the time away.
  EXPECT_DOUBLE_EQ(ClampFrameDelta(30.0), 0.25);
  EXPECT_DOUBLE_EQ(ClampFrameDelta(-0.001), 0.0);
  EXPECT_DOUBLE_EQ(ClampFrameDelta(0.016), 0.016);
  // A stall while moving jumps the clock 0.25 s at most; a still wait counts whole.
  EXPECT_DOUBLE_EQ(ClampFrameDelta(3.0, FrameDeltaLimit(false)), 0.25);
  EXPECT_DOUBLE_EQ(ClampFrameDelta(0.2, FrameDeltaLimit(false)), 0.2);
  EXPECT_DOUBLE_EQ(ClampFrameDelta(0.5, FrameDeltaLimit(true)), 0.5);
  EXPECT_DOUBLE_EQ(ClampFrameDelta(3600.0, FrameDeltaLimit(true)), 3600.0);
  // Waits round up, so a tick is never early for the wake-up it waits for.
  EXPECT_EQ(WaitMilliseconds(0.0161), 17);
  EXPECT_EQ(WaitMilliseconds(0.016), 16);
  EXPECT_EQ(WaitMilliseconds(-1), 0);
}

// ---------- text layout ----------

int Mono(const std::string& s) { return static_cast<int>(s.size()) * 10; }

std::vector<TextRun> Plain(const std::string& s) { return {{s, Color::White()}}; }

TEST(TextLayout, WrapsAtSpacesWithinTheWidth) {
  TextBlock b = LayoutText(Plain("GIN RUMMY IS FUN"), 95, HAlign::Left, Mono);
  ASSERT_EQ(b.lineCount(), 2);
  EXPECT_EQ(b.lineWidths, (std::vector<int>{90, 60}));  // "GIN RUMMY" | "IS FUN"
  ASSERT_EQ(b.pieces.size(), 2u);
  EXPECT_EQ(b.pieces[0].text, "GIN RUMMY");
  EXPECT_EQ(b.pieces[1].text, "IS FUN");
  EXPECT_EQ(b.pieces[1].x, 0);
  EXPECT_EQ(b.pieces[1].line, 1);
  EXPECT_EQ(b.width, 90);

  EXPECT_EQ(LayoutText(Plain("GIN RUMMY IS FUN"), 0, HAlign::Left, Mono).lineCount(), 1);
  // A word wider than the box gets a line of its own and is not cut.
  TextBlock longWord = LayoutText(Plain("A DEADWOODPOINTS B"), 50, HAlign::Left, Mono);
  EXPECT_EQ(longWord.lineWidths, (std::vector<int>{10, 140, 10}));
  // A newline always breaks; an empty line keeps its height.
  EXPECT_EQ(LayoutText(Plain("ROUND 1\n\nTOTAL"), 0, HAlign::Left, Mono).lineWidths, (std::vector<int>{70, 0, 50}));
}

TEST(TextLayout, ColouredRunsKeepTheirPlaceAndAlignmentShiftsLines) {
  const Color red{1, 0, 0, 1};
  std::vector<TextRun> runs{{"SCORE 1", Color::White()}, {"25", red}, {" TO GO", Color::White()}};
  TextBlock b = LayoutText(runs, 0, HAlign::Left, Mono);
  ASSERT_EQ(b.pieces.size(), 3u);
  EXPECT_EQ(b.pieces[0].text, "SCORE 1");
  EXPECT_EQ(b.pieces[1].text, "25");
  EXPECT_EQ(b.pieces[1].x, 70);
  EXPECT_EQ(b.pieces[1].color, red);
  EXPECT_EQ(b.pieces[2].text, "TO GO");
  EXPECT_EQ(b.pieces[2].x, 100);

  TextBlock c = LayoutText(Plain("AB CDEF"), 45, HAlign::Center, Mono);
  ASSERT_EQ(c.pieces.size(), 2u);
  EXPECT_EQ(c.width, 40);
  EXPECT_EQ(c.pieces[0].x, 10);  // "AB" centred over "CDEF"
  EXPECT_EQ(c.pieces[1].x, 0);
  TextBlock r = LayoutText(Plain("AB CDEF"), 45, HAlign::Right, Mono);
  EXPECT_EQ(r.pieces[0].x, 20);
}

TEST(BlendOver, StraightAlphaOverWithoutDarkenedEdges) {
  struct Case {
    uint32_t dst, src, expected;
  };
  const std::vector<Case> cases{
      {0x00000000, 0x80ff0000, 0x80ff0000},  // half red over nothing stays pure red, half covering
      {0xff0000ff, 0xffff0000, 0xffff0000},  // opaque replaces
      {0xff0000ff, 0x00ff0000, 0xff0000ff},  // transparent leaves
      {0xff000000, 0x80ffffff, 0xff808080},  // half white over black
  };
  for (const Case& c : cases) {
    uint32_t dst = c.dst;
    BlendOver(&dst, 1, 1, 1, &c.src, 1, 1, 1, 0, 0);
    EXPECT_EQ(dst, c.expected) << std::hex << c.dst << " " << c.src;
  }
  // Pixels beyond the target are dropped, not written past it.
  std::vector<uint32_t> dst(4, 0), src(9, 0xffffffff);
  BlendOver(dst.data(), 2, 2, 2, src.data(), 3, 3, 3, 1, -1);
  EXPECT_EQ(dst, (std::vector<uint32_t>{0, 0xffffffff, 0, 0xffffffff}));
}

// ---------- pictures ----------

TEST(Screenshot, WritesThePixelsAsPng) {
  TempDir dir;
  const int w = 3, h = 2, pitch = 16;  // rows padded beyond the 12 bytes of pixels
  std::vector<uint32_t> px(8, 0);
  const uint32_t colours[6] = {0xff102030, 0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffffff, 0x00445566};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[static_cast<size_t>(y * 4 + x)] = colours[y * 3 + x];
  std::string path = (dir.path / "shot.png").string(), error;
  ASSERT_TRUE(WritePng(path, px.data(), w, h, pitch, error)) << error;
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
  ASSERT_EQ(cairo_image_surface_get_width(s), w);
  ASSERT_EQ(cairo_image_surface_get_height(s), h);
  auto* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t got = reinterpret_cast<uint32_t*>(data + y * stride)[x] & 0xffffff;
      EXPECT_EQ(got, colours[y * 3 + x] & 0xffffff) << x << "," << y;  // the frame is opaque: alpha is ignored
    }
  cairo_surface_destroy(s);

  EXPECT_FALSE(WritePng((dir.path / "missing" / "shot.png").string(), px.data(), w, h, pitch, error));
  EXPECT_NE(error.find("missing"), std::string::npos);
}

TEST(Placeholder, CardShapeInAColourOfItsHandle) {
  std::vector<uint32_t> a, b, felt;
  PlaceholderSprite("face/9/Heart/A", 50, 70, a);
  PlaceholderSprite("face/9/Spade/K", 50, 70, b);
  PlaceholderSprite("bg/9", 20, 10, felt);
  ASSERT_EQ(a.size(), 50u * 70u);
  EXPECT_EQ(a[0] >> 24, 0u);                    // rounded corner
  EXPECT_EQ(a[35 * 50 + 25] >> 24, 255u);       // solid middle
  EXPECT_NE(a[35 * 50 + 25], b[35 * 50 + 25]);  // another handle, another colour
  for (uint32_t p : felt) EXPECT_EQ(p >> 24, 255u);
}

// ---------- textures without a display ----------

// A software renderer on a plain surface: no window, no video driver.
struct SoftwareTarget {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 200, 100, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  ~SoftwareTarget() {
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
  uint32_t Pixel(int x, int y) const {
    return static_cast<const uint32_t*>(surface->pixels)[y * surface->pitch / 4 + x];
  }
};

TEST(SpriteCache, ExactSizesAndStandInsOnceTheFrameBudgetIsSpent) {
  SoftwareTarget target;
  ASSERT_NE(target.renderer, nullptr) << SDL_GetError();
  int made = 0;
  SpriteCache cache(
      target.renderer,
      [&](const std::string& handle, int w, int h, std::vector<uint32_t>& px) {
        ++made;
        if (handle == "unknown") return false;
        px.assign(static_cast<size_t>(w) * h, 0xff00ff00);
        return true;
      },
      1000 * 4);  // room for 1000 pixels

  cache.BeginFrame(1e9);
  auto a = cache.Get("back/0", {10, 14});
  EXPECT_TRUE(a.exact);
  EXPECT_EQ(cache.Get("back/0", {10, 14}).texture, a.texture);
  EXPECT_EQ(made, 1);
  auto missing = cache.Get("unknown", {4, 4});  // drawn as a placeholder, still a texture
  EXPECT_NE(missing.texture, nullptr);
  cache.EndFrame();

  // No time left this frame: a new size of a known picture borrows the nearest one.
  cache.BeginFrame(0);
  cache.Get("back/0", {10, 14});
  auto standIn = cache.Get("back/0", {11, 15});
  EXPECT_FALSE(standIn.exact);
  EXPECT_EQ(standIn.texture, a.texture);
  auto fresh = cache.Get("bg/0", {5, 5});  // nothing to borrow: made anyway
  EXPECT_TRUE(fresh.exact);
  cache.EndFrame();

  // Over the byte budget the least recently used textures go, never this frame's.
  cache.BeginFrame(1e9);
  cache.Get("big", {30, 30});
  cache.EndFrame();
  EXPECT_LE(cache.bytes(), 1000u * 4);
  cache.BeginFrame(1e9);
  EXPECT_TRUE(cache.Get("big", {30, 30}).exact);
  int before = made;
  cache.Get("big", {30, 30});
  EXPECT_EQ(made, before);
  cache.EndFrame();
  cache.DropUnused();
  EXPECT_EQ(cache.textureCount(), 1u);
}

// A solid picture is copied (and its scaled stand-in too); one with a clear
// pixel blends; a faded solid picture still blends through its alpha.
TEST(SpriteCache, SolidPicturesAreCopiedAndFadedOnesStillBlend) {
  SoftwareTarget target;
  ASSERT_NE(target.renderer, nullptr) << SDL_GetError();
  static constexpr uint32_t kBlue = 0xff0000ffu;
  SpriteCache cache(target.renderer, [](const std::string& handle, int w, int h, std::vector<uint32_t>& px) {
    px.assign(static_cast<size_t>(w) * h, kBlue);
    if (handle == "holed") px[0] = 0;  // one clear pixel
    return true;
  });
  EXPECT_TRUE(Opaque({kBlue, 0xffffffffu}));
  EXPECT_FALSE(Opaque({kBlue, 0xfeffffffu}));

  auto drawOnRed = [&](const SpriteCache::Lookup& found, uint8_t alpha, const SDL_Rect& dst) {
    SDL_SetRenderDrawColor(target.renderer, 255, 0, 0, 255);
    SDL_RenderClear(target.renderer);
    SDL_SetTextureAlphaMod(found.texture, alpha);
    if (found.opaque) SetOpaqueBlend(found.texture, alpha);
    SDL_RenderCopy(target.renderer, found.texture, nullptr, &dst);
    SDL_RenderFlush(target.renderer);
  };
  cache.BeginFrame(1e9);
  auto solid = cache.Get("bg/0", {20, 10});
  auto holed = cache.Get("holed", {20, 10});
  cache.EndFrame();
  ASSERT_TRUE(solid.texture && holed.texture);
  EXPECT_TRUE(solid.opaque);
  EXPECT_FALSE(holed.opaque);
  // The software renderer copies a solid picture in the window's format, without alpha.
  auto format = [](SDL_Texture* texture) {
    Uint32 f = 0;
    SDL_QueryTexture(texture, &f, nullptr, nullptr, nullptr);
    return f;
  };
  EXPECT_EQ(format(solid.texture), static_cast<Uint32>(SDL_PIXELFORMAT_RGB888));
  EXPECT_EQ(format(holed.texture), static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888));

  drawOnRed(solid, 255, {0, 0, 20, 10});
  EXPECT_EQ(target.Pixel(0, 0), kBlue);
  drawOnRed(holed, 255, {0, 0, 20, 10});
  EXPECT_EQ(target.Pixel(0, 0), 0xffff0000u) << "the clear pixel shows what is under it";
  EXPECT_EQ(target.Pixel(5, 5), kBlue);
  drawOnRed(solid, 128, {0, 0, 20, 10});
  const uint32_t faded = target.Pixel(5, 5);
  EXPECT_NEAR(static_cast<int>(faded >> 16 & 0xff), 127, 2);
  EXPECT_NEAR(static_cast<int>(faded & 0xff), 128, 2);

  // Drawn scaled while its new size is made (no time left in the frame).
  cache.BeginFrame(0);
  auto standIn = cache.Get("bg/0", {60, 30});
  cache.EndFrame();
  ASSERT_FALSE(standIn.exact);
  EXPECT_TRUE(standIn.opaque);
  drawOnRed(standIn, 255, {0, 0, 60, 30});
  EXPECT_EQ(target.Pixel(0, 0), kBlue);
  EXPECT_EQ(target.Pixel(59, 29), kBlue);
}

// The worker's side of the cache: rows coloured by their index, so a band
// that never reached the texture shows as a wrong colour at its place.
struct BandedArt {
  std::atomic<int> made{0};
  static uint32_t RowColour(int y) { return 0xff000000u | static_cast<uint32_t>(y & 0xff) << 8 | 0x40; }
  Rasterizer rasterizer() {
    return [this](const std::string&, int w, int h, std::vector<uint32_t>& px) {
      ++made;
      px.resize(static_cast<size_t>(w) * h);
      for (int y = 0; y < h; ++y) std::fill_n(px.begin() + static_cast<long>(y) * w, w, RowColour(y));
      return true;
    };
  }
};

// Frames (each with a budget of `budget` seconds) until the size is made; false after a few seconds.
bool FramesUntilExact(SpriteCache& cache, const std::string& handle, PixelSize size, double budget, int& frames) {
  for (frames = 1; frames < 5000; ++frames) {
    cache.BeginFrame(budget);
    const bool exact = cache.Get(handle, size).exact;
    cache.EndFrame();
    if (exact) return true;
    SDL_Delay(1);
  }
  return false;
}

TEST(SpriteCache, LargePicturesAreMadeOnTheWorkerWhileTheOldSizeStandsIn) {
  SoftwareTarget target;
  ASSERT_NE(target.renderer, nullptr) << SDL_GetError();
  BandedArt art;
  SpriteCache cache(target.renderer, art.rasterizer());
  const PixelSize small{300, 200}, large{1000, 700};  // 700 rows: several upload bands
  ASSERT_GE(static_cast<long>(large.w) * large.h, SpriteCache::kBackgroundPixels);
  ASSERT_GT(static_cast<long>(large.w) * large.h, SpriteCache::kUploadBandPixels);

  cache.BeginFrame(0.006);
  SDL_Texture* old = cache.Get("bg/0", small).texture;  // nothing to borrow: made at once
  cache.EndFrame();
  EXPECT_EQ(art.made, 1);

  cache.BeginFrame(0.006);
  auto standIn = cache.Get("bg/0", large);
  cache.EndFrame();
  EXPECT_FALSE(standIn.exact);
  EXPECT_EQ(standIn.texture, old);
  EXPECT_TRUE(cache.BackgroundBusy());

  int frames = 0;
  ASSERT_TRUE(FramesUntilExact(cache, "bg/0", large, 0.006, frames));
  EXPECT_FALSE(cache.BackgroundBusy());
  EXPECT_EQ(art.made, 2);  // asked for in every frame, made once

  // It arrived in bands, a texture each, that hold every row once and in order.
  cache.BeginFrame(0.006);
  auto made = cache.Get("bg/0", large);
  cache.EndFrame();
  ASSERT_GT(made.bandCount, 1u);
  EXPECT_EQ(made.rows, large.h);
  int next = 0;
  for (size_t i = 0; i < made.bandCount; ++i) {
    const SpriteCache::Band& band = made.bands[i];
    EXPECT_EQ(band.y, next);
    int w = 0, h = 0;
    SDL_QueryTexture(band.texture, nullptr, nullptr, &w, &h);
    EXPECT_EQ(w, large.w);
    EXPECT_EQ(h, band.h);
    next += band.h;
  }
  EXPECT_EQ(next, large.h);
  for (int y : {0, 255, 600, 699}) {
    const SpriteCache::Band* band = made.bands;
    while (y >= band->y + band->h) ++band;
    SDL_Rect row{0, y - band->y, 1, 1}, dst{0, 0, 1, 1};
    SDL_RenderCopy(target.renderer, band->texture, &row, &dst);
    SDL_RenderFlush(target.renderer);
    EXPECT_EQ(target.Pixel(0, 0) & 0xffffff, BandedArt::RowColour(y) & 0xffffff) << "row " << y;
  }
}

TEST(SpriteCache, UnlimitedFramesMakeLargePicturesAtOnceAndPrefetchedOnesArriveMade) {
  SoftwareTarget target;
  ASSERT_NE(target.renderer, nullptr) << SDL_GetError();
  BandedArt art;
  SpriteCache cache(target.renderer, art.rasterizer());
  cache.BeginFrame(1e9);  // a screenshot or the first frame: no stand-ins
  cache.Get("bg/0", {300, 200});
  EXPECT_TRUE(cache.Get("bg/0", {1000, 700}).exact);
  cache.EndFrame();
  EXPECT_FALSE(cache.BackgroundBusy());

  // A picture hidden this frame is made by the worker; drawing it later makes nothing more.
  cache.BeginFrame(0.006);
  cache.Prefetch("bg/1", {640, 360});
  cache.Prefetch("bg/1", {640, 360});  // asked for once
  cache.EndFrame();
  for (int i = 0; i < 5000 && cache.BackgroundBusy(); ++i) {
    SDL_Delay(1);
    cache.BeginFrame(0.006);
    cache.Prefetch("bg/1", {640, 360});  // still hidden: each frame drawn asks again
    cache.EndFrame();
  }
  EXPECT_FALSE(cache.BackgroundBusy());
  const int before = art.made;
  cache.BeginFrame(0);
  EXPECT_TRUE(cache.Get("bg/1", {640, 360}).exact);
  cache.EndFrame();
  EXPECT_EQ(art.made, before);
  EXPECT_EQ(before, 3);
}

// Resized again while the worker made a size: that size is not handed to the
// renderer, and asking for it again later makes it again.
TEST(SpriteCache, ASizeTheWindowLeftWhileItWasMadeIsDropped) {
  SoftwareTarget target;
  ASSERT_NE(target.renderer, nullptr) << SDL_GetError();
  BandedArt art;
  SpriteCache cache(target.renderer, art.rasterizer());
  const PixelSize first{300, 200}, passed{1000, 700}, last{900, 600};
  cache.BeginFrame(0.006);
  cache.Get("bg/0", first);
  cache.EndFrame();
  // Held while the frame is drawn, as the front end does: done sooner, the
  // size would be taken in at the end of the frame that asked for it.
  cache.HoldWorker(true);
  cache.BeginFrame(0.006);
  EXPECT_FALSE(cache.Get("bg/0", passed).exact);
  cache.EndFrame();
  cache.HoldWorker(false);
  // The window moved on to another size before the worker was done.
  int frames = 0;
  ASSERT_TRUE(FramesUntilExact(cache, "bg/0", last, 0.006, frames));
  for (int i = 0; i < 5000 && cache.BackgroundBusy(); ++i) {
    SDL_Delay(1);
    cache.BeginFrame(0.006);
    cache.Get("bg/0", last);
    cache.EndFrame();
  }
  EXPECT_FALSE(cache.BackgroundBusy());
  EXPECT_EQ(art.made, 3);
  EXPECT_EQ(cache.textureCount(), 2u) << "the first size and the last, not the one passed through";

  cache.BeginFrame(0.006);
  EXPECT_FALSE(cache.Get("bg/0", passed).exact);
  cache.EndFrame();
  ASSERT_TRUE(FramesUntilExact(cache, "bg/0", passed, 0.006, frames));
  EXPECT_EQ(art.made, 4);
}

// The worker wakes a still loop when it has finished; a picture the window
// has left by then is dropped in that pass, with no frame drawn to take it.
TEST(SpriteCache, AFinishedPictureWakesTheLoopAndOneTheWindowLeftIsDropped) {
  SoftwareTarget target;
  ASSERT_NE(target.renderer, nullptr) << SDL_GetError();
  std::atomic<bool> release{false};
  SpriteCache cache(target.renderer, [&](const std::string&, int w, int h, std::vector<uint32_t>& px) {
    while (w == 1000 && !release) SDL_Delay(1);  // held until the window has moved on
    px.assign(static_cast<size_t>(w) * h, 0xff204060u);
    return true;
  });
  std::atomic<int> wakes{0};
  cache.SetWakeUp([&] { ++wakes; });
  cache.BeginFrame(0.006);
  cache.Get("bg/0", {300, 200});
  cache.EndFrame();
  cache.BeginFrame(0.006);
  EXPECT_FALSE(cache.Get("bg/0", {1000, 700}).exact);
  cache.EndFrame();
  cache.BeginFrame(0.006);  // back at the first size, and still from here on
  EXPECT_TRUE(cache.Get("bg/0", {300, 200}).exact);
  cache.EndFrame();

  release = true;
  for (int i = 0; i < 5000 && wakes == 0; ++i) SDL_Delay(1);
  ASSERT_EQ(wakes, 1);
  EXPECT_TRUE(cache.BackgroundBusy());  // finished, not taken in
  EXPECT_FALSE(cache.Trim(0));          // the woken pass, which draws nothing
  EXPECT_FALSE(cache.BackgroundBusy());
  EXPECT_EQ(cache.textureCount(), 1u);
}

// While a frame is drawn and presented the worker starts nothing; let go, it
// makes what that frame asked for.
TEST(SpriteCache, AHeldWorkerStartsNothingUntilLetGo) {
  SoftwareTarget target;
  ASSERT_NE(target.renderer, nullptr) << SDL_GetError();
  BandedArt art;
  SpriteCache cache(target.renderer, art.rasterizer());
  cache.HoldWorker(true);
  cache.BeginFrame(0.006);
  cache.Prefetch("bg/1", {640, 360});
  cache.EndFrame();
  SDL_Delay(50);  // far longer than the worker takes to start
  EXPECT_EQ(art.made, 0);
  EXPECT_TRUE(cache.BackgroundBusy());

  cache.HoldWorker(false);
  for (int i = 0; i < 5000 && cache.BackgroundBusy(); ++i) {
    SDL_Delay(1);
    cache.BeginFrame(0.006);
    cache.Prefetch("bg/1", {640, 360});
    cache.EndFrame();
  }
  EXPECT_FALSE(cache.BackgroundBusy());
  EXPECT_EQ(art.made, 1);
}

TEST(SpriteCache, TrimDropsSizesLeftBehindButKeepsTheOnesInUse) {
  SoftwareTarget target;
  ASSERT_NE(target.renderer, nullptr) << SDL_GetError();
  BandedArt art;
  SpriteCache cache(target.renderer, art.rasterizer());
  const double t0 = 100;
  // The window before a resize: a face at its old size, and one drawn at two sizes at once.
  cache.BeginFrame(1e9, t0);
  cache.Get("face/0/Heart/A", {50, 70});
  cache.Get("back/0", {50, 70});
  cache.Get("back/0", {20, 28});
  cache.Get("alone", {10, 10});
  cache.EndFrame();
  // After it: the face at its new size, the back still at both, "alone" not drawn at all.
  cache.BeginFrame(1e9, t0 + 1);
  cache.Get("face/0/Heart/A", {60, 84});
  cache.Get("back/0", {50, 70});
  cache.Get("back/0", {20, 28});
  cache.EndFrame();
  ASSERT_EQ(cache.textureCount(), 5u);
  // A still window wakes to trim when the old size has been unused long enough.
  EXPECT_EQ(cache.NextTrimTime(), t0 + SpriteCache::kSupersededSeconds);

  EXPECT_FALSE(cache.Trim(t0 + SpriteCache::kSupersededSeconds / 2));  // too soon: a size may come back
  EXPECT_EQ(cache.textureCount(), 5u);
  EXPECT_TRUE(cache.Trim(t0 + SpriteCache::kSupersededSeconds));
  EXPECT_EQ(cache.textureCount(), 4u);
  EXPECT_FALSE(cache.Trim(t0 + 10));  // nothing left to drop
  EXPECT_EQ(cache.NextTrimTime(), std::nullopt);  // every picture left has one size in use
  EXPECT_EQ(cache.bytes(), (60u * 84 + 50 * 70 + 20 * 28 + 10 * 10) * 4);
  const int before = art.made;
  cache.BeginFrame(0, t0 + 5);
  EXPECT_TRUE(cache.Get("face/0/Heart/A", {60, 84}).exact);
  EXPECT_TRUE(cache.Get("back/0", {20, 28}).exact);
  EXPECT_TRUE(cache.Get("alone", {10, 10}).exact);  // its only size stays however old
  cache.EndFrame();
  EXPECT_EQ(art.made, before);
}

TEST(TextRenderer, WrapsAndColoursRuns) {
  SoftwareTarget target;
  std::string font = art::FindFontFile("DejaVu Sans", false);
  ASSERT_FALSE(font.empty()) << "the DejaVu fonts are part of the set-up";
  TextRenderer text(target.renderer, font, art::FindFontFile("DejaVu Sans", true));
  ASSERT_TRUE(text.ok()) << text.error();

  auto one = text.Get("KNOCK NOW", 20, false, Color::White(), 1000, HAlign::Left);
  auto two = text.Get("KNOCK NOW", 20, false, Color::White(), 70, HAlign::Left);
  ASSERT_NE(one.texture, nullptr);
  EXPECT_GT(two.h, one.h);
  EXPECT_LT(two.w, one.w);
  EXPECT_EQ(text.Get("KNOCK NOW", 20, false, Color::White(), 1000, HAlign::Left).texture, one.texture);
  EXPECT_NE(text.Get("KNOCK NOW", 20, true, Color::White(), 1000, HAlign::Left).texture, one.texture);
  EXPECT_EQ(text.Get("", 20, false, Color::White(), 100, HAlign::Left).texture, nullptr);

  // White text with a red run: both colours reach the target.
  auto label = text.Get("AAAA <color=#ff0000ff>BBBB</color>", 40, true, Color::White(), 1000, HAlign::Left);
  ASSERT_NE(label.texture, nullptr);
  SDL_SetRenderDrawColor(target.renderer, 0, 0, 0, 255);
  SDL_RenderClear(target.renderer);
  SDL_Rect dst{0, 0, label.w, label.h};
  SDL_RenderCopy(target.renderer, label.texture, nullptr, &dst);
  int white = 0, red = 0;
  for (int y = 0; y < std::min(label.h, 100); ++y)
    for (int x = 0; x < std::min(label.w, 200); ++x) {
      uint32_t p = target.Pixel(x, y);
      int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
      if (r > 200 && g > 200 && b > 200) ++white;
      if (r > 200 && g < 40 && b < 40) ++red;
    }
  EXPECT_GT(white, 50);
  EXPECT_GT(red, 50);
}

// Labels in the regular font alone (bold made by the font engine).
class Labels : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(font.empty()) << "the DejaVu fonts are part of the set-up";
    ASSERT_TRUE(text.ok()) << text.error();
  }
  SoftwareTarget target;
  std::string font = art::FindFontFile("DejaVu Sans", false);
  TextRenderer text{target.renderer, font, ""};
};

// After a resize the labels of the old size go; the ones on screen stay, and
// a label of a size whose font was closed is made again.
TEST_F(Labels, DropUnusedKeepsTheLastFramesLabelsOnly) {
  text.BeginFrame();
  text.Get("PASS", 20, false, Color::White(), 1000, HAlign::Left);
  text.Get("HINT", 20, false, Color::White(), 1000, HAlign::Left);
  text.EndFrame();
  text.BeginFrame();  // the window at a new size
  auto kept = text.Get("PASS", 26, false, Color::White(), 1000, HAlign::Left);
  text.EndFrame();
  ASSERT_EQ(text.textureCount(), 3u);
  text.DropUnused();
  EXPECT_EQ(text.textureCount(), 1u);
  EXPECT_EQ(text.Get("PASS", 26, false, Color::White(), 1000, HAlign::Left).texture, kept.texture);
  text.BeginFrame();
  auto again = text.Get("HINT", 20, false, Color::White(), 1000, HAlign::Left);
  text.EndFrame();
  EXPECT_NE(again.texture, nullptr);
  EXPECT_GT(again.h, 0);
}

// A frame out of time draws a label made at another size, scaled to this one,
// and keeps it; a label made at no size is made all the same.
TEST_F(Labels, AnotherSizeStandsInScaledOnlyWhenAsked) {
  text.BeginFrame();
  auto small = text.Get("PASS", 20, false, Color::White(), 1000, HAlign::Left);
  auto large = text.Get("PASS", 60, false, Color::White(), 1000, HAlign::Left);
  text.EndFrame();
  ASSERT_NE(small.texture, nullptr);

  text.BeginFrame();  // the window at a new size, no time left
  auto standIn = text.Get("PASS", 30, false, Color::White(), 1000, HAlign::Left, true);
  EXPECT_FALSE(standIn.exact);
  EXPECT_EQ(standIn.texture, small.texture);  // the nearer size
  EXPECT_NEAR(standIn.w, small.w * 1.5, 1);
  EXPECT_NEAR(standIn.h, small.h * 1.5, 1);
  auto fresh = text.Get("HINT", 30, false, Color::White(), 1000, HAlign::Left, true);
  EXPECT_TRUE(fresh.exact);
  EXPECT_NE(fresh.texture, nullptr);
  text.EndFrame();
  EXPECT_EQ(text.textureCount(), 3u);
  text.DropUnused();  // the stand-in was drawn: it stays, the unused size goes
  EXPECT_EQ(text.textureCount(), 2u);

  text.BeginFrame();  // time again: the label is made at its size
  auto made = text.Get("PASS", 30, false, Color::White(), 1000, HAlign::Left);
  EXPECT_TRUE(made.exact);
  EXPECT_NE(made.texture, small.texture);
  EXPECT_NE(made.texture, large.texture);
  EXPECT_EQ(text.Get("PASS", 30, false, Color::White(), 1000, HAlign::Left, true).texture, made.texture);
  text.EndFrame();
}

// ---------- the window loop on SDL's dummy video driver ----------

struct Probe : Behaviour {
  std::vector<std::string>* log = nullptr;
  int quitAtFrame = 0;
  void Update() override {
    log->push_back("update");
    if (quitAtFrame && static_cast<int>(Time::frameCount()) == quitAtFrame) Application::Quit();
  }
  void OnApplicationPause(bool p) override { log->push_back(p ? "pause" : "resume"); }
  void OnApplicationQuit() override { log->push_back("quit"); }
};

class WindowLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
  }
  void TearDown() override { Platform::Set(nullptr); }

  std::unique_ptr<SdlFrontEnd> Open(FrontEndConfig config) {
    auto fe = std::make_unique<SdlFrontEnd>(config);
    std::string error;
    EXPECT_TRUE(fe->Open(error)) << error;
    Platform::Set(&fe->platform());
    return fe;
  }

  // A canvas with a red left half and a black right half, plus a button.
  GameObject* BuildCanvas(Scene& scene) {
    auto* canvas = scene.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<RectTransform>()->Stretch();
    auto* left = scene.CreateObject("Left", &canvas->transform);
    auto* rt = left->AddComponent<RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {0.5f, 1};
    rt->sizeDelta = {0, 0};
    left->AddComponent<Image>()->color = {1, 0, 0, 1};
    return canvas;
  }

  // A 200x100 button on the canvas, `offset` from its centre.
  static void AddButton(Scene& scene, GameObject* canvas, Vector2 offset, std::function<void()> onClick) {
    auto* btn = scene.CreateObject("Btn", &canvas->transform);
    auto* rt = btn->AddComponent<RectTransform>();
    rt->sizeDelta = {200, 100};
    rt->anchoredPosition = offset;
    btn->AddComponent<Image>();
    btn->AddComponent<Button>()->AddListener(std::move(onClick));
  }

  static uint32_t PixelAt(cairo_surface_t* s, int x, int y) {
    auto* data = cairo_image_surface_get_data(s);
    return reinterpret_cast<uint32_t*>(data + y * cairo_image_surface_get_stride(s))[x] & 0xffffff;
  }

  std::vector<std::string> log;
};

TEST_F(WindowLoop, ScreenshotShowsTheCanvasWhereTheLayoutPutsIt) {
  TempDir dir;
  FrontEndConfig config;
  config.screenshot = (dir.path / "shot.png").string();
  config.frames = 2;
  auto fe = Open(config);
  Scene scene;
  GameObject* canvas = BuildCanvas(scene);
  // A masked panel: the child is larger than its mask and must be cut to it.
  auto* mask = scene.CreateObject("Mask", &canvas->transform);
  auto* mrt = mask->AddComponent<RectTransform>();
  mrt->anchoredPosition = {480, 0};
  mrt->sizeDelta = {200, 200};
  mask->AddComponent<RectClip>();
  auto* inner = scene.CreateObject("Inner", &mask->transform);
  inner->AddComponent<RectTransform>()->sizeDelta = {600, 600};
  inner->AddComponent<Image>()->color = {0, 0, 1, 1};
  // A world sprite near the top, drawn under the canvas.
  auto* card = scene.CreateObject("Card");
  card->transform.localPosition = {4.8f, 4.0f, 0};
  card->AddComponent<SpriteRenderer>()->sprite = "back/0";

  EXPECT_EQ(fe->Run(scene), 0);
  EXPECT_EQ(fe->stats().ticks, 2u);
  cairo_surface_t* s = cairo_image_surface_create_from_png(config.screenshot.c_str());
  ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(s), 1280);
  EXPECT_EQ(cairo_image_surface_get_height(s), 720);
  EXPECT_EQ(PixelAt(s, 10, 10), 0xff0000u);  // left half red
  EXPECT_EQ(PixelAt(s, 639, 710), 0xff0000u);
  EXPECT_EQ(PixelAt(s, 641, 710), 0x000000u);  // right half black
  EXPECT_EQ(PixelAt(s, 960, 360), 0x0000ffu);  // the masked panel at canvas (480, 0)
  EXPECT_EQ(PixelAt(s, 960, 360 + 60), 0x0000ffu);
  EXPECT_EQ(PixelAt(s, 960, 360 + 75), 0x000000u);   // cut at the mask's edge (100 units = 66.7 px)
  EXPECT_NE(PixelAt(s, 960, 360 - 267), 0x000000u);  // the card back at world (4.8, 4.0)
  cairo_surface_destroy(s);
}

TEST_F(WindowLoop, ResizedWindowIsLaidOutForItsNewSize) {
  TempDir dir;
  FrontEndConfig config;
  config.screenshot = (dir.path / "shot.png").string();
  config.frames = 3;
  auto fe = Open(config);
  Scene scene;
  BuildCanvas(scene);
  // The window changes size while the game runs; 4:3 makes the canvas 1920 x 1440.
  struct Resizer : Behaviour {
    SDL_Window* window = nullptr;
    void Update() override {
      if (Time::frameCount() == 1) SDL_SetWindowSize(window, 960, 720);
    }
  };
  scene.CreateObject("Resizer")->AddComponent<Resizer>()->window = fe->window();
  EXPECT_EQ(fe->Run(scene), 0);
  EXPECT_EQ(scene.input.screenWidth, 960);
  EXPECT_FLOAT_EQ(scene.CanvasSize().y, 1440.0f);
  cairo_surface_t* s = cairo_image_surface_create_from_png(config.screenshot.c_str());
  ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(s), 960);
  EXPECT_EQ(PixelAt(s, 478, 700), 0xff0000u);
  EXPECT_EQ(PixelAt(s, 482, 700), 0x000000u);
  cairo_surface_destroy(s);
}

TEST_F(WindowLoop, ClickReachesTheButtonAndCloseRunsQuitOnce) {
  FrontEndConfig config;
  config.frames = 3;
  auto fe = Open(config);
  Scene scene;
  GameObject* canvas = BuildCanvas(scene);
  int clicks = 0;
  AddButton(scene, canvas, {0, 0}, [&] { ++clicks; });
  scene.CreateObject("Probe")->AddComponent<Probe>()->log = &log;

  // A press and release on the window's centre, then the close button.
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 640;
  e.button.y = 360;
  SDL_PushEvent(&e);
  e.type = SDL_MOUSEBUTTONUP;
  SDL_PushEvent(&e);
  EXPECT_EQ(fe->Run(scene), 0);
  EXPECT_EQ(clicks, 1);

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  log.clear();
  EXPECT_EQ(fe->Run(scene), 0);
  EXPECT_EQ(log, std::vector<std::string>{"quit"});  // no frame after the close, quit delivered once
}

// Two quick clicks on two buttons arriving within one frame, the pointer
// moving between them: each button gets its click (the events after the first
// release wait for the next frame).
TEST_F(WindowLoop, TwoClicksInOneFrameReachTheirOwnButtons) {
  FrontEndConfig config;
  config.frames = 3;
  auto fe = Open(config);
  Scene scene;
  GameObject* canvas = BuildCanvas(scene);
  int clicks[2] = {0, 0};
  for (int i = 0; i < 2; ++i) AddButton(scene, canvas, {i == 0 ? -400.0f : 400.0f, 0}, [&clicks, i] { ++clicks[i]; });
  // The canvas is 1920 wide on the 1280 window: the buttons' centres are at 373 and 907.
  for (int x : {373, 907}) {
    SDL_Event e{};
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = 360;
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = x;
    move.motion.y = 360;
    SDL_PushEvent(&move);
    e.type = SDL_MOUSEBUTTONDOWN;
    SDL_PushEvent(&e);
    e.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&e);
  }
  EXPECT_EQ(fe->Run(scene), 0);
  EXPECT_EQ(clicks[0], 1);
  EXPECT_EQ(clicks[1], 1);
}

TEST_F(WindowLoop, PlatformQuitEndsTheLoopAfterApplicationQuit) {
  FrontEndConfig config;
  config.frames = 50;
  auto fe = Open(config);
  Scene scene;
  auto* probe = scene.CreateObject("Probe")->AddComponent<Probe>();
  probe->log = &log;
  probe->quitAtFrame = 3;
  EXPECT_EQ(fe->Run(scene), 0);
  EXPECT_EQ(fe->stats().ticks, 3u);
  EXPECT_EQ(log, (std::vector<std::string>{"update", "update", "update", "quit"}));
}

TEST_F(WindowLoop, NoFramesRunWhileMinimised) {
  FrontEndConfig config;
  config.frames = 2;
  auto fe = Open(config);
  Scene scene;
  scene.CreateObject("Probe")->AddComponent<Probe>()->log = &log;
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = SDL_GetWindowID(fe->window());
  e.window.event = SDL_WINDOWEVENT_MINIMIZED;
  SDL_PushEvent(&e);
  // The window comes back a little later, from SDL's timer thread.
  SDL_TimerID timer = SDL_AddTimer(
      150,
      [](Uint32, void* id) -> Uint32 {
        SDL_Event r{};
        r.type = SDL_WINDOWEVENT;
        r.window.windowID = static_cast<Uint32>(reinterpret_cast<uintptr_t>(id));
        r.window.event = SDL_WINDOWEVENT_RESTORED;
        SDL_PushEvent(&r);
        return 0;
      },
      reinterpret_cast<void*>(static_cast<uintptr_t>(SDL_GetWindowID(fe->window()))));
  uint64_t t0 = SDL_GetTicks64();
  EXPECT_EQ(fe->Run(scene), 0);
  SDL_RemoveTimer(timer);
  EXPECT_GE(SDL_GetTicks64() - t0, 140u);
  EXPECT_EQ(log, (std::vector<std::string>{"pause", "resume", "update", "update", "quit"}));
}

// Ends a run that would otherwise wait for ever: a failing wake-up shows as
// a run closed by this instead of a test that never ends.
class QuitAfter {
 public:
  explicit QuitAfter(Uint32 ms) {
    id_ = SDL_AddTimer(
        ms,
        [](Uint32, void* fired) -> Uint32 {
          static_cast<std::atomic<bool>*>(fired)->store(true);
          SDL_Event quit{};
          quit.type = SDL_QUIT;
          SDL_PushEvent(&quit);
          return 0;
        },
        &fired_);
  }
  ~QuitAfter() { SDL_RemoveTimer(id_); }
  bool Fired() const { return fired_; }

 private:
  SDL_TimerID id_ = 0;
  std::atomic<bool> fired_{false};
};

// Counts its Updates, noting how many waits without a time limit the loop
// had begun by each, and the frame's time.
struct StillnessProbe : Behaviour {
  SdlFrontEnd* frontEnd = nullptr;
  std::vector<uint64_t> stillWaitsSeen;
  std::vector<float> frameTimes;
  void Update() override {
    stillWaitsSeen.push_back(frontEnd->StillWaits());
    frameTimes.push_back(Time::unscaledDeltaTime());
  }
};

// A still screen: after its first frames the loop waits for an event with no
// time limit, and no frame runs however long nothing happens (the quit comes
// well after the half second the loop once ticked at) until the quit, whose
// one frame counts the whole wait as game time (what the game reads at a
// quit, such as the time since start, includes it).
TEST_F(WindowLoop, AStillScreenWaitsForAnEventWithNoTimeLimit) {
  auto fe = Open(FrontEndConfig{});
  Scene scene;
  BuildCanvas(scene);
  auto* probe = scene.CreateObject("Probe")->AddComponent<StillnessProbe>();
  probe->frontEnd = fe.get();
  QuitAfter watchdog(10000);
  std::atomic<bool> over{false};
  std::thread quitter([&fe, &over] {
    while (fe->StillWaits() == 0 && !over) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (over) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  });
  EXPECT_EQ(fe->Run(scene), 0);
  over = true;
  quitter.join();
  EXPECT_FALSE(watchdog.Fired());
  EXPECT_EQ(fe->stats().lastWaitMilliseconds, -1);  // the wait the quit ended had no limit
  EXPECT_GE(fe->StillWaits(), 1u);
  ASSERT_GE(probe->stillWaitsSeen.size(), 2u);
  // Every frame but the quit's ran before the loop began to wait without a limit.
  for (size_t i = 0; i + 1 < probe->stillWaitsSeen.size(); ++i) EXPECT_EQ(probe->stillWaitsSeen[i], 0u) << i;
  EXPECT_EQ(probe->stillWaitsSeen.back(), 1u);
  EXPECT_GE(probe->frameTimes.back(), 0.7f);
}

// What a still loop must wake for: a behaviour's own time (a countdown kept
// in Update) ends a wait that had a limit; then, still again, the loop waits
// with none until a worker thread hands work to the main thread.
TEST_F(WindowLoop, ABehavioursTimeAndAWorkersHandOverWakeAStillLoop) {
  auto fe = Open(FrontEndConfig{});
  Scene scene;
  BuildCanvas(scene);
  struct Alarm : Behaviour {
    SdlFrontEnd* frontEnd = nullptr;
    std::optional<double> due;
    bool rang = false;
    int waitBefore = 0;  // the time limit of the wait the alarm ended
    uint64_t stillWaitsBefore = 0;
    void Update() override {
      if (!due && Time::frameCount() == 1) due = Time::time() + 0.3;
      if (!due || Time::time() + 1e-9 < *due) return;
      due.reset();
      rang = true;
      waitBefore = frontEnd->stats().lastWaitMilliseconds;
      stillWaitsBefore = frontEnd->StillWaits();
    }
    std::optional<double> NextUpdateTime() const override { return due; }
  };
  auto* alarm = scene.CreateObject("Alarm")->AddComponent<Alarm>();
  alarm->frontEnd = fe.get();
  std::atomic<bool> handedOver{false};
  int waitBeforeHandOver = 0;
  QuitAfter watchdog(10000);
  // Once the alarm has rung and the loop sleeps again (past its frame's
  // cadence), a worker hands over work that ends the run.
  std::atomic<bool> over{false};
  std::thread worker([&] {
    while (fe->StillWaits() == 0 && !over) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (over) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    MainThreadDispatcher::Instance().Enqueue([&] {
      handedOver = true;
      waitBeforeHandOver = fe->stats().lastWaitMilliseconds;
      Application::Quit();
    });
  });
  EXPECT_EQ(fe->Run(scene), 0);
  over = true;
  worker.join();
  EXPECT_FALSE(watchdog.Fired());
  EXPECT_TRUE(alarm->rang);
  EXPECT_GE(alarm->waitBefore, 0);  // a wait with a time limit, for the alarm
  EXPECT_EQ(alarm->stillWaitsBefore, 0u);
  EXPECT_TRUE(handedOver);
  EXPECT_EQ(waitBeforeHandOver, -1);  // the hand-over ended a wait with no limit
  MainThreadDispatcher::Instance().Clear();
}

}  // namespace
