/*
 * Turns canvas rectangles into pixel rectangles, clips and texture sizes, and clock readings into
 * due times, waits and raster budgets. Nothing here keeps state: a result depends on the arguments
 * and, for the mapping, its own three fields. A sprite's rectangle goes through ToPixels and
 * perhaps FitPreserveAspect, then Outside and RasterSize, and BandRect places the pieces of its
 * picture. The loop takes a due time from NextTickTime, a sleep from WaitMilliseconds, and from
 * CadenceBase the time the following tick counts from.
 */
#include "sdl/FrameMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace frontend {

PixelRect CanvasMapping::ToPixels(const Rect& r) const {
  // The rect's corner is bottom-left in canvas units; pixels count from the top.
  return {width / 2.0f + r.x * scale, height / 2.0f - (r.y + r.h) * scale, r.w * scale, r.h * scale};
}

CanvasMapping::Clip CanvasMapping::ToClip(const Rect& canvas) const {
  PixelRect p = ToPixels(canvas);
  float x0 = std::min(p.x, p.x + p.w), x1 = std::max(p.x, p.x + p.w);
  float y0 = std::min(p.y, p.y + p.h), y1 = std::max(p.y, p.y + p.h);
  // Rounding outwards covers partly touched pixels, while 0.001 absorbs float noise: a left edge
  // computed as 99.9998 gives 100, not an extra column at 99.
  int ix0 = std::clamp(static_cast<int>(std::floor(x0 + 0.001f)), 0, width);
  int iy0 = std::clamp(static_cast<int>(std::floor(y0 + 0.001f)), 0, height);
  int ix1 = std::clamp(static_cast<int>(std::ceil(x1 - 0.001f)), 0, width);
  int iy1 = std::clamp(static_cast<int>(std::ceil(y1 - 0.001f)), 0, height);
  return {ix0, iy0, std::max(0, ix1 - ix0), std::max(0, iy1 - iy0)};
}

bool CanvasMapping::Outside(const PixelRect& r, float rotationDegrees) const {
  float cx = r.x + r.w / 2, cy = r.y + r.h / 2;
  float hw = std::abs(r.w) / 2, hh = std::abs(r.h) / 2;
  if (rotationDegrees != 0) {
    float a = rotationDegrees * 3.14159265f / 180.0f;
    float c = std::abs(std::cos(a)), s = std::abs(std::sin(a));
    // Half extents of the upright box around the turned rectangle: 40 by 10 at 90 degrees becomes
    // 10 by 40.
    float nw = hw * c + hh * s, nh = hw * s + hh * c;
    hw = nw;
    hh = nh;
  }
  return cx + hw <= 0 || cy + hh <= 0 || cx - hw >= static_cast<float>(width) || cy - hh >= static_cast<float>(height);
}

PixelRect FitPreserveAspect(const PixelRect& box, float pw, float ph) {
  if (pw <= 0 || ph <= 0 || box.w == 0 || box.h == 0) return box;
  float bw = std::abs(box.w), bh = std::abs(box.h);
  // The tighter side decides: a 50 x 50 picture in a 200 x 100 box has ratios 4 and 2, so it
  // becomes 100 x 100.
  float s = std::min(bw / pw, bh / ph);
  float w = pw * s, h = ph * s;
  float cx = box.x + box.w / 2, cy = box.y + box.h / 2;
  // Keep the sign of a mirrored box.
  if (box.w < 0) w = -w;
  if (box.h < 0) h = -h;
  return {cx - w / 2, cy - h / 2, w, h};
}

PixelSize RasterSize(float w, float h, int maxTexture) {
  int iw = std::max(1, static_cast<int>(std::lround(std::abs(w))));
  int ih = std::max(1, static_cast<int>(std::lround(std::abs(h))));
  if (maxTexture > 0 && (iw > maxTexture || ih > maxTexture)) {
    // One factor for both sides keeps the aspect: 4096 x 1024 under a limit of 2048 gives 2048 x
    // 512. The lower clamp keeps a very thin picture from reaching 0.
    double s = static_cast<double>(maxTexture) / std::max(iw, ih);
    iw = std::clamp(static_cast<int>(iw * s), 1, maxTexture);
    ih = std::clamp(static_cast<int>(ih * s), 1, maxTexture);
  }
  return {iw, ih};
}

uint64_t FrameFingerprint(const std::vector<DrawItem>& items) {
  uint64_t h = HashRenderList(items);
  for (auto& d : items) {
    uint64_t extra = static_cast<uint64_t>(d.bold) | static_cast<uint64_t>(d.preserveAspect) << 1 |
                     static_cast<uint64_t>(d.world) << 2 | static_cast<uint64_t>(d.alignment) << 3 |
                     static_cast<uint64_t>(d.clip.has_value()) << 8;
    // Mixing in the shifted running hash makes the order of the items count, not just their set of
    // flags.
    h ^= extra + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  }
  return h;
}

double FrameIntervalFor(int targetFrameRate) {
  int fps = targetFrameRate > 0 ? std::min(targetFrameRate, 1000) : 60;
  return 1.0 / fps;
}

std::optional<double> NextTickTime(const PaceInput& in) {
  if (in.animating || in.inputPending) return in.lastDue + in.frameInterval;
  if (!in.nextEventDelay) return std::nullopt;
  return in.lastTick + std::max(*in.nextEventDelay, in.frameInterval);
}

// With a 0.016 s interval, a tick due at 10.000 that runs at 10.010 keeps 10.000; one that runs at
// 10.050 restarts from there, so missed frames are not made up in a burst.
double CadenceBase(double due, double now, double frameInterval) { return now - due <= frameInterval ? due : now; }

std::optional<double> RealDelayUntil(std::optional<double> eventTime, double gameTime, float timeScale) {
  if (!eventTime || timeScale <= 0) return std::nullopt;
  return std::max(0.0, (*eventTime - gameTime) / timeScale);
}

double ClampFrameDelta(double elapsed, double maxDelta) { return std::clamp(elapsed, 0.0, maxDelta); }

double FrameDeltaLimit(bool afterStillWait) { return afterStillWait ? std::numeric_limits<double>::infinity() : 0.25; }

int WaitMilliseconds(double seconds) {
  if (seconds <= 0) return 0;
  // Rounding up avoids waking before the tick is due; the tiny subtraction keeps noise just above
  // 16 ms from becoming 17.
  return static_cast<int>(std::ceil(seconds * 1000.0 - 1e-6));
}

PixelRect BandRect(const PixelRect& dst, int rows, int top, int count, bool flipVertical) {
  auto edge = [&](int row) {
    if (row <= 0) return dst.y;
    if (row >= rows) return dst.y + dst.h;
    return std::round(dst.y + dst.h * static_cast<float>(row) / static_cast<float>(rows));
  };
  // Flipping counts rows from the other end: rows 0 to 4 of 10 take edges 6 and 10, the bottom of
  // dst.
  const float y0 = flipVertical ? edge(rows - top - count) : edge(top);
  const float y1 = flipVertical ? edge(rows - top) : edge(top + count);
  return {dst.x, y0, dst.w, y1 - y0};
}

double RasterBudget(double otherWorkSeconds, double frameSeconds, double least, double most) {
  return std::clamp(frameSeconds - otherWorkSeconds, least, most);
}

}  // namespace frontend
