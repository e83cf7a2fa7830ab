#include "engine/Random.h"

#include <chrono>
#include <cstring>

namespace {
uint64_t ClockSeed() { return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()); }

// The 64-bit Mersenne Twister, number for number the standard library's
// mt19937_64 (a test holds it to that), defined here so that a draw inlines
// into the loops below instead of being a call per number. A refill also
// tempers the whole block, two numbers at a time: every number of a block is
// drawn sooner or later, and a draw is then a load.
class Twister {
 public:
  explicit Twister(uint64_t seed) { Seed(seed); }

  void Seed(uint64_t seed) {
    x_[0] = seed;
    for (size_t i = 1; i < kN; ++i) x_[i] = 6364136223846793005ULL * (x_[i - 1] ^ (x_[i - 1] >> 62)) + i;
    p_ = kN;
  }

  uint64_t operator()() {
    if (p_ >= kN) Refill();
    return out_[p_++];
  }

  // Hands up to `most` of the next numbers, in order, to `use`; at least one
  // when `most` is not 0. One pass over the block, without a check per number.
  template <typename Use>
  void Take(size_t most, Use&& use) {
    if (p_ >= kN) Refill();
    size_t p = p_;
    const size_t end = p + (most < kN - p ? most : kN - p);
    for (; p < end; ++p) use(out_[p]);
    p_ = p;
  }

 private:
  static constexpr size_t kN = 312, kM = 156;
  static constexpr uint64_t kUpper = ~uint64_t{0} << 31, kLower = ~kUpper;
  static constexpr uint64_t kMatrix = 0xB5026F5AA96619E9ULL;

  // Two lanes: plain SSE2 on x86-64, and what the target offers elsewhere.
  using Pair = uint64_t __attribute__((vector_size(16)));
  static Pair Load(const uint64_t* at) {
    Pair v;
    std::memcpy(&v, at, sizeof v);
    return v;
  }
  static void Store(uint64_t* at, Pair v) { std::memcpy(at, &v, sizeof v); }

  // Written once for a number and for a pair.
  template <class T>
  static T Temper(T z) {
    z ^= (z >> 29) & 0x5555555555555555ULL;
    z ^= (z << 17) & 0x71D67FFFEDA60000ULL;
    z ^= (z << 37) & 0xFFF7EEE000000000ULL;
    return z ^ (z >> 43);
  }

  // The low bit picks the matrix by a mask: a branch on it is a coin toss.
  template <class T>
  static T Twist(T from, T high, T low) {
    T y = (high & kUpper) | (low & kLower);
    return from ^ (y >> 1) ^ (kMatrix & (0 - (y & 1)));
  }

  // Once every kN numbers. Pairs read their "from" numbers kM places away
  // (new ones in the second half, written a pass earlier) and their next
  // numbers one place on (not yet written): a pair at k and k + 1 reads
  // k + 1 and k + 2 before writing k and k + 1.
  void Refill() {
    static_assert(kM % 2 == 0 && kN % 2 == 0);
    for (size_t k = 0; k < kN - kM; k += 2) Store(&x_[k], Twist(Load(&x_[k + kM]), Load(&x_[k]), Load(&x_[k + 1])));
    size_t k = kN - kM;
    for (; k + 2 < kN; k += 2) Store(&x_[k], Twist(Load(&x_[k + kM - kN]), Load(&x_[k]), Load(&x_[k + 1])));
    x_[kN - 2] = Twist(x_[kM - 2], x_[kN - 2], x_[kN - 1]);
    x_[kN - 1] = Twist(x_[kM - 1], x_[kN - 1], x_[0]);
    for (k = 0; k < kN; k += 2) Store(&out_[k], Temper(Load(&x_[k])));
    p_ = 0;
  }

  uint64_t x_[kN];
  uint64_t out_[kN];  // x_ tempered: the numbers handed out
  size_t p_ = kN;
};

struct Generator {
  Twister engine{ClockSeed()};
  std::function<int(int, int)> source;
};

Generator& Gen() {
  static Generator g;
  return g;
}

// Simple rejection keeps the result exactly uniform: draws at or above the
// largest multiple of the span are thrown away.
constexpr uint64_t LimitFor(uint64_t span) { return UINT64_MAX - UINT64_MAX % span; }

inline uint64_t Below(Twister& e, uint64_t span, uint64_t limit) {
  uint64_t v;
  do v = e();
  while (v >= limit);
  return v % span;
}

// In 64 bits: with a span wider than INT_MAX the offset alone does not fit an int.
inline int At(int min, uint64_t offset) {
  return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(offset));
}

// Range's draws `count` times, a run of the block at a time. A rejected draw
// leaves its slot to the next number; the slot is written either way.
template <typename Mod>
void FillBelow(Twister& e, int min, uint64_t limit, int* out, size_t count, Mod mod) {
  size_t i = 0;
  while (i < count) {
    e.Take(count - i, [&](uint64_t v) {
      out[i] = At(min, mod(v));
      i += v < limit;
    });
  }
}

// A span known here turns the remainder and the bound into constants; the
// shuffle asks for percentages.
constexpr uint64_t kPercent = 100;
constexpr uint64_t kPercentLimit = LimitFor(kPercent);
}  // namespace

namespace Random {
int Range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  Generator& g = Gen();
  if (g.source) return g.source(min, maxExclusive);
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
  if (span == kPercent) return At(min, Below(g.engine, kPercent, kPercentLimit));
  return At(min, Below(g.engine, span, LimitFor(span)));
}

void Fill(int min, int maxExclusive, int* out, size_t count) {
  if (maxExclusive <= min) {
    for (size_t i = 0; i < count; ++i) out[i] = min;
    return;
  }
  Generator& g = Gen();
  if (g.source) {
    for (size_t i = 0; i < count; ++i) out[i] = g.source(min, maxExclusive);
    return;
  }
  Twister& e = g.engine;
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
  if (span == kPercent)
    FillBelow(e, min, kPercentLimit, out, count, [](uint64_t v) { return v % kPercent; });
  else
    FillBelow(e, min, LimitFor(span), out, count, [span](uint64_t v) { return v % span; });
}

void Seed(uint64_t seed) { Gen().engine.Seed(seed); }
void SeedFromClock() { Gen().engine.Seed(ClockSeed()); }
void SetSource(std::function<int(int, int)> source) { Gen().source = std::move(source); }
}  // namespace Random
