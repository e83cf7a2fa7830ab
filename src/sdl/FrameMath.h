#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/RenderList.h"
#include "engine/UI.h"

// The pure arithmetic of the desktop front end: how canvas units land on
// pixels, and when the loop ticks and presents. Kept free of SDL so the
// tests can check it without a display.
namespace frontend {

// A rectangle in drawable pixels, origin at the top-left corner, y down.
struct PixelRect {
  float x = 0, y = 0, w = 0, h = 0;
  bool operator==(const PixelRect&) const = default;
};

// Canvas units (origin at the centre, y up) to drawable pixels of a
// `width` x `height` target at `scale` pixels per canvas unit.
struct CanvasMapping {
  int width = 1280, height = 720;
  float scale = 1;
  PixelRect ToPixels(const Rect& canvas) const;
  // The integer clip rectangle covering a canvas rectangle, clamped to the target.
  struct Clip {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Clip&) const = default;
  };
  Clip ToClip(const Rect& canvas) const;
  // True when a rectangle rotated about its centre misses the target entirely.
  bool Outside(const PixelRect& r, float rotationDegrees) const;
};

// The largest rectangle of the picture's aspect centred in `box`; the box
// itself when the aspect is unknown (a zero size).
PixelRect FitPreserveAspect(const PixelRect& box, float pictureWidth, float pictureHeight);

// Pixel size at which a picture is rasterised for a destination: rounded,
// at least 1, and never above the renderer's texture limit (0: no limit).
struct PixelSize {
  int w = 0, h = 0;
  bool operator==(const PixelSize&) const = default;
};
PixelSize RasterSize(float w, float h, int maxTexture);

// Where rows [top, top + count) of a picture `rows` high land when the whole
// picture is drawn at `dst`, upside down when `flipVertical`. Edges between
// bands are whole pixels, so neighbouring bands meet without a gap or overlap;
// the picture's own edges are dst's.
PixelRect BandRect(const PixelRect& dst, int rows, int top, int count, bool flipVertical);

// Seconds a frame may spend making pictures: what a frame of `frameSeconds`
// leaves after the rest of the last frame's drawing and presenting
// (`otherWorkSeconds`), between `least` (so that pictures still arrive) and
// `most`.
double RasterBudget(double otherWorkSeconds, double frameSeconds, double least, double most);

// A fingerprint of everything on screen: the engine's hash plus the fields it
// leaves out, so a change of weight, alignment or fitting still redraws.
uint64_t FrameFingerprint(const std::vector<DrawItem>& items);

// When the next tick is due. The loop ticks at the full rate while anything
// moves or the pointer is down; otherwise at exactly the next routine wake-up,
// tween end or time a behaviour or the front end asked for, and not at all
// when nothing is due (none: wait for an event, however long). Full-rate
// ticks keep a steady cadence (each one due a frame after the previous was
// due), so the millisecond granularity of waiting does not slow the frame
// rate down.
struct PaceInput {
  double frameInterval = 1.0 / 60;  // from the requested frame rate
  bool animating = false;           // tweens running, pointer held, queued work, an incomplete picture
  bool inputPending = false;        // input arrived since the last tick
  // Real seconds from the last tick to the next thing due, if anything is.
  std::optional<double> nextEventDelay;
  double lastTick = 0;  // when the last tick ran
  double lastDue = 0;   // when it was due
};
std::optional<double> NextTickTime(const PaceInput& in);
// The due time the next tick counts from: its own, unless it ran more than a
// frame late (a stall), when the cadence starts again from now.
double CadenceBase(double due, double now, double frameInterval);
// The frame rate the game asked for, with the platform default for "none".
double FrameIntervalFor(int targetFrameRate);
// Real seconds until a game-time event, or nothing when game time stands still.
std::optional<double> RealDelayUntil(std::optional<double> eventTime, double gameTime, float timeScale);
// The frame time handed to the scene: the real time since the last tick,
// capped so a stall (a dragged window, a debugger) does not jump the clock.
double ClampFrameDelta(double elapsed, double maxDelta = 0.25);
// The cap for ClampFrameDelta: 0.25 s while things move; after a still wait
// none, since the wait is game time like any other (the counters of the
// services and the rating popup keep real time through it, and nothing was
// due before it ended).
double FrameDeltaLimit(bool afterStillWait);
// Milliseconds to wait for events so that a tick due in `seconds` is not early.
int WaitMilliseconds(double seconds);

}  // namespace frontend
