/*
 * Runs timed changes of a position, a scale, an alpha or a custom closure for one scene. The
 * factory methods queue a Tweener through Add, Advance moves the queued ones along, and Begin and
 * Apply read and write the value being changed. BeginFrame has to come before Advance in a frame:
 * it sets the boundary that decides which tweens may move, and Advance resets it to zero. Finished
 * and killed tweens stay in the list until the sweep at the end of the pass.
 */
#include "engine/Tween.h"

#include <algorithm>

#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/UI.h"

TweenJoinHandle TweenManager::Join(int expected, std::function<void()> done) {
  auto join = std::make_shared<TweenJoin>();
  join->expected = expected;
  join->done = std::move(done);
  return join;
}

TweenHandle TweenManager::Add(float duration, const GameObject* target) {
  auto tw = std::make_shared<Tweener>();
  // Keeps the id and not the pointer, so Advance can notice that the object is gone.
  if (target) tw->target_ = target->id();
  // A negative duration becomes 0, and such a tween ends on the first advance that reaches its
  // delay.
  tw->duration_ = std::max(0.0f, duration);
  tw->startTime_ = now;
  tweens_.push_back(tw);
  return tw;
}

TweenHandle TweenManager::To(std::function<void()> begin, std::function<void(float)> apply, float duration,
                             const GameObject* target) {
  TweenHandle tw = Add(duration, target);
  tw->onStart_ = std::move(begin);
  tw->apply_ = std::move(apply);
  return tw;
}

TweenHandle TweenManager::Move(Transform* t, Vector3 to, float duration) {
  TweenHandle tw = Add(duration, t->gameObject);
  tw->value_ = Tweener::Value::Position;
  tw->transform_ = t;
  tw->to_ = to;
  return tw;
}

TweenHandle TweenManager::Scale(Transform* t, Vector3 to, float duration) {
  TweenHandle tw = Add(duration, t->gameObject);
  tw->value_ = Tweener::Value::Scale;
  tw->transform_ = t;
  tw->to_ = to;
  return tw;
}

TweenHandle TweenManager::Fade(Graphic* graphic, float to, float duration) {
  TweenHandle tw = Add(duration, graphic->gameObject);
  tw->value_ = Tweener::Value::Alpha;
  tw->graphic_ = graphic;
  tw->to_.x = to;
  return tw;
}

// Reads the start value only once the delay has passed, so changes made to the object while the
// tween waits are respected.
void Tweener::Begin() {
  switch (value_) {
    case Value::Custom:
      if (onStart_) onStart_();
      break;
    case Value::Position:
      from_ = transform_->position();
      break;
    case Value::Scale:
      from_ = transform_->localScale;
      break;
    case Value::Alpha:
      from_.x = graphic_->color.a;
      break;
  }
}

void Tweener::Apply(float k) {
  switch (value_) {
    case Value::Custom:
      if (apply_) apply_(k);
      break;
    case Value::Position:
      transform_->SetPosition(Vector3::Lerp(from_, to_, k));
      break;
    case Value::Scale:
      transform_->localScale = Vector3::Lerp(from_, to_, k);
      break;
    case Value::Alpha:
      // From 0.2 to 1 with k = 0.5 this gives 0.6. OutBack sends k above 1 on the way, so the
      // value can overshoot its target for a while.
      graphic_->color.a = from_.x + (to_.x - from_.x) * k;
      break;
  }
}

void TweenManager::BeginFrame(double frameTime) {
  now = frameTime;
  boundary_ = tweens_.size();
}

void TweenManager::Advance(float dt) {
  const size_t count = std::min(boundary_, tweens_.size());
  advancing_ = true;
  // Goes by index because a callback may add tweens and reallocate the vector, which would
  // invalidate iterators.
  for (size_t i = 0; i < count; ++i) {
    // The list keeps the tween alive across callbacks: nothing leaves it
    // before the sweep below (KillAll waits for it during the pass).
    Tweener* tw = tweens_[i].get();
    if (!tw->IsActive()) continue;
    if (tw->target_ && !scene_.Find(*tw->target_)) {
      tw->Kill();  // its object is gone: nothing left to change, no completion to run
      continue;
    }
    tw->elapsed_ += dt;
    // The small tolerance absorbs float rounding in the summed frame times, which could otherwise
    // cost one more frame.
    if (tw->elapsed_ + 1e-6f < tw->delay_) continue;
    if (!tw->begun_) {
      tw->begun_ = true;
      tw->Begin();
    }
    // With a delay of 0.2, a duration of 0.5 and 0.3 elapsed, run is 0.1 and t is 0.2, which
    // OutQuad eases to 0.36.
    float run = tw->elapsed_ - tw->delay_;
    float t = tw->duration_ <= 0 ? 1.0f : run / tw->duration_;
    if (t >= 1.0f - 1e-6f) t = 1.0f;
    tw->Apply(ApplyEase(tw->ease_, t));
    // Checked again because the apply closure may have killed this tween, and then no completion
    // may run.
    if (t >= 1.0f && tw->IsActive()) {
      tw->completed_ = true;
      if (tw->onComplete_) {
        // Moved out first, so the closure and what it captured are released after the call even if
        // someone still holds the handle.
        auto fn = std::move(tw->onComplete_);
        fn();
      }
      if (tw->join_) {
        TweenJoinHandle join = std::move(tw->join_);
        // Equality makes the shared completion run once: arrivals beyond the expected number no
        // longer match.
        if (++join->arrived == join->expected && join->done) join->done();
      }
    }
  }
  advancing_ = false;
  std::erase_if(tweens_, [](const TweenHandle& t) { return !t->IsActive(); });
  boundary_ = 0;
}

std::optional<double> TweenManager::NextEndTime() const {
  std::optional<double> best;
  for (auto& t : tweens_) {
    if (!t->IsActive()) continue;
    double e = t->EndTime();
    if (!best || e < *best) best = e;
  }
  return best;
}

size_t TweenManager::ActiveCount() const {
  return std::count_if(tweens_.begin(), tweens_.end(), [](auto& t) { return t->IsActive(); });
}

void TweenManager::KillAll() {
  for (auto& t : tweens_) t->Kill();
  // Clearing here would destroy the tween whose callback is still running.
  if (advancing_) return;  // the pass sweeps them out when it ends
  tweens_.clear();
  boundary_ = 0;
}

namespace Tween {
TweenHandle Move(Transform* t, Vector3 to, float duration) { return Scene::Current()->tweens.Move(t, to, duration); }
TweenHandle Scale(Transform* t, Vector3 to, float duration) { return Scene::Current()->tweens.Scale(t, to, duration); }
TweenHandle Fade(Graphic* graphic, float to, float duration) {
  return Scene::Current()->tweens.Fade(graphic, to, duration);
}
// With neither closures nor a target, Begin and Apply do nothing and only the completion has an
// effect.
TweenHandle Delay(float duration) { return Scene::Current()->tweens.To(nullptr, nullptr, duration); }
}  // namespace Tween
