// The sound effects, synthesized: a soft tick for buttons, paper-like flicks
// of filtered noise for cards, with a low thump when a card lands.

#include "sdl/art/Sounds.h"

#include <algorithm>
#include <cmath>

namespace art {

namespace {

// Xorshift generator: the same seed yields the same sequence, so a clip comes out with identical
// noise each time it is made.
class Noise {
 public:
  // A zero state would stay zero through every shift and xor, so seed 0 becomes 1.
  explicit Noise(uint32_t seed) : state_(seed ? seed : 1u) {}
  // Uniform in -1..1.
  float Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // The low 24 bits map 0 to -1 and 0xFFFFFF to 1.
    return static_cast<float>(state_ & 0xFFFFFF) / 8388607.5f - 1.0f;
  }

 private:
  uint32_t state_;
};

// Band-pass biquad whose centre can move from sample to sample.
class BandPass {
 public:
  float Process(float x, double centre, double q, double rate) {
    // The centre is held below half the sample rate: at 8000 Hz a requested 5000 Hz becomes 3600.
    const double w0 = 2 * M_PI * std::min(centre, rate * 0.45) / rate;
    const double alpha = std::sin(w0) / (2 * q);
    const double a0 = 1 + alpha;
    const double b0 = alpha / a0, b2 = -alpha / a0;
    const double a1 = -2 * std::cos(w0) / a0, a2 = (1 - alpha) / a0;
    // There is no x1_ term because a band-pass has b1 = 0; x1_ is kept only to become x2_ on the
    // next call.
    const double y = b0 * x + b2 * x2_ - a1 * y1_ - a2 * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return static_cast<float>(y);
  }

 private:
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Linear rise to 1 over attack seconds, then exponential fall; decay is the time to drop to 1/e,
// not the total length.
double Envelope(double t, double attack, double decay) {
  if (t < 0) return 0;
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / decay);
}

// One flick of a card edge: a burst of band-passed noise sweeping down.
void AddFlick(std::vector<float>& out, int rate, double start, double amplitude, double fromHz, double toHz,
              double decay, uint32_t seed) {
  Noise noise(seed);
  BandPass filter;
  // Seven decay times leave the envelope near a thousandth of its peak, so cutting off there is
  // inaudible.
  const double length = decay * 7;
  const size_t first = static_cast<size_t>(start * rate);
  const size_t count = static_cast<size_t>(length * rate);
  // Adds to what is already in the buffer, and drops whatever would run past its end.
  for (size_t i = 0; i < count && first + i < out.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const double centre = fromHz + (toHz - fromHz) * std::min(1.0, t / length);
    out[first + i] +=
        static_cast<float>(amplitude * Envelope(t, 0.002, decay) * filter.Process(noise.Next(), centre, 1.1, rate));
  }
}

void AddThump(std::vector<float>& out, int rate, double start, double amplitude, double fromHz, double toHz,
              double decay) {
  const size_t first = static_cast<size_t>(start * rate);
  double phase = 0;
  for (size_t i = first; i < out.size(); ++i) {
    const double t = static_cast<double>(i - first) / rate;
    const double hz = toHz + (fromHz - toHz) * std::exp(-t / 0.02);
    // The pitch glides, so phase is accumulated per sample; sin(2 * pi * hz * t) with a changing
    // hz would bend the sweep.
    phase += 2 * M_PI * hz / rate;
    out[i] += static_cast<float>(amplitude * Envelope(t, 0.001, decay) * std::sin(phase));
  }
}

void AddTone(std::vector<float>& out, int rate, double amplitude, double hz, double decay) {
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    out[i] += static_cast<float>(amplitude * Envelope(t, 0.0005, decay) * std::sin(2 * M_PI * hz * t));
  }
}

// Modifies the buffer in place, then scales its peak to 55% of full range, so amplitudes passed to
// the Add functions matter only relative to each other within a clip.
std::vector<int16_t> Finish(std::vector<float>& buffer, int rate) {
  // Short fade at the end so a clip never stops on a click.
  const size_t fade = std::min(buffer.size(), static_cast<size_t>(rate * 0.004));
  for (size_t i = 0; i < fade; ++i) buffer[buffer.size() - 1 - i] *= static_cast<float>(i) / fade;
  float peak = 0;
  for (float v : buffer) peak = std::max(peak, std::fabs(v));
  // A silent buffer gets gain 0 instead of a division by zero.
  const float gain = peak > 0 ? 0.55f * 32767.0f / peak : 0.0f;
  std::vector<int16_t> samples(buffer.size());
  for (size_t i = 0; i < buffer.size(); ++i)
    samples[i] = static_cast<int16_t>(std::lround(std::clamp(buffer[i] * gain, -32767.0f, 32767.0f)));
  return samples;
}

}  // namespace

// Each name here needs its own branch in SynthesizeClip, which compares exactly, case included.
std::vector<std::string> ClipNames() { return {"Click", "Deal", "Flip", "TouchCard"}; }

std::vector<int16_t> SynthesizeClip(const std::string& name, int sampleRate) {
  if (sampleRate <= 0) return {};
  // Zero-filled, as the Add functions mix by summing; the extra sample keeps it non-empty at very
  // low rates.
  auto buffer = [&](double seconds) { return std::vector<float>(static_cast<size_t>(seconds * sampleRate) + 1); };
  if (name == "Click") {
    std::vector<float> out = buffer(0.05);
    AddTone(out, sampleRate, 0.55, 1850, 0.006);
    AddTone(out, sampleRate, 0.35, 920, 0.011);
    AddFlick(out, sampleRate, 0, 0.6, 5000, 3000, 0.0015, 7);
    return Finish(out, sampleRate);
  }
  if (name == "Deal") {
    std::vector<float> out = buffer(0.12);
    AddFlick(out, sampleRate, 0, 1.0, 4200, 1600, 0.017, 11);
    AddThump(out, sampleRate, 0.004, 0.12, 240, 170, 0.018);
    return Finish(out, sampleRate);
  }
  if (name == "TouchCard") {
    std::vector<float> out = buffer(0.1);
    AddFlick(out, sampleRate, 0, 0.8, 1900, 1000, 0.012, 23);
    AddThump(out, sampleRate, 0.002, 0.35, 170, 110, 0.022);
    return Finish(out, sampleRate);
  }
  if (name == "Flip") {
    std::vector<float> out = buffer(0.3);
    // Gaps shrink from 52 to 45 ms, so the flicks speed up; each lasts 77 ms and overlaps the
    // next, with its own seed so the noise differs.
    const double starts[] = {0, 0.052, 0.101, 0.148, 0.193};
    for (int i = 0; i < 5; ++i)
      AddFlick(out, sampleRate, starts[i], 1.0 - 0.1 * i, 3400 - 150 * i, 1800, 0.011, 31 + i);
    AddThump(out, sampleRate, 0.2, 0.15, 200, 140, 0.02);
    return Finish(out, sampleRate);
  }
  return {};
}

}  // namespace art
