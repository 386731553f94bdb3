/*
 * Runs tweens frame by frame and checks the values, callbacks and handles that result. A test
 * typically starts a tween on a target, which reads its start through a getter and writes through
 * a setter, then advances frames with Tick and compares with hand-computed values. The frame steps
 * are powers of two, so elapsed time adds up without rounding and end values can be compared
 * exactly. Further tests cover the ways a tween ends (running out, Kill, Complete, a destroyed
 * target or scene) and what its handle does afterwards. The last one reads eases and loop types
 * from JSON.
 */
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "TweenTestSupport.h"

namespace scrap::tweentest {
namespace {

struct EaseCase {
  Ease ease;
  float at[3];  // eased progress at 0.25, 0.5, 0.75
};

// Closed forms worked out by hand from the curve definitions.
const EaseCase kEaseCases[] = {
    {Ease::Linear, {0.25f, 0.5f, 0.75f}},
    {Ease::InQuad, {0.0625f, 0.25f, 0.5625f}},
    {Ease::OutQuad, {0.4375f, 0.75f, 0.9375f}},
    {Ease::InOutQuad, {0.125f, 0.5f, 0.875f}},
    {Ease::InCubic, {0.015625f, 0.125f, 0.421875f}},
    {Ease::OutCubic, {0.578125f, 0.875f, 0.984375f}},
    {Ease::InOutCubic, {0.0625f, 0.5f, 0.9375f}},
    {Ease::InSine, {0.0761205f, 0.2928932f, 0.6173166f}},
    {Ease::OutSine, {0.3826834f, 0.7071068f, 0.9238795f}},
    {Ease::InOutSine, {0.1464466f, 0.5f, 0.8535534f}},
};

TEST_F(TweenTest, EveryEaseGivesItsCurveAtSampleTimesAndLandsExactly) {
  for (const EaseCase& c : kEaseCases) {
    SCOPED_TRACE(std::string(EaseName(c.ease)));
    float value = 2.0f;
    Tweens::To(
        object, [&] { return value; }, [&](float v) { value = v; }, 6.0f, 1.0f)
        .SetEase(c.ease);
    for (int i = 0; i < 3; ++i) {
      Tick(0.25f);
      // The tween covers 2 to 6, so the expected value is 2 plus 4 times the eased progress:
      // InQuad at 0.25 gives 2 + 4 * 0.0625 = 2.25.
      EXPECT_NEAR(value, 2.0f + 4.0f * c.at[i], 1e-5f) << "at " << 0.25f * (i + 1);
    }
    Tick(0.25f);
    EXPECT_EQ(value, 6.0f);
    EXPECT_EQ(ApplyEase(c.ease, 0.0f), 0.0f);
    EXPECT_EQ(ApplyEase(c.ease, 1.0f), 1.0f);
    EXPECT_EQ(EaseFromName(EaseName(c.ease)), c.ease);
  }
  EXPECT_FALSE(EaseFromName("OutBounce").has_value());
}

TEST_F(TweenTest, DefaultEaseIsOutQuad) {
  Tweens::LocalMoveX(t, 8.0f, 1.0f);
  Tick(0.25f, 2);
  // OutQuad at half time is 0.75, and 0.75 * 8 = 6; a linear tween would be at 4.
  EXPECT_FLOAT_EQ(t->LocalPosition().x, 6.0f);
}

TEST_F(TweenTest, IntegerCountUpRoundsAndEndsExactlyBeyondFloatPrecision) {
  int money = 100000001;  // floats cannot hold every integer this large
  std::vector<int> seen;
  Tweens::To(
      object, [&] { return money; }, [&](int v) { money = v; }, 100000005, 1.0f)
      .SetEase(Ease::Linear)
      .OnUpdate([&] { seen.push_back(money); });
  Tick(0.25f, 4);
  // Near 100 million neighbouring floats are 8 apart, so interpolating in float would skip these
  // values. The list also shows that OnUpdate runs once per frame, after the setter, including on
  // the last frame.
  EXPECT_EQ(seen, (std::vector<int>{100000002, 100000003, 100000004, 100000005}));
}

TEST_F(TweenTest, VectorAndColourValuesMoveComponentWise) {
  Color c{0, 0, 0, 1};
  Vector2 v{1, 1};
  Tweens::To(
      object, [&] { return c; }, [&](Color x) { c = x; }, Color{1, 0.5f, 0, 0}, 1.0f)
      .SetEase(Ease::Linear);
  Tweens::To(
      object, [&] { return v; }, [&](Vector2 x) { v = x; }, Vector2{3, -1}, 1.0f)
      .SetEase(Ease::Linear);
  // Halfway, each component has covered half its own distance, falling ones included: alpha goes
  // from 1 to 0.5 and v.y from 1 to 0.
  Tick(0.25f, 2);
  EXPECT_FLOAT_EQ(c.r, 0.5f);
  EXPECT_FLOAT_EQ(c.g, 0.25f);
  EXPECT_FLOAT_EQ(c.a, 0.5f);
  EXPECT_FLOAT_EQ(v.x, 2.0f);
  EXPECT_FLOAT_EQ(v.y, 0.0f);
}

TEST_F(TweenTest, TransformShortcutsTweenTheirOwnPart) {
  GameObject* parent = scene.CreateObject("parent");
  parent->transform()->SetPosition({10, 0, 0});
  t->SetParent(parent->transform(), false);
  t->SetLocalPosition({1, 2, 3});
  Tweens::LocalMoveX(t, 5.0f, 1.0f).SetEase(Ease::Linear);
  Tweens::LocalMoveY(t, 6.0f, 1.0f).SetEase(Ease::Linear);  // both run side by side
  Tweens::Scale(t, 3.0f, 1.0f).SetEase(Ease::Linear);
  Tick(0.25f, 2);
  // Halfway x is 1 + 4 / 2 = 3 and y is 2 + 4 / 2 = 4, while z keeps 3. An axis shortcut must
  // leave the other axes alone, or the two moves would undo each other.
  EXPECT_EQ(t->LocalPosition(), Vector3(3, 4, 3));
  EXPECT_EQ(t->LocalScale(), Vector3(2));
  Tick(0.25f, 2);
  EXPECT_EQ(t->Position(), Vector3(15, 6, 3));

  Tweens::MoveZ(t, -7.0f, 1.0f);
  Tweens::Move(parent->transform(), {0, 0, 0}, 1.0f);
  Tick(0.25f, 4);
  EXPECT_FLOAT_EQ(t->Position().z, -7.0f);
}

TEST_F(TweenTest, DelayWaitsAndReadsTheStartValueWhenItEnds) {
  bool started = false;
  Tweens::LocalMoveX(t, 10.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f).OnStart([&] {
    started = true;
  });
  Tick(0.25f);
  t->SetLocalPosition({2, 0, 0});  // moved by someone else during the delay
  Tick(0.25f);
  EXPECT_TRUE(started);
  EXPECT_FLOAT_EQ(t->LocalPosition().x, 2.0f);
  Tick(0.25f, 2);
  // The run starts from 2, so half time is 2 + 8 / 2 = 6. A start read when the tween was created
  // would have given 5.
  EXPECT_FLOAT_EQ(t->LocalPosition().x, 6.0f);
}

TEST_F(TweenTest, RelativeEndIsAnOffsetFromTheStart) {
  t->SetLocalPosition({100, 0, 0});
  Tweens::LocalMoveX(t, -256.0f, 0.5f).SetRelative();
  Tick(0.25f, 2);
  EXPECT_FLOAT_EQ(t->LocalPosition().x, -156.0f);
}

// A component that starts a tween in its per-frame callback once.
class Starter : public Component {
 public:
  float value = 0;
  bool go = false;
  void Update() override {
    if (!go) return;
    go = false;
    Tweens::To(
        this, [this] { return value; }, [this](float v) { value = v; }, 1.0f, 0.5f)
        .SetEase(Ease::Linear);
  }
};

TEST_F(TweenTest, TweenStartedDuringAFrameCountsGameTimeFromThatFrame) {
  auto* s = object->AddComponent<Starter>();
  Tick(0.125f);  // Start runs
  s->go = true;
  Tick(0.125f);  // started in Update: no time has passed for it yet
  EXPECT_EQ(s->value, 0.0f);
  Tick(0.125f);
  // One counted frame of 0.125 s out of 0.5 s is 0.25. Had the starting frame counted as well, the
  // value would be 0.5.
  EXPECT_FLOAT_EQ(s->value, 0.25f);
  Tick(0.125f, 3);
  EXPECT_EQ(s->value, 1.0f);
}

TEST_F(TweenTest, TimeScaleZeroFreezesAndHalfScaleSlows) {
  Tween tw = Tweens::LocalMoveX(t, 4.0f, 1.0f).SetEase(Ease::Linear);
  Time::SetTimeScale(0.0f);
  Tick(0.25f, 8);
  EXPECT_EQ(t->LocalPosition().x, 0.0f);
  EXPECT_TRUE(tw.IsActive());
  Time::SetTimeScale(0.5f);
  Tick(0.25f, 2);
  // Two frames of 0.25 s at half scale are 0.25 s of game time, so x is 4 * 0.25 = 1. The eight
  // frozen frames add nothing.
  EXPECT_FLOAT_EQ(t->LocalPosition().x, 1.0f);
}

struct LoopCase {
  int loops;
  LoopType type;
  float expected[6];  // value after each 0.5 s step of a 1 s tween from 0 to 1
  // Expected OnStepComplete calls during the 3 s run, one per finished leg; the endless case gets
  // through three legs in that time.
  int steps;
};

// A leg that ends with more to come already shows the start of the next one: Restart reads 0 at 1
// s, not 1. The last leg holds its final value, which for Yoyo is the start after an even count
// and the end after an odd one.
const LoopCase kLoopCases[] = {
    {2, LoopType::Restart, {0.5f, 0.0f, 0.5f, 1.0f, 1.0f, 1.0f}, 2},
    {2, LoopType::Yoyo, {0.5f, 1.0f, 0.5f, 0.0f, 0.0f, 0.0f}, 2},
    {3, LoopType::Yoyo, {0.5f, 1.0f, 0.5f, 0.0f, 0.5f, 1.0f}, 3},
    {-1, LoopType::Yoyo, {0.5f, 1.0f, 0.5f, 0.0f, 0.5f, 1.0f}, 3},
};

TEST_F(TweenTest, LoopsRestartOrPlayBackAndYoyoEndsOnTheRightSide) {
  for (const LoopCase& c : kLoopCases) {
    SCOPED_TRACE(std::to_string(c.loops) + (c.type == LoopType::Yoyo ? " yoyo" : " restart"));
    float value = 0;
    int steps = 0, completes = 0;
    Tween tw = Tweens::To(
                   object, [&] { return value; }, [&](float v) { value = v; }, 1.0f, 1.0f)
                   .SetEase(Ease::Linear)
                   .SetLoops(c.loops, c.type)
                   .OnStepComplete([&] { ++steps; })
                   .OnComplete([&] { ++completes; });
    for (int i = 0; i < 6; ++i) {
      Tick(0.25f, 2);
      EXPECT_FLOAT_EQ(value, c.expected[i]) << "step " << i;
    }
    EXPECT_EQ(steps, c.steps);
    EXPECT_EQ(completes, c.loops == -1 ? 0 : 1);
    EXPECT_EQ(tw.IsActive(), c.loops == -1);
    // Ends the endless case before value and the counters, which its callbacks hold by reference,
    // go out of scope. On the finished tweens it does nothing.
    tw.Kill();
  }
}

TEST_F(TweenTest, EndlessColourYoyoKeepsGoingUntilKilled) {
  Color c{1, 1, 1, 0};
  Tween tw = Tweens::To(
                 object, [&] { return c; }, [&](Color x) { c = x; }, Color{1, 1, 1, 0.5f}, 0.5f)
                 .SetLoops(-1, LoopType::Yoyo);
  Tick(0.125f, 400);  // 100 cycles
  EXPECT_TRUE(tw.IsActive());
  EXPECT_EQ(c.a, 0.0f);  // an even number of legs: back at the start
  tw.Kill();
  EXPECT_FALSE(Tweens::IsTweening(object));
}

TEST_F(TweenTest, KillCallbacksFollowTheWayTheTweenEnds) {
  struct Case {
    const char* name;
    int how;  // 0 runs out, 1 Kill(), 2 Kill(true), 3 Complete()
    const char* events;
    float value;
  };
  // A plain Kill leaves x where the first quarter put it, 8 * 0.25 = 2, and skips OnComplete. The
  // other endings write the end value and fire OnComplete before OnKill.
  const Case cases[] = {{"runs out", 0, "ck", 8.0f},
                        {"kill", 1, "k", 2.0f},
                        {"kill completing", 2, "ck", 8.0f},
                        {"complete", 3, "ck", 8.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    t->SetLocalPosition({0, 0, 0});
    std::string events;
    Tween tw = Tweens::LocalMoveX(t, 8.0f, 1.0f)
                   .SetEase(Ease::Linear)
                   .OnComplete([&] { events += 'c'; })
                   .OnKill([&] { events += 'k'; });
    Tick(0.25f);
    if (c.how == 0) Tick(0.25f, 3);
    if (c.how == 1) tw.Kill();
    if (c.how == 2) tw.Kill(true);
    if (c.how == 3) tw.Complete();
    EXPECT_EQ(events, c.events);
    EXPECT_FLOAT_EQ(t->LocalPosition().x, c.value);
    EXPECT_FALSE(tw.IsActive());
    tw.Kill(true);  // a finished handle ignores everything
    Tick(0.25f, 2);
    EXPECT_EQ(events, c.events);
    EXPECT_FLOAT_EQ(t->LocalPosition().x, c.value);
  }
}

TEST_F(TweenTest, CompletingBeforeTheFirstFrameStillReadsTheStart) {
  t->SetLocalScale(Vector3(2));
  Tween tw = Tweens::Scale(t, 1.0f, 0.3f).SetLoops(3, LoopType::Yoyo);
  // No frame has run to read the start. The three yoyo legs go 2 to 1, 1 to 2 and 2 to 1, so the
  // tween has to finish at 1.
  tw.Complete();
  EXPECT_EQ(t->LocalScale(), Vector3(1));  // odd yoyo count ends at the end value

  Tween endless = Tweens::Scale(t, 4.0f, 1.0f).SetLoops(-1, LoopType::Yoyo).SetEase(Ease::Linear);
  // 1.5 s is half of the second leg, which runs from 4 back to 1, so completing lands on 1 rather
  // than 4.
  Tick(0.25f, 6);  // into the backward leg
  endless.Complete();
  EXPECT_EQ(t->LocalScale(), Vector3(1));  // an endless yoyo completes at the end of its leg
}

TEST_F(TweenTest, TargetDestroyedStopsSilently) {
  GameObject* other = scene.CreateObject("other");
  int calls = 0;
  Tween tw = Tweens::Scale(other->transform(), 2.0f, 1.0f).OnComplete([&] { ++calls; }).OnKill([&] {
    ++calls;
  });
  // A paused tween makes no progress, so its release must not depend on being advanced.
  Tween paused = Tweens::LocalMoveX(other->transform(), 1.0f, 1.0f).OnKill([&] { ++calls; });
  paused.Pause();
  Tick(0.25f);
  // Destruction is deferred to the end of the next frame, so the handles are checked only after
  // further ticks. Neither OnComplete nor OnKill may fire for a target that is gone.
  scene.Destroy(other);
  Tick(0.25f);  // freed at the end of this frame
  Tick(0.25f);
  EXPECT_FALSE(tw.IsActive());
  EXPECT_FALSE(paused.IsActive());  // a paused tween is let go too
  EXPECT_EQ(calls, 0);
  tw.Kill(true);
  EXPECT_EQ(calls, 0);
}

// Stands in for a material: any Object with named float properties.
class FakeMaterial : public Object {
 public:
  float cutout = 0;
  int writes = 0;
  void SetFloat(float v) {
    cutout = v;
    ++writes;
  }
};

TEST_F(TweenTest, CustomTargetThatDiesIsNeverTouchedAgain) {
  auto* m = new FakeMaterial;
  bool done = false;
  Tweens::To(
      m, [m] { return m->cutout; }, [m](float v) { m->SetFloat(v); }, 1.0f, 1.0f)
      .SetEase(Ease::Linear)
      .OnComplete([&] { done = true; });
  Tick(0.25f);
  EXPECT_EQ(m->writes, 1);
  delete m;  // the accessors would now touch freed memory
  // Two more seconds would have outlasted the 1 s tween. It is dropped without calling the
  // accessors, and OnComplete does not fire.
  Tick(0.25f, 8);
  EXPECT_FALSE(done);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, KillByTargetAndByIdWithOrWithoutCompleting) {
  GameObject* other = scene.CreateObject("other");
  float factor = 0;
  Tween a = Tweens::Scale(t, 2.0f, 1.0f);
  Tween b = Tweens::LocalMoveX(t, 5.0f, 1.0f);
  Tween c = Tweens::Scale(other->transform(), 3.0f, 1.0f);
  Tween d = Tweens::To(
                nullptr, [&] { return factor; }, [&](float v) { factor = v; }, 0.9f, 1.0f)
                .SetId(0.0f);
  Tween e = Tweens::LocalMoveY(other->transform(), 1.0f, 1.0f).SetId("slide");
  Tick(0.25f);
  EXPECT_TRUE(Tweens::IsTweening(t));
  EXPECT_FALSE(Tweens::IsTweening(object));  // the transform is the target, not the object
  // Takes a and b, which target this transform, to their ends; c and e belong to the other
  // transform, and d has no target.
  EXPECT_EQ(Tweens::Kill(t, true), 2);
  EXPECT_EQ(t->LocalScale(), Vector3(2));
  EXPECT_EQ(t->LocalPosition().x, 5.0f);
  EXPECT_FALSE(Tweens::IsTweening(t));
  EXPECT_TRUE(c.IsActive());

  EXPECT_TRUE(Tweens::IsTweeningId(0));  // numbers match by value: 0 == 0.0f
  EXPECT_FALSE(Tweens::IsTweeningId("factor"));
  float before = factor;
  // Killing without completing leaves factor where the last frame put it. The id was set as a
  // float and is matched here by a double.
  EXPECT_EQ(Tweens::KillId(0.0), 1);
  EXPECT_EQ(factor, before);
  EXPECT_EQ(Tweens::KillId(std::string("slide")), 1);
  EXPECT_FALSE(e.IsActive());
  EXPECT_EQ(Tweens::ActiveCount(), 1);
  EXPECT_EQ(Tweens::KillAll(), 1);
}

TEST_F(TweenTest, PunchCompletedAtOnceBeforeANewPunchEndsAtTheBase) {
  // The counter pattern: complete any running punch, punch again, restore on completion.
  const Vector3 base(1.5f);
  t->SetLocalScale(base);
  int restores = 0;
  auto punch = [&] {
    // Completing comes first because a new punch takes the current scale as its centre. Started
    // mid-punch, it would swing around a displaced scale.
    if (Tweens::IsTweening(t)) Tweens::Kill(t, true);
    Tweens::PunchScale(t, Vector3(0.2f), 0.3f, 5, 0.0f).OnComplete([&] {
      ++restores;
      t->SetLocalScale(base);
    });
  };
  punch();
  Tick(0.0625f);
  EXPECT_NE(t->LocalScale(), base);
  punch();  // mid-punch: the first completes (back to base) and the second starts from base
  EXPECT_EQ(restores, 1);
  EXPECT_EQ(t->LocalScale(), base);
  Tick(0.0625f, 8);
  EXPECT_EQ(restores, 2);
  EXPECT_EQ(t->LocalScale(), base);
}

TEST_F(TweenTest, CallbacksMayStartAndKillTweensWhileTweensRun) {
  GameObject* other = scene.CreateObject("other");
  Tween victim = Tweens::Scale(other->transform(), 2.0f, 1.0f);
  Tween chained;
  int killedVictim = 0;
  Tween first = Tweens::LocalMoveX(t, 1.0f, 0.25f).OnComplete([&] {
    // The tween completing is already gone; a follow-up on the same target survives.
    EXPECT_FALSE(first.IsActive());
    chained = Tweens::LocalMoveX(t, 2.0f, 0.25f).SetEase(Ease::Linear);
    victim.Kill();
    killedVictim = 1;
  });
  Tween selfKill = Tweens::LocalMoveY(t, 1.0f, 1.0f);
  // Killing with completion from inside its own update jumps y to the end value 1, although only a
  // quarter of the time has passed.
  selfKill.OnUpdate([&] { selfKill.Kill(true); });
  Tick(0.25f);
  EXPECT_EQ(killedVictim, 1);
  EXPECT_FALSE(victim.IsActive());
  EXPECT_FALSE(selfKill.IsActive());
  EXPECT_EQ(t->LocalPosition().y, 1.0f);
  EXPECT_TRUE(chained.IsActive());
  EXPECT_EQ(t->LocalPosition().x, 1.0f);  // the follow-up first moves next frame
  Tick(0.125f);
  EXPECT_FLOAT_EQ(t->LocalPosition().x, 1.5f);
}

TEST_F(TweenTest, CallbackMayReplaceItselfThroughItsHandle) {
  std::string log;
  Tween tw = Tweens::LocalMoveX(t, 1.0f, 1.0f);
  auto big = std::vector<int>(64, 1);  // a capture too large for the function's own buffer
  // The copy of big lives inside the callback object. Replacing the callback while it runs must
  // not destroy that object before the call returns.
  tw.OnUpdate([&, big] {
    log += 'a';
    tw.OnUpdate([&] { log += 'b'; });
    log += static_cast<char>('0' + big.size() / 64);  // still alive after the swap
  });
  Tick(0.125f, 3);
  // The first frame logs a and then 64 / 64 = 1 from the old callback; the replacement takes over
  // from the second frame and logs b twice.
  EXPECT_EQ(log, "a1bb");
}

TEST_F(TweenTest, KillByTargetSparesTweensItsCallbacksStart) {
  Tween follow;
  Tweens::Scale(t, 2.0f, 1.0f).OnComplete([&] { follow = Tweens::Scale(t, 1.0f, 1.0f); });
  Tweens::LocalMoveX(t, 2.0f, 1.0f).OnKill([&] { Tweens::LocalMoveX(t, 0.0f, 1.0f); });
  // Both callbacks start a new tween on the target being swept. The result counts the 2 that
  // existed before the call, and the 2 new ones stay active.
  EXPECT_EQ(Tweens::Kill(t, true), 2);
  EXPECT_TRUE(follow.IsActive());
  EXPECT_EQ(Tweens::ActiveCount(), 2);
}

TEST_F(TweenTest, StaleHandlesNeverReachTheTweenThatReusedTheirSlot) {
  Tween old = Tweens::Scale(t, 2.0f, 0.125f);
  Tick(0.125f, 2);  // finished and its record recycled
  EXPECT_FALSE(old.IsActive());
  Tween fresh = Tweens::Scale(t, 3.0f, 1.0f);
  old.Kill();
  // If these setters reached fresh, its completion would run the failing callback.
  old.SetLoops(-1).SetEase(Ease::Linear).OnComplete([] { FAIL(); });
  EXPECT_TRUE(fresh.IsActive());
  fresh.Complete();
  EXPECT_EQ(t->LocalScale(), Vector3(3));
}

TEST(TweenLifetime, HandleOutlivingItsSceneIsInert) {
  Log::SetEchoToStderr(false);
  Tween tw;
  {
    Scene scene;
    // Leaving the block destroys the scene with the tween still running. OnKill must stay silent,
    // as for a destroyed target, while the handle lives on.
    tw = Tweens::Scale(scene.CreateObject("o")->transform(), 2.0f, 1.0f).OnKill([] { FAIL(); });
    scene.Tick(0.125f);
    EXPECT_TRUE(tw.IsActive());
  }
  EXPECT_FALSE(tw.IsActive());
  tw.Kill(true);
  tw.SetEase(Ease::Linear);
  EXPECT_EQ(tw.Duration(), 0.0f);
  Log::SetEchoToStderr(true);
}

TEST(TweenLifetime, NoSceneGivesAnInactiveHandleAndAnError) {
  LogCapture log;
  Log::SetEchoToStderr(false);
  float v = 0;
  // The test creates no Scene and the target is null, so there is nowhere to run the tween.
  Tween tw = Tweens::To(
      nullptr, [&] { return v; }, [&](float x) { v = x; }, 1.0f, 1.0f);
  EXPECT_FALSE(tw.IsActive());
  EXPECT_TRUE(log.Contains("no scene"));
  Log::SetEchoToStderr(true);
}

TEST_F(TweenTest, ManagerIsAddedOnFirstUseAndPauseHoldsATween) {
  EXPECT_EQ(scene.GetSubsystem<TweenManager>(), nullptr);
  Tween tw = Tweens::LocalMoveX(t, 1.0f, 1.0f).SetEase(Ease::Linear);
  EXPECT_NE(scene.GetSubsystem<TweenManager>(), nullptr);
  tw.Pause();
  Tick(0.25f, 2);
  EXPECT_FALSE(tw.IsPlaying());
  EXPECT_TRUE(tw.IsActive());
  EXPECT_TRUE(Tweens::IsTweening(t));
  tw.Play();
  Tick(0.25f, 2);
  // Only the two frames after Play count, 0.5 s of 1 s; the paused half second would otherwise
  // bring x to 1.
  EXPECT_FLOAT_EQ(t->LocalPosition().x, 0.5f);
}

}  // namespace
}  // namespace scrap::tweentest

namespace scrap::tweentest {
namespace {

TEST(TweenContent, EasesAndLoopTypesReadByName) {
  BuildContext ctx;
  ctx.file = "templates/ui/pulse.json";
  nlohmann::json fields = {{"ease", "InOutSine"}, {"loop", "Yoyo"}, {"bad", "OutBounce"}};
  ContentReader reader(ctx, fields, "components/0");
  Ease ease = Ease::OutQuad;
  LoopType loop = LoopType::Restart;
  EXPECT_TRUE(reader.Read("ease", ease));
  EXPECT_TRUE(reader.Read("loop", loop));
  EXPECT_EQ(ease, Ease::InOutSine);
  EXPECT_EQ(loop, LoopType::Yoyo);
  try {
    // An unknown name throws ContentError, whose text has to give the expected kind of value and
    // the file taken from the context.
    reader.Read("bad", ease);
    FAIL() << "an unknown ease was accepted";
  } catch (const ContentError& e) {
    EXPECT_NE(std::string(e.what()).find("ease name"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("pulse.json"), std::string::npos);
  }
  // The failed read leaves the variable as the earlier read set it.
  EXPECT_EQ(ease, Ease::InOutSine);
}

}  // namespace
}  // namespace scrap::tweentest
