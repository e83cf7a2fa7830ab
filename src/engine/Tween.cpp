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

TweenHandle TweenManager::To(std::function<void()> begin, std::function<void(float)> apply, float duration,
                             const GameObject* target) {
  auto tw = std::make_shared<Tweener>();
  if (target) tw->target_ = target->id();
  tw->onStart_ = std::move(begin);
  tw->apply_ = std::move(apply);
  tw->duration_ = std::max(0.0f, duration);
  tw->startTime_ = now;
  tweens_.push_back(tw);
  return tw;
}

void TweenManager::BeginFrame(double frameTime) {
  now = frameTime;
  boundary_ = tweens_.size();
}

void TweenManager::Advance(float dt) {
  const size_t count = std::min(boundary_, tweens_.size());
  advancing_ = true;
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
    if (tw->elapsed_ + 1e-6f < tw->delay_) continue;
    if (!tw->begun_) {
      tw->begun_ = true;
      if (tw->onStart_) tw->onStart_();
    }
    float run = tw->elapsed_ - tw->delay_;
    float t = tw->duration_ <= 0 ? 1.0f : run / tw->duration_;
    if (t >= 1.0f - 1e-6f) t = 1.0f;
    if (tw->apply_) tw->apply_(ApplyEase(tw->ease_, t));
    if (t >= 1.0f && tw->IsActive()) {
      tw->completed_ = true;
      if (tw->onComplete_) {
        auto fn = std::move(tw->onComplete_);
        fn();
      }
      if (tw->join_) {
        TweenJoinHandle join = std::move(tw->join_);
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
  if (advancing_) return;  // the pass sweeps them out when it ends
  tweens_.clear();
  boundary_ = 0;
}

namespace Tween {
// Each reads its start value in its first step, once its delay has passed:
// it starts from wherever the value is then.
TweenHandle Move(Transform* t, Vector3 to, float duration) {
  auto apply = [t, to, from = std::optional<Vector3>()](float k) mutable {
    if (!from) from = t->position();
    t->SetPosition(Vector3::Lerp(*from, to, k));
  };
  return Scene::Current()->tweens.To(nullptr, std::move(apply), duration, t->gameObject);
}
TweenHandle Scale(Transform* t, Vector3 to, float duration) {
  auto apply = [t, to, from = std::optional<Vector3>()](float k) mutable {
    if (!from) from = t->localScale;
    t->localScale = Vector3::Lerp(*from, to, k);
  };
  return Scene::Current()->tweens.To(nullptr, std::move(apply), duration, t->gameObject);
}
TweenHandle Fade(Graphic* graphic, float to, float duration) {
  auto apply = [graphic, to, from = std::optional<float>()](float k) mutable {
    if (!from) from = graphic->color.a;
    graphic->color.a = *from + (to - *from) * k;
  };
  return Scene::Current()->tweens.To(nullptr, std::move(apply), duration, graphic->gameObject);
}
TweenHandle Delay(float duration) { return Scene::Current()->tweens.To(nullptr, nullptr, duration); }
}  // namespace Tween
