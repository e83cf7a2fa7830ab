#pragma once
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"

class Graphic;
class Scene;

// One completion shared by several tweens: `done` runs once, when the
// `expected`-th of them has completed. A killed tween never counts.
struct TweenJoin {
  int arrived = 0;
  int expected = 0;
  std::function<void()> done;
};
using TweenJoinHandle = std::shared_ptr<TweenJoin>;

enum class Ease { Linear, OutQuad, InQuad, InOutQuad, OutBack };
// Inline: it runs for every tween in every frame.
inline float ApplyEase(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::OutQuad:
      return 1 - (1 - t) * (1 - t);
    case Ease::InQuad:
      return t * t;
    case Ease::InOutQuad:
      return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Ease::OutBack: {
      const float c1 = 1.70158f, c3 = c1 + 1;
      float u = t - 1;
      return 1 + c3 * u * u * u + c1 * u * u;
    }
  }
  return t;
}

// One running tween. Handles stay valid after the tween ended. Kill() stops it
// without running its completion; so does the end of its target object: a
// tween on an object that is gone touches nothing, not even through its completion.
class Tweener {
 public:
  Tweener* OnComplete(std::function<void()> fn) {
    onComplete_ = std::move(fn);
    return this;
  }
  // Counts this tween's completion into `join` (after its own OnComplete, if any).
  Tweener* JoinCompletion(TweenJoinHandle join) {
    join_ = std::move(join);
    return this;
  }
  Tweener* SetEase(Ease e) {
    ease_ = e;
    return this;
  }
  Tweener* SetDelay(float seconds) {
    delay_ = seconds;
    return this;
  }
  void Kill() { killed_ = true; }
  bool IsActive() const { return !killed_ && !completed_; }
  bool IsComplete() const { return completed_; }
  double EndTime() const { return startTime_ + delay_ + duration_; }

 private:
  friend class TweenManager;
  // What the tween changes. A custom one runs its closures; the others take
  // their start value once the delay has passed and carry it to `to_`.
  enum class Value : uint8_t { Custom, Position, Scale, Alpha };
  void Begin();
  void Apply(float k);  // eased progress 0..1

  Value value_ = Value::Custom;
  Transform* transform_ = nullptr;  // Position, Scale
  Graphic* graphic_ = nullptr;      // Alpha, in the x of from_ and to_
  Vector3 from_{};
  Vector3 to_{};
  std::function<void()> onStart_;     // Custom: runs when the tween starts moving
  std::function<void(float)> apply_;  // Custom: receives the eased progress
  std::function<void()> onComplete_;
  TweenJoinHandle join_;
  std::optional<ObjectId> target_;  // looked up each frame, never held
  float duration_ = 0;
  float delay_ = 0;
  float elapsed_ = 0;
  double startTime_ = 0;
  Ease ease_ = Ease::OutQuad;
  bool killed_ = false;
  bool completed_ = false;
  bool begun_ = false;
};
using TweenHandle = std::shared_ptr<Tweener>;

// The tweens of one scene, advanced by its frame loop.
class TweenManager {
 public:
  explicit TweenManager(const Scene& scene) : scene_(scene) {}
  TweenManager(const TweenManager&) = delete;

  // Generic tween: `begin` runs when the tween starts moving (after its delay),
  // `apply` receives the eased progress. With a `target` object, the tween ends
  // as if killed once that object is destroyed: neither runs again.
  TweenHandle To(std::function<void()> begin, std::function<void(float)> apply, float duration,
                 const GameObject* target = nullptr);
  // A transform's world position or local scale, a graphic's alpha, from
  // wherever it is when the tween starts moving. Each targets the object it changes.
  TweenHandle Move(Transform* t, Vector3 to, float duration);
  TweenHandle Scale(Transform* t, Vector3 to, float duration);
  TweenHandle Fade(Graphic* graphic, float to, float duration);
  // Marks the tweens that exist as the frame begins; only those advance in
  // this frame, so a tween started during a frame first moves in the next one.
  void BeginFrame(double frameTime);
  // Advances the marked tweens; completions may start new ones.
  void Advance(float dt);
  std::optional<double> NextEndTime() const;
  size_t ActiveCount() const;
  // Safe from inside a completion: the pass then only skips the killed tweens.
  void KillAll();
  // A shared completion for tweens to join (see Tweener::JoinCompletion).
  static TweenJoinHandle Join(int expected, std::function<void()> done);

  double now = 0;

 private:
  // A new tween of `duration`, registered to advance from the next frame on.
  TweenHandle Add(float duration, const GameObject* target);
  const Scene& scene_;  // where targets are looked up
  std::vector<TweenHandle> tweens_;
  size_t boundary_ = 0;
  bool advancing_ = false;
};

// Convenience tweens over the current scene's tween manager. Each targets the
// object it changes (the transform's or the graphic's).
namespace Tween {
TweenHandle Move(Transform* t, Vector3 to, float duration);
TweenHandle Scale(Transform* t, Vector3 to, float duration);
TweenHandle Fade(Graphic* graphic, float to, float duration);  // the colour's alpha
// Runs only its completion after `duration` (a pure delay in tween time).
TweenHandle Delay(float duration);
}  // namespace Tween
