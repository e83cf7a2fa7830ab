#pragma once
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/Math.h"

class Transform;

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

// One running tween. Handles stay valid after the tween ended; Kill() stops it
// without running its completion.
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
  float duration() const { return duration_; }
  double EndTime() const { return startTime_ + delay_ + duration_; }

 private:
  friend class TweenManager;
  std::function<void(float)> apply_;  // eased progress 0..1
  // A move needs no closures: it is the common tween (every card flight).
  Transform* moveTarget_ = nullptr;
  Vector3 moveFrom_{}, moveTo_{};
  std::function<void()> onStart_;  // captures start values when the delay has passed
  std::function<void()> onComplete_;
  TweenJoinHandle join_;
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

class TweenManager {
 public:
  // Generic tween: `begin` runs when the tween starts moving (after its delay),
  // `apply` receives the eased progress.
  TweenHandle To(std::function<void()> begin, std::function<void(float)> apply, float duration);
  // Marks the tweens that exist as the frame begins; only those advance in
  // this frame, so a tween started during a frame first moves in the next one.
  void BeginFrame(double frameTime);
  // Advances the marked tweens; completions may start new ones.
  void Advance(float dt);
  TweenHandle MoveTransform(Transform* target, Vector3 to, float duration);
  // The same move, made in `tw`'s storage when `tw` is the only hold on an
  // ended tween (it has left the list); otherwise a new tween. `tw` is then the new move.
  void MoveTransform(TweenHandle& tw, Transform* target, Vector3 to, float duration);
  std::optional<double> NextEndTime() const;
  size_t ActiveCount() const;
  // Safe from inside a completion: the pass then only skips the killed tweens.
  void KillAll();
  // A shared completion for tweens to join (see Tweener::JoinCompletion).
  static TweenJoinHandle Join(int expected, std::function<void()> done);

  double now = 0;

 private:
  std::vector<TweenHandle> tweens_;
  size_t boundary_ = 0;
  bool advancing_ = false;
};

// Convenience tweens over the current scene's tween manager.
namespace Tween {
TweenHandle Move(Transform* t, Vector3 to, float duration);
TweenHandle Scale(Transform* t, Vector3 to, float duration);
TweenHandle Fade(float* alpha, float to, float duration);
TweenHandle Float(float from, float to, float duration, std::function<void(float)> setter);
// Runs only its completion after `duration` (a pure delay in tween time).
TweenHandle Delay(float duration);
}  // namespace Tween
