#include "engine/Tween.h"

#include <algorithm>
#include <cstddef>
#include <new>

#include "engine/Object.h"
#include "engine/Scene.h"

namespace {
// Tweens and joins are made and dropped by the hundred each round: their
// blocks (object and count together) go back to a free list of their size
// instead of the heap. Lists are per thread; blocks are never returned.
// Under the address sanitizer every block goes through the heap, so that a
// tween used after its release is still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPoolBlocks = false;
#else
constexpr bool kPoolBlocks = true;
#endif

template <size_t Size>
class BlockPool {
 public:
  static void* Take() {
    if (!kPoolBlocks) return ::operator new(Size);
    if (Node* n = head_) {
      head_ = n->next;
      return n;
    }
    return ::operator new(Size);
  }
  static void Give(void* p) {
    if (!kPoolBlocks) {
      ::operator delete(p);
      return;
    }
    Node* n = static_cast<Node*>(p);
    n->next = head_;
    head_ = n;
  }

 private:
  struct Node {
    Node* next;
  };
  static_assert(Size >= sizeof(Node));
  static inline thread_local Node* head_ = nullptr;
};

template <class T>
struct PoolAllocator {
  using value_type = T;
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
  PoolAllocator() = default;
  template <class U>
  PoolAllocator(const PoolAllocator<U>&) {}
  T* allocate(size_t n) {
    if (n != 1) return std::allocator<T>().allocate(n);
    return static_cast<T*>(BlockPool<sizeof(T)>::Take());
  }
  void deallocate(T* p, size_t n) {
    if (n != 1) return std::allocator<T>().deallocate(p, n);
    BlockPool<sizeof(T)>::Give(p);
  }
  template <class U>
  bool operator==(const PoolAllocator<U>&) const {
    return true;
  }
};
}  // namespace

TweenJoinHandle TweenManager::Join(int expected, std::function<void()> done) {
  auto join = std::allocate_shared<TweenJoin>(PoolAllocator<TweenJoin>());
  join->expected = expected;
  join->done = std::move(done);
  return join;
}

TweenHandle TweenManager::To(std::function<void()> begin, std::function<void(float)> apply, float duration) {
  auto tw = std::allocate_shared<Tweener>(PoolAllocator<Tweener>());
  tw->onStart_ = std::move(begin);
  tw->apply_ = std::move(apply);
  tw->duration_ = std::max(0.0f, duration);
  tw->startTime_ = now;
  tweens_.push_back(tw);
  return tw;
}

TweenHandle TweenManager::MoveTransform(Transform* target, Vector3 to, float duration) {
  auto tw = std::allocate_shared<Tweener>(PoolAllocator<Tweener>());
  tw->moveTarget_ = target;
  tw->moveTo_ = to;
  tw->duration_ = std::max(0.0f, duration);
  tw->startTime_ = now;
  tweens_.push_back(tw);
  return tw;
}

void TweenManager::MoveTransform(TweenHandle& tw, Transform* target, Vector3 to, float duration) {
  if (!tw || tw.use_count() != 1 || tw->IsActive()) {
    tw = MoveTransform(target, to, duration);
    return;
  }
  Tweener& t = *tw;
  // An ended move has mostly nothing left in these: clear only what is set.
  if (t.apply_) t.apply_ = nullptr;
  if (t.onStart_) t.onStart_ = nullptr;
  if (t.onComplete_) t.onComplete_ = nullptr;
  if (t.join_) t.join_.reset();
  t.moveTarget_ = target;
  t.moveFrom_ = {};
  t.moveTo_ = to;
  t.duration_ = std::max(0.0f, duration);
  t.delay_ = 0;
  t.elapsed_ = 0;
  t.startTime_ = now;
  t.ease_ = Ease::OutQuad;
  t.killed_ = false;
  t.completed_ = false;
  t.begun_ = false;
  tweens_.push_back(tw);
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
    tw->elapsed_ += dt;
    if (tw->elapsed_ + 1e-6f < tw->delay_) continue;
    if (!tw->begun_) {
      tw->begun_ = true;
      if (tw->onStart_) tw->onStart_();
      if (tw->moveTarget_) tw->moveFrom_ = tw->moveTarget_->position();
    }
    float run = tw->elapsed_ - tw->delay_;
    float t = tw->duration_ <= 0 ? 1.0f : run / tw->duration_;
    if (t >= 1.0f - 1e-6f) t = 1.0f;
    if (tw->moveTarget_)
      tw->moveTarget_->SetPosition(Vector3::Lerp(tw->moveFrom_, tw->moveTo_, ApplyEase(tw->ease_, t)));
    else if (tw->apply_)
      tw->apply_(ApplyEase(tw->ease_, t));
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
TweenHandle Move(Transform* t, Vector3 to, float duration) {
  return Scene::Current()->tweens.MoveTransform(t, to, duration);
}
TweenHandle Scale(Transform* t, Vector3 to, float duration) {
  auto from = std::make_shared<Vector3>();
  return Scene::Current()->tweens.To([t, from] { *from = t->localScale; },
                                     [t, from, to](float k) { t->localScale = Vector3::Lerp(*from, to, k); }, duration);
}
TweenHandle Fade(float* alpha, float to, float duration) {
  auto from = std::make_shared<float>();
  return Scene::Current()->tweens.To([alpha, from] { *from = *alpha; },
                                     [alpha, from, to](float k) { *alpha = *from + (to - *from) * k; }, duration);
}
TweenHandle Float(float from, float to, float duration, std::function<void(float)> setter) {
  return Scene::Current()->tweens.To(
      nullptr, [from, to, setter](float k) { setter(from + (to - from) * k); }, duration);
}
TweenHandle Delay(float duration) { return Scene::Current()->tweens.To(nullptr, nullptr, duration); }
}  // namespace Tween
