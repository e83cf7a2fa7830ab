/*
 * Exercises the engine's frame loop, routines, tweens, main-thread queue, input, UI layout, rich
 * text, render list and per-scene singletons through small scenes built in code. Most cases create
 * objects in the fixture's scene, step its simulated clock with Tick, StepFrames, StepSeconds or
 * AdvanceToNextEvent, and compare a shared trace of strings or plain counters with what should
 * have happened by then. Time passes only through those calls, so nothing sleeps and each timing
 * below can be worked out on paper. Static calls such as Tween::Move, RunAfter and
 * Physics::Raycast take no scene and act on the current one, a role a newly built Scene takes
 * over. Cases that build a second Scene therefore end with scene.MakeCurrent().
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/RunAfter.h"
#include "common/Singleton.h"
#include "engine/Dispatcher.h"
#include "engine/Render.h"
#include "engine/RenderList.h"
#include "engine/RichText.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/UI.h"

namespace {
// Behaviours are built inside AddComponent and hold no reference to the fixture, so they reach its
// trace through this pointer. It is set only between SetUp and TearDown; a Recorder hook running
// outside that span would dereference null.
std::vector<std::string>* gTrace = nullptr;

// Writes the tag and the hook's name into the trace for each hook it receives, so a whole frame
// can be compared as one list of strings.
struct Recorder : Behaviour {
  std::string tag;
  explicit Recorder(std::string t) : tag(std::move(t)) {}
  void Awake() override { gTrace->push_back(tag + ".Awake"); }
  void Start() override { gTrace->push_back(tag + ".Start"); }
  void Update() override { gTrace->push_back(tag + ".Update"); }
  // One hook carries both directions: true is logged as Pause, false as Resume.
  void OnApplicationPause(bool p) override { gTrace->push_back(tag + (p ? ".Pause" : ".Resume")); }
  void OnApplicationQuit() override { gTrace->push_back(tag + ".Quit"); }
};

class EngineTest : public ::testing::Test {
 protected:
  // Declared before the scene, so it is destroyed after it. Routines and callbacks held by the
  // scene keep raw pointers to this vector.
  std::vector<std::string> trace;
  Scene scene;
  void SetUp() override { gTrace = &trace; }
  void TearDown() override { gTrace = nullptr; }
};

Routine Stepper(std::vector<std::string>* log, double wait, int steps) {
  for (int i = 0; i < steps; ++i) {
    log->push_back("step" + std::to_string(i));
    co_await WaitSeconds(wait);
  }
  log->push_back("done");
}
}  // namespace

TEST_F(EngineTest, FrameRunsUpdatesInCreationOrderThenRoutinesThenTweensThenQueue) {
  // Awake runs inside AddComponent, before any Tick, which is why both Awakes lead the expected
  // trace.
  scene.CreateObject("a")->AddComponent<Recorder>("a");
  scene.CreateObject("b")->AddComponent<Recorder>("b");
  // The lambda captures nothing and takes the trace as a parameter. The closure is a temporary
  // that dies at the end of this statement, so a capture would dangle after the first co_await,
  // while parameters live on in the coroutine's frame.
  scene.StartRoutine([](std::vector<std::string>* t) -> Routine {
    // Without this wait the push would happen inside StartRoutine, ahead of the first Start.
    co_await WaitNextFrame{};
    t->push_back("routine");
  }(&trace));
  // Shorter than the 1/60 s frame below, so it completes within that single Tick.
  Tween::Delay(0.001f)->OnComplete([this] { trace.push_back("tween"); });
  MainThreadDispatcher::Instance().Enqueue([this] { trace.push_back("queue"); });
  scene.Tick(1.0 / 60);
  // Start is not a separate pass: each behaviour gets its Start directly before its own first
  // Update, so a.Update comes before b.Start.
  std::vector<std::string> expected{"a.Awake",  "b.Awake", "a.Start", "a.Update", "b.Start",
                                    "b.Update", "routine", "tween",   "queue"};
  EXPECT_EQ(trace, expected);
}

TEST_F(EngineTest, DisabledAndInactiveBehavioursDoNotUpdate) {
  auto* a = scene.CreateObject("a")->AddComponent<Recorder>("a");
  auto* parent = scene.CreateObject("p");
  auto* b = scene.CreateObject("b", &parent->transform)->AddComponent<Recorder>("b");
  // Two ways of being silent: a is disabled itself, while b is enabled but sits under an inactive
  // parent.
  a->enabled = false;
  parent->SetActive(false);
  trace.clear();
  scene.Tick(0.016);
  EXPECT_TRUE(trace.empty());
  parent->SetActive(true);
  scene.Tick(0.016);
  // The Start held back from b arrives in the first frame it is live. Nothing comes from a, which
  // is still disabled.
  EXPECT_EQ(trace, (std::vector<std::string>{"b.Start", "b.Update"}));
  (void)b;
}

// A behaviour with a Start and no Update of its own starts once, in its turn,
// the first frame it is live; the ones after it still run in that same pass.
TEST_F(EngineTest, BehaviourWithOnlyAStartStartsOnceInItsTurn) {
  // Overrides Start alone, so the trace shows whether a behaviour without its own Update still
  // gets its turn.
  struct Starter : Behaviour {
    std::string tag;
    explicit Starter(std::string t) : tag(std::move(t)) {}
    void Start() override { gTrace->push_back(tag + ".Start"); }
  };
  scene.CreateObject("a")->AddComponent<Recorder>("a");
  scene.CreateObject("s1")->AddComponent<Starter>("s1");
  scene.CreateObject("s2")->AddComponent<Starter>("s2");
  auto* late = scene.CreateObject("late");
  late->SetActive(false);
  // Added while its object is inactive, yet it keeps its place between s2 and b. Once activated it
  // starts there, not at the end of the pass.
  late->AddComponent<Starter>("late");
  scene.CreateObject("b")->AddComponent<Recorder>("b");
  using Trace = std::vector<std::string>;

  trace.clear();
  scene.Tick(0.016);
  EXPECT_EQ(trace, (Trace{"a.Start", "a.Update", "s1.Start", "s2.Start", "b.Start", "b.Update"}));

  trace.clear();
  late->SetActive(true);
  scene.Tick(0.016);
  EXPECT_EQ(trace, (Trace{"a.Update", "late.Start", "b.Update"}));

  trace.clear();
  scene.Tick(0.016);
  EXPECT_EQ(trace, (Trace{"a.Update", "b.Update"}));
}

// One pass over the behaviours in the order they were added: what an earlier
// Update shows, hides, disables, reparents or destroys counts for the later
// ones in the same pass; one added during the pass waits for the next frame.
TEST_F(EngineTest, FrameVisitsActiveBehavioursInCreationOrder) {
  // A Recorder that can run one action from within its Update, in order to change the scene in the
  // middle of a pass.
  struct Actor : Recorder {
    using Recorder::Recorder;
    std::function<void()> once;
    void Update() override {
      Recorder::Update();
      // The action is moved out before it is called, so it runs in one frame only and may set a
      // new one for the next. The Update is logged first, so whatever the action logs follows
      // a.Update.
      if (auto f = std::exchange(once, nullptr)) f();
    }
  };
  // The two inactive parents serve different ends: hidden is switched on later to reveal b, while
  // off stays inactive so that moving e under it silences e.
  auto* hidden = scene.CreateObject("hidden");
  hidden->SetActive(false);
  auto* off = scene.CreateObject("off");
  off->SetActive(false);
  auto* a = scene.CreateObject("a")->AddComponent<Actor>("a");
  auto* b = scene.CreateObject("b", &hidden->transform)->AddComponent<Recorder>("b");
  auto* c = scene.CreateObject("c")->AddComponent<Recorder>("c");
  auto* d = scene.CreateObject("d")->AddComponent<Recorder>("d");
  a->gameObject->AddComponent<Recorder>("a2");  // added last, so it runs last, on the first object
  Recorder* e = nullptr;
  using Trace = std::vector<std::string>;

  trace.clear();
  scene.Tick(0.016);
  // b is absent because its parent is hidden. Its Awake already ran when it was added, so only
  // Start and Update are still owed to it.
  EXPECT_EQ(trace,
            (Trace{"a.Start", "a.Update", "c.Start", "c.Update", "d.Start", "d.Update", "a2.Start", "a2.Update"}));

  trace.clear();
  // Runs in the first behaviour's Update, so all of its changes meet behaviours that have not had
  // their turn yet.
  a->once = [&] {
    hidden->SetActive(true);
    c->gameObject->SetActive(false);
    scene.Destroy(d->gameObject);
    e = scene.CreateObject("e")->AddComponent<Recorder>("e");
  };
  scene.Tick(0.016);
  // b, now shown, starts in this same pass; c and d drop out of it. e is awake at once, since
  // Awake belongs to AddComponent, but its Start waits for the next frame.
  EXPECT_EQ(trace, (Trace{"a.Update", "e.Awake", "b.Start", "b.Update", "a2.Update"}));

  trace.clear();
  scene.Tick(0.016);
  EXPECT_EQ(trace, (Trace{"a.Update", "b.Update", "a2.Update", "e.Start", "e.Update"}));

  trace.clear();
  a->once = [&] {
    b->enabled = false;
    c->gameObject->SetActive(true);
    d->gameObject->SetActive(true);  // destroyed: inactive for good
    e->transform().SetParent(&off->transform);
  };
  scene.Tick(0.016);
  // c comes back without a second Start, having had its own in the first frame. b is disabled, d
  // stays dead and e now hangs below an inactive parent.
  EXPECT_EQ(trace, (Trace{"a.Update", "c.Update", "a2.Update"}));
}

TEST_F(EngineTest, RoutineWaitsGameTimeAndRunsUpToFirstWaitAtStart) {
  scene.StartRoutine(Stepper(&trace, 0.1, 3));
  EXPECT_EQ(trace, std::vector<std::string>{"step0"});
  scene.StepFrames(5);  // 0.083 s
  EXPECT_EQ(trace.size(), 1u);
  scene.StepFrames(1);  // 0.1 s reached
  EXPECT_EQ(trace.size(), 2u);
  // More than enough for the two waits still open, which end 0.2 s after this point.
  scene.StepSeconds(1.0);
  EXPECT_EQ(trace.back(), "done");
  // A routine that runs to its end is dropped from the count without a stop.
  EXPECT_EQ(scene.routines.Count(), 0u);
}

TEST_F(EngineTest, StoppedRoutineNeverResumes) {
  RoutineHandle h = scene.StartRoutine(Stepper(&trace, 0.1, 5));
  // Stops between two wake-ups: the one at 0.1 s has passed and the one at 0.2 s is still pending.
  scene.StepSeconds(0.15);
  scene.StopRoutine(h);
  size_t n = trace.size();
  scene.StepSeconds(2.0);
  EXPECT_EQ(trace.size(), n);
  EXPECT_FALSE(scene.routines.IsRunning(h));
  scene.StopRoutine(h);  // a second stop is harmless
}

TEST_F(EngineTest, RoutineMayStopItselfAndStartOthers) {
  RoutineHandle self = 0;
  // The routine gets the address of its handle because the handle does not exist yet when it
  // starts: its body runs to the first wait inside StartRoutine, before self is assigned. Reading
  // *me is right only after that wait.
  self = scene.StartRoutine([](Scene* s, RoutineHandle* me, std::vector<std::string>* t) -> Routine {
    co_await WaitSeconds(0.1);
    s->StartRoutine(Stepper(t, 0.1, 1));
    // StopRoutine is called from inside the routine it stops and returns into it, so the
    // coroutine's frame has to survive this call. The stop shows at the next wait, which is never
    // resumed.
    s->StopRoutine(*me);
    co_await WaitSeconds(0.1);
    t->push_back("after stop");
  }(&scene, &self, &trace));
  scene.StepSeconds(1.0);
  // Both entries come from the inner Stepper: a routine started by another one outlives the one
  // that started it.
  EXPECT_EQ(trace, (std::vector<std::string>{"step0", "done"}));
}

TEST_F(EngineTest, RoutineWaitingForACallbackResumesInsideItAndOnlyThen) {
  std::function<void()> done;
  // WaitCallback hands the routine's resume function to the lambda given to it. The first wait
  // stores that function in *keep for the test to call later; the second calls it before
  // returning.
  auto waiter = [](std::function<void()>* keep, std::vector<std::string>* t) -> Routine {
    t->push_back("before");
    co_await WaitCallback{[keep](std::function<void()> d) { *keep = std::move(d); }};
    t->push_back("after");
    co_await WaitCallback{[](std::function<void()> d) { d(); }};  // done at once: no suspension
    t->push_back("straight on");
    co_await WaitSeconds(0.5);
    t->push_back("timed");
  };
  RoutineHandle h = scene.StartRoutine(waiter(&done, &trace));
  // The clock neither resumes nor schedules a routine that waits for its callback.
  scene.StepSeconds(2.0);
  EXPECT_EQ(trace, std::vector<std::string>{"before"});
  // No timer is pending, so there is no next event to report, although the routine is still alive.
  EXPECT_FALSE(scene.NextEventTime());
  ASSERT_TRUE(done);
  done();  // resumes right here, up to the timed wait
  EXPECT_EQ(trace, (std::vector<std::string>{"before", "after", "straight on"}));
  // The next event is an absolute scene time, not a span, hence the sum.
  EXPECT_NEAR(*scene.NextEventTime(), scene.time + 0.5, 1e-9);
  done();  // a second call is ignored
  EXPECT_EQ(trace.size(), 3u);
  scene.StepSeconds(0.6);
  EXPECT_EQ(trace.back(), "timed");
  EXPECT_FALSE(scene.routines.IsRunning(h));

  // A callback that comes after its routine was stopped does nothing.
  trace.clear();
  // Emptied first, so that the function called below can only be the one stored by the second run.
  done = nullptr;
  h = scene.StartRoutine(waiter(&done, &trace));
  scene.StopRoutine(h);
  done();
  scene.StepSeconds(1.0);
  EXPECT_EQ(trace, std::vector<std::string>{"before"});
  EXPECT_EQ(scene.routines.Count(), 0u);
}

TEST_F(EngineTest, RunAfterRunsOnceAfterDelayAndIgnoresNull) {
  int runs = 0;
  RunAfter([&] { ++runs; }, 0.5);
  // A null action yields a handle that is not running and adds no routine; the count of 1 below is
  // the first call's.
  RoutineHandle none = RunAfter(nullptr, 0.5);
  EXPECT_FALSE(scene.routines.IsRunning(none));
  EXPECT_EQ(scene.routines.Count(), 1u);
  // 0.45 s is short of the 0.5 s delay, and the next 0.1 s carries the clock past it to 0.55 s.
  scene.StepSeconds(0.45);
  EXPECT_EQ(runs, 0);
  scene.StepSeconds(0.1);
  EXPECT_EQ(runs, 1);
  scene.StepSeconds(1.0);
  EXPECT_EQ(runs, 1);
}

TEST_F(EngineTest, MoveTweenEasesOutQuadAndCompletes) {
  auto* o = scene.CreateObject("card");
  bool done = false;
  Tween::Move(&o->transform, {100, 0, 0}, 1.0f)->OnComplete([&] { done = true; });
  scene.StepSeconds(0.5);
  // Halfway through, 1 - 0.5 * 0.5 = 0.75 of the way to 100. The tolerance leaves room for where
  // the frames fall.
  EXPECT_NEAR(o->transform.position().x, 75.0f, 0.5f);  // out-quad: 1-(1-t)^2
  EXPECT_FALSE(done);
  // The extra 0.01 s carries the total past 1.0 s, so rounding in the frame times can't leave the
  // tween one frame short.
  scene.StepSeconds(0.51);
  EXPECT_TRUE(done);
  EXPECT_FLOAT_EQ(o->transform.position().x, 100.0f);
}

// Killed before it begins, in flight, or by an earlier tween's completion in
// the same frame: the tween stays where it is and never completes.
TEST_F(EngineTest, KilledTweenStopsWhereItIsWithoutCompletion) {
  enum class When { InDelay, InFlight, ByEarlierCompletion };
  for (When when : {When::InDelay, When::InFlight, When::ByEarlierCompletion}) {
    SCOPED_TRACE(static_cast<int>(when));
    // Each case gets its own scene. Being the newest it is also the current one, so the static
    // Tween calls below land in it.
    Scene fresh;
    auto* o = fresh.CreateObject("card");
    auto* other = fresh.CreateObject("other");
    bool done = false;
    float xAtKill = -1;
    // Declared before the first tween because that tween's completion captures it by reference. It
    // is assigned before any time passes, so the callback never meets an empty handle.
    TweenHandle tw;
    // Started first, so it completes before `tw` is advanced in that frame.
    Tween::Move(&other->transform, {1, 0, 0}, 0.1f)->OnComplete([&] {
      if (when != When::ByEarlierCompletion) return;
      xAtKill = o->transform.position().x;
      tw->Kill();
    });
    tw = Tween::Move(&o->transform, {100, 0, 0}, 0.35f);
    // With the 0.3 s delay, the kill at 0.05 s comes before any movement, so x is still 0. Without
    // a delay the tween is already moving by then.
    tw->OnComplete([&] { done = true; })->SetDelay(when == When::InDelay ? 0.3f : 0.0f);
    if (when != When::ByEarlierCompletion) {
      fresh.StepSeconds(0.05);
      xAtKill = o->transform.position().x;
      tw->Kill();
    }
    // Longer than the 0.3 s delay and 0.35 s flight together, so a tween that survived its kill
    // would have arrived by now.
    fresh.StepSeconds(1.0);
    EXPECT_FALSE(done);
    EXPECT_FALSE(tw->IsActive());
    // Killed is a state of its own: the tween is neither active nor complete.
    EXPECT_FALSE(tw->IsComplete());
    EXPECT_EQ(fresh.tweens.ActiveCount(), 0u);
    EXPECT_FLOAT_EQ(o->transform.position().x, xAtKill);
    if (when == When::InDelay)
      EXPECT_FLOAT_EQ(xAtKill, 0.0f);
    else
      EXPECT_GT(xAtKill, 0.0f);
  }
  // Hands the role of current scene back to the fixture's after the loop's scenes took it.
  scene.MakeCurrent();
}

// A card's next flight may start while the last one still runs: both run to
// their end and the later one sets the position each frame.
TEST_F(EngineTest, TwoMovesOfOneObjectRunSideBySideAndTheLaterWins) {
  auto* o = scene.CreateObject("card");
  int firstRuns = 0, secondRuns = 0;
  Tween::Move(&o->transform, {4, 0, 0}, 0.5f)->OnComplete([&] { ++firstRuns; });
  scene.StepSeconds(0.1);
  // Starts at 0.1 s and ends at 0.3 s, while the first runs from 0 to 0.5 s. Starting it neither
  // kills nor replaces the first.
  Tween::Move(&o->transform, {0, 8, 0}, 0.2f)->OnComplete([&] { ++secondRuns; });
  EXPECT_EQ(scene.tweens.ActiveCount(), 2u);
  // Brings the clock to 0.35 s: the second move is over, the first is not.
  scene.StepSeconds(0.25);
  EXPECT_EQ(secondRuns, 1);
  EXPECT_EQ(firstRuns, 0);
  scene.StepSeconds(0.01);
  EXPECT_NE(o->transform.position().y, 8.0f);  // the first one moves the card again
  scene.StepSeconds(0.5);
  EXPECT_EQ(firstRuns, 1);
  EXPECT_FLOAT_EQ(o->transform.position().x, 4.0f);
}

TEST_F(EngineTest, CompletionMayStartANewTween) {
  auto* o = scene.CreateObject("card");
  int stage = 0;
  Tween::Move(&o->transform, {10, 0, 0}, 0.2f)->OnComplete([&] {
    stage = 1;
    // Started from within a completion, so the set of tweens grows while the frame's tweens are
    // being handled. It begins at about 0.2 s and is over before the 0.5 s reached below.
    Tween::Move(&o->transform, {10, 10, 0}, 0.2f)->OnComplete([&] { stage = 2; });
  });
  scene.StepSeconds(0.25);
  EXPECT_EQ(stage, 1);
  scene.StepSeconds(0.25);
  EXPECT_EQ(stage, 2);
  EXPECT_FLOAT_EQ(o->transform.position().y, 10.0f);
}

TEST_F(EngineTest, JoinedCompletionRunsOnceWhenTheLastJoinedTweenLands) {
  auto* a = scene.CreateObject("a");
  auto* b = scene.CreateObject("b");
  auto* c = scene.CreateObject("c");
  int runs = 0;
  // The join counts arrivals and runs its action at the third. The longest tween is the second to
  // register, so the order of landing differs from the order of joining.
  TweenJoinHandle join = TweenManager::Join(3, [&] { ++runs; });
  Tween::Move(&a->transform, {1, 0, 0}, 0.1f)->JoinCompletion(join);
  Tween::Move(&b->transform, {2, 0, 0}, 0.3f)->JoinCompletion(join);
  Tween::Move(&c->transform, {3, 0, 0}, 0.2f)->JoinCompletion(join);
  scene.StepSeconds(0.25);
  EXPECT_EQ(runs, 0);
  // At 0.25 s the 0.1 s and 0.2 s tweens have landed; the 0.3 s one is missing.
  EXPECT_EQ(join->arrived, 2);
  scene.StepSeconds(0.1);
  EXPECT_EQ(runs, 1);
  scene.StepSeconds(1.0);
  EXPECT_EQ(runs, 1);
}

TEST_F(EngineTest, KilledTweenNeverCountsIntoItsJoin) {
  auto* a = scene.CreateObject("a");
  auto* b = scene.CreateObject("b");
  int runs = 0;
  TweenJoinHandle join = TweenManager::Join(2, [&] { ++runs; });
  Tween::Move(&a->transform, {1, 0, 0}, 0.2f)->JoinCompletion(join);
  TweenHandle killed = Tween::Move(&b->transform, {1, 0, 0}, 0.2f);
  killed->JoinCompletion(join);
  scene.StepSeconds(0.1);
  killed->Kill();
  scene.StepSeconds(1.0);
  // Only the surviving tween arrives. The join stays at 1 of 2, so its action never runs: killing
  // a joined tween gives up the joint completion.
  EXPECT_EQ(join->arrived, 1);
  EXPECT_EQ(runs, 0);
}

TEST_F(EngineTest, KillAllFromACompletionStopsTheRestOfThePass) {
  auto* a = scene.CreateObject("a");
  auto* b = scene.CreateObject("b");
  bool bDone = false, lateDone = false;
  Tween::Move(&a->transform, {1, 0, 0}, 0.1f)->OnComplete([&] {
    // Both tweens last 0.1 s and fall due in the same frame. The first one's completion kills b's
    // before its turn, while the tween started after KillAll has to survive.
    scene.tweens.KillAll();
    Tween::Move(&a->transform, {5, 0, 0}, 0.1f)->OnComplete([&] { lateDone = true; });
  });
  Tween::Move(&b->transform, {1, 0, 0}, 0.1f)->OnComplete([&] { bDone = true; });
  scene.StepSeconds(0.15);
  EXPECT_FALSE(bDone);
  // The tween started in the completion at about 0.1 s is the one left, and it needs until about
  // 0.2 s.
  EXPECT_EQ(scene.tweens.ActiveCount(), 1u);
  scene.StepSeconds(0.2);
  EXPECT_TRUE(lateDone);
  EXPECT_FLOAT_EQ(a->transform.position().x, 5.0f);
}

TEST_F(EngineTest, ObjectIdFindsTheLiveObjectOfItsOwnSceneOnly) {
  auto* a = scene.CreateObject("a");
  auto* b = scene.CreateObject("b");
  EXPECT_EQ(scene.Find(a->id()), a);
  EXPECT_EQ(scene.Find(b->id()), b);
  EXPECT_FALSE(a->id() == b->id());
  scene.Destroy(a);
  EXPECT_EQ(scene.Find(a->id()), nullptr);
  EXPECT_EQ(scene.Find(b->id()), b);
  {
    Scene other;
    EXPECT_EQ(other.Find(b->id()), nullptr);
    GameObject* first = other.CreateObject("first");  // the same place in its own scene
    // An index alone does not identify an object: each scene numbers its own places, so two scenes
    // hand out the same index.
    EXPECT_EQ(first->id().index, a->id().index);
    EXPECT_EQ(scene.Find(first->id()), nullptr);
  }
  scene.MakeCurrent();
}

// A tween whose object is destroyed, before it begins or in flight, ends at
// once: the object keeps the value it had, the completion never runs and its
// join never counts it. A tween on another object goes on.
TEST_F(EngineTest, TweenOnADestroyedObjectEndsItselfAndTouchesNothing) {
  // One row for each kind of tween: how to start it on an object, how to read the value it drives,
  // and the value it ends on. The same checks then run for all three.
  struct Kind {
    const char* name;
    std::function<TweenHandle(GameObject*)> start;
    std::function<float(const GameObject*)> read;
    float end;
  };
  const std::vector<Kind> kinds{
      {"move",
       [](GameObject* o) {
         return Tween::Move(&o->transform, {100, 0, 0}, 0.5f);
       },
       [](const GameObject* o) { return o->transform.position().x; }, 100},
      {"scale",
       [](GameObject* o) {
         return Tween::Scale(&o->transform, {3, 3, 3}, 0.5f);
       },
       [](const GameObject* o) { return o->transform.localScale.x; }, 3},
      {"fade", [](GameObject* o) { return Tween::Fade(o->GetComponent<Image>(), 0, 0.5f); },
       [](const GameObject* o) { return o->GetComponent<Image>()->color.a; }, 0},
  };
  for (const Kind& kind : kinds) {
    for (float delay : {0.0f, 0.5f}) {
      SCOPED_TRACE(std::string(kind.name) + (delay > 0 ? " in its delay" : " in flight"));
      Scene fresh;
      auto* target = fresh.CreateObject("target");
      // The fade row uses the Image without a null check, so both objects get one whatever the
      // kind.
      target->AddComponent<Image>();
      auto* other = fresh.CreateObject("other");
      other->AddComponent<Image>();
      int completions = 0, joined = 0;
      // Expects two arrivals, the target's and the bystander's, so a destroyed target leaves it
      // one short.
      TweenJoinHandle join = TweenManager::Join(2, [&] { ++joined; });
      TweenHandle tw = kind.start(target);
      tw->SetDelay(delay)->OnComplete([&] { ++completions; })->JoinCompletion(join);
      TweenHandle bystander = kind.start(other);
      bystander->SetDelay(delay)->JoinCompletion(join);
      const float initial = kind.read(target);
      // At 0.2 s a 0.5 s tween is in flight if it had no delay, and not yet begun if it had one of
      // 0.5 s.
      fresh.StepSeconds(0.2);
      const float before = kind.read(target);
      if (delay > 0)
        EXPECT_EQ(before, initial);
      else
        EXPECT_NE(before, initial);

      fresh.Destroy(target);
      fresh.StepSeconds(0.05);
      EXPECT_FALSE(tw->IsActive());
      EXPECT_FALSE(tw->IsComplete());
      EXPECT_EQ(fresh.tweens.ActiveCount(), 1u);
      // Past the longest case, 0.5 s of delay and 0.5 s of flight, so the bystander has ended
      // either way.
      fresh.StepSeconds(1.5);
      EXPECT_EQ(kind.read(target), before);  // the scene keeps a destroyed object's memory
      EXPECT_EQ(completions, 0);
      EXPECT_EQ(join->arrived, 1);
      EXPECT_EQ(joined, 0);
      EXPECT_TRUE(bystander->IsComplete());
      EXPECT_FLOAT_EQ(kind.read(other), kind.end);
    }
  }
  scene.MakeCurrent();
}

TEST_F(EngineTest, AdvanceToNextEventJumpsStraightToWakeUps) {
  int runs = 0;
  RunAfter([&] { ++runs; }, 3.0);
  double dt = scene.AdvanceToNextEvent(10.0);
  EXPECT_NEAR(dt, 3.0, 1e-9);
  EXPECT_EQ(runs, 1);
  // The 3 s are crossed in a single frame, not in steps of 1/60 s.
  EXPECT_EQ(scene.frameCount, 1u);
  auto* o = scene.CreateObject("x");
  bool done = false;
  Tween::Move(&o->transform, {1, 1, 0}, 0.35f)->OnComplete([&] { done = true; });
  scene.AdvanceToNextEvent(10.0);
  EXPECT_TRUE(done);
}

// A countdown kept in Update, as the game's own are: it asks for the frame it
// ends in, and for none once it has gone off.
struct Countdown : Behaviour {
  double left = 2.0;
  int rang = 0;
  void Update() override {
    if (left <= 0) return;
    left -= Time::deltaTime();
    if (left <= 1e-9) ++rang;
  }
  // Answers in absolute scene time. After a Tick of 0.5 the time is 0.5 and left is 1.5, so it
  // asks for 2.0.
  std::optional<double> NextUpdateTime() const override {
    if (left <= 0) return std::nullopt;
    return gameObject->scene()->time + left;
  }
};

TEST_F(EngineTest, ABehavioursOwnTimeIsTheNextEventWhileItsUpdateRuns) {
  EXPECT_FALSE(scene.NextEventTime());  // nothing due: a window may sleep until input
  auto* o = scene.CreateObject("countdown");
  auto* countdown = o->AddComponent<Countdown>();
  scene.Tick(0.5);
  EXPECT_NEAR(*scene.NextEventTime(), scene.time + 1.5, 1e-6);
  // The earlier of it and a routine's wake-up.
  RunAfter([] {}, 0.25);
  EXPECT_NEAR(*scene.NextEventTime(), scene.time + 0.25, 1e-6);
  scene.AdvanceToNextEvent(10.0);
  // The routine's wake-up at 0.25 s has been used up, and the countdown lost the same 0.25 s: 1.5
  // - 0.25 = 1.25 left.
  EXPECT_NEAR(*scene.NextEventTime(), scene.time + 1.25, 1e-6);
  // An inactive or disabled behaviour runs no Update, so it asks for nothing.
  o->SetActive(false);
  EXPECT_FALSE(scene.NextEventTime());
  o->SetActive(true);
  countdown->enabled = false;
  EXPECT_FALSE(scene.NextEventTime());
  countdown->enabled = true;
  // Stepping from event to event lands on it in one frame.
  const uint64_t frames = scene.frameCount;
  scene.AdvanceToNextEvent(10.0);
  EXPECT_EQ(scene.frameCount, frames + 1);
  EXPECT_EQ(countdown->rang, 1);
  EXPECT_FALSE(scene.NextEventTime());
}

TEST_F(EngineTest, TheDispatcherWakesTheLoopOnceEachTimeItsQueueFills) {
  MainThreadDispatcher& d = MainThreadDispatcher::Instance();
  // The dispatcher is shared by the whole process, so work left in its queue would spoil the
  // counts below.
  d.Clear();
  // Atomic because the wake-up callback writes both of these on the worker thread.
  std::atomic<int> wakes{0};
  std::atomic<bool> fromWorker{false};
  const std::thread::id main = std::this_thread::get_id();
  d.SetWakeUp([&] {
    ++wakes;
    if (std::this_thread::get_id() != main) fromWorker = true;
  });
  std::thread worker([&] {
    d.Enqueue([this] { trace.push_back("first"); });
    d.Enqueue([this] { trace.push_back("second"); });  // queued behind: no second wake-up
  });
  // Joined before anything is checked: both jobs are queued by then, and the trace is touched only
  // by the main thread, when Tick drains the queue.
  worker.join();
  EXPECT_EQ(wakes, 1);
  EXPECT_TRUE(fromWorker);  // on the queuing thread, while the main thread may sleep
  scene.Tick(0.016);
  EXPECT_EQ(trace, (std::vector<std::string>{"first", "second"}));
  d.Enqueue([] {});  // filled again after the drain
  EXPECT_EQ(wakes, 2);
  // The callback refers to locals of this test, so it has to be removed before they go out of
  // scope. Queuing without one must still work.
  d.SetWakeUp(nullptr);
  d.Clear();
  d.Enqueue([] {});
  EXPECT_EQ(wakes, 2);
  d.Clear();
}

TEST_F(EngineTest, HitTestReturnsNearestColliderUnderPointer) {
  scene.pendingInput.screenWidth = 1920;
  scene.pendingInput.screenHeight = 1080;
  // A frame has to run first so that the screen size set above is in effect for the raycasts.
  scene.Tick(0.016);
  auto* far = scene.CreateObject("far");
  far->transform.localPosition = {0, 0, 5};
  far->AddComponent<BoxCollider>();
  auto* nearObj = scene.CreateObject("near");
  nearObj->transform.localPosition = {0.2f, 0, -1};
  nearObj->AddComponent<BoxCollider>();
  auto* other = scene.CreateObject("other");
  // The smallest z of the three, but too far to the side to lie under the pointer: distance counts
  // only among colliders that are hit.
  other->transform.localPosition = {5, 0, -9};
  other->AddComponent<BoxCollider>();
  // Screen centre is world origin: both "far" and "near" cover it.
  EXPECT_EQ(Physics::Raycast({960, 540}).gameObject(), nearObj);
  nearObj->SetActive(false);
  EXPECT_EQ(Physics::Raycast({960, 540}).gameObject(), far);
  EXPECT_FALSE(Physics::Raycast({10, 10}));
}

TEST_F(EngineTest, ButtonClicksOnReleaseOverItAndTopmostTakesTheTouch) {
  scene.pendingInput.screenWidth = 1280;
  scene.pendingInput.screenHeight = 720;
  auto* canvas = scene.CreateObject("Canvas");
  canvas->AddComponent<Canvas>();
  canvas->AddComponent<RectTransform>()->Stretch();
  auto* btnObj = scene.CreateObject("Btn", &canvas->transform);
  auto* rt = btnObj->AddComponent<RectTransform>();
  rt->sizeDelta = {200, 100};
  btnObj->AddComponent<Image>();
  auto* btn = btnObj->AddComponent<Button>();
  int clicks = 0;
  btn->AddListener([&] { ++clicks; });
  // Press in one frame and release in the next, at the same point; the click is due on the
  // release.
  auto tap = [&](Vector2 p) {
    scene.pendingInput.pointerPosition = p;
    scene.pendingInput.pointerDown = true;
    scene.pendingInput.pointerHeld = true;
    scene.Tick(0.016);
    scene.pendingInput.pointerUp = true;
    scene.pendingInput.pointerHeld = false;
    scene.Tick(0.016);
  };
  tap({640, 360});
  EXPECT_EQ(clicks, 1);
  tap({100, 100});
  EXPECT_EQ(clicks, 1);
  // The same tap at the button's centre now does nothing, so the position alone does not decide.
  btn->interactable = false;
  tap({640, 360});
  EXPECT_EQ(clicks, 1);
  btn->interactable = true;
  // An overlay drawn later takes the touch.
  auto* overlay = scene.CreateObject("Overlay", &canvas->transform);
  overlay->AddComponent<RectTransform>()->Stretch();
  // Fully transparent, yet it blocks the button: raycastTarget, not visibility, decides who takes
  // the touch.
  overlay->AddComponent<Image>()->color = {0, 0, 0, 0};
  tap({640, 360});
  EXPECT_EQ(clicks, 1);
  overlay->GetComponent<Image>()->raycastTarget = false;
  tap({640, 360});
  EXPECT_EQ(clicks, 2);
}

TEST_F(EngineTest, RectTransformAnchorsOnCanvasScaledToWindow) {
  scene.pendingInput.screenWidth = 1024;
  scene.pendingInput.screenHeight = 768;
  scene.Tick(0.016);
  // A 1024 x 768 window gives a canvas 1920 wide with the window's shape: 768 * 1920 / 1024 =
  // 1440.
  EXPECT_FLOAT_EQ(scene.CanvasSize().x, 1920.0f);
  EXPECT_FLOAT_EQ(scene.CanvasSize().y, 1440.0f);
  auto* canvas = scene.CreateObject("Canvas");
  canvas->AddComponent<Canvas>();
  canvas->AddComponent<RectTransform>()->Stretch();
  auto* corner = scene.CreateObject("Corner", &canvas->transform)->AddComponent<RectTransform>();
  // Both anchors sit in the canvas's top right corner, and the pivot below makes the rect's own
  // top right corner the point that is placed.
  corner->anchorMin = corner->anchorMax = {1, 1};
  corner->pivot = {1, 1};
  corner->anchoredPosition = {-10, -20};
  corner->sizeDelta = {100, 50};
  Rect r = corner->WorldRect();
  // The origin is the canvas centre, so its edges lie at 960 and 720. The offset of (-10, -20)
  // puts the rect's corner at (950, 700).
  EXPECT_FLOAT_EQ(r.x + r.w, 960.0f - 10);
  EXPECT_FLOAT_EQ(r.y + r.h, 720.0f - 20);
  corner->gameObject->transform.localScale = {2, 2, 2};
  EXPECT_FLOAT_EQ(corner->WorldRect().w, 200.0f);
}

TEST(RichText, ColourRunsAndLiteralText) {
  auto runs = ParseRichText("PLAY TO <color=#ff0000ff>100</color>", Color::White());
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].text, "PLAY TO ");
  EXPECT_EQ(runs[1].text, "100");
  EXPECT_EQ(runs[1].color, (Color{1, 0, 0, 1}));
  EXPECT_EQ(StripRichText("12 <color=#00ff00ff>+25</color>"), "12 +25");
  // zz is no colour, so the tag is kept as plain text instead of being dropped.
  EXPECT_EQ(StripRichText("<color=#zz>x"), "<color=#zz>x");
}

TEST_F(EngineTest, RenderListDrawsFarSpritesFirstThenCanvas) {
  auto* a = scene.CreateObject("a");
  a->transform.localPosition = {0, 0, 1};
  a->AddComponent<SpriteRenderer>()->sprite = "back/0";
  auto* b = scene.CreateObject("b");
  b->transform.localPosition = {0, 0, -1};
  b->AddComponent<SpriteRenderer>()->sprite = "face/0/Spade/K";
  auto* canvas = scene.CreateObject("Canvas");
  canvas->AddComponent<Canvas>();
  canvas->AddComponent<RectTransform>()->Stretch();
  auto* label = scene.CreateObject("Txt", &canvas->transform);
  label->AddComponent<RectTransform>();
  label->AddComponent<Text>()->text = "DEADWOOD: 5";
  auto list = BuildRenderList(scene);
  // Two sprites and one text: the canvas object itself draws nothing and adds no entry.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].sprite, "back/0");
  EXPECT_EQ(list[1].sprite, "face/0/Spade/K");
  EXPECT_EQ(list[2].text, "DEADWOOD: 5");
  uint64_t h = HashRenderList(list);
  b->transform.localPosition = {0.5f, 0, -1};
  // Only b's x changed, not the order or any content, so the hash has to cover positions.
  EXPECT_NE(HashRenderList(BuildRenderList(scene)), h);
}

namespace {
struct Manager : Singleton<Manager> {};
}  // namespace

TEST_F(EngineTest, SingletonFindsOrCreatesPerScene) {
  Manager* m = Manager::Instance();
  ASSERT_NE(m, nullptr);
  // The second call finds the instance the first one made rather than making another.
  EXPECT_EQ(Manager::Instance(), m);
  EXPECT_NE(scene.Find(m->gameObject->name), nullptr);
  {
    Scene other;
    // A Manager already placed in the current scene is taken as the instance; none is created
    // beside it.
    auto* placed = other.CreateObject("Placed")->AddComponent<Manager>();
    EXPECT_EQ(Manager::Instance(), placed);
  }
  scene.MakeCurrent();
  // The first scene's instance was not replaced by the other scene's, so the lookup follows the
  // current scene.
  EXPECT_EQ(Manager::Instance(), m);
}

TEST_F(EngineTest, LifeCycleReachesEveryBehaviour) {
  scene.CreateObject("a")->AddComponent<Recorder>("a");
  trace.clear();
  scene.SetApplicationPaused(true);
  scene.SetApplicationPaused(false);
  scene.ApplicationQuit();
  // No Tick has run here, so these hooks reach a behaviour that has not had its Start yet.
  EXPECT_EQ(trace, (std::vector<std::string>{"a.Pause", "a.Resume", "a.Quit"}));
}
