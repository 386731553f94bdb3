/*
 * Checks how a sequence lays tweens, intervals and callbacks out on one timeline, and how looping,
 * killing, target loss and delays affect what it holds. A test builds the sequence through chained
 * calls, advances the fixture's scene with Tick, and compares the tweened values, a callback log
 * or counter, and whether the handle is still active. Steps are mostly 0.125 s, so many samples
 * fall exactly on a boundary between two entries and show which side of it runs. The callbacks
 * write to locals by reference, so those locals must outlive the ticking.
 */
#include <string>
#include <vector>

#include "TweenTestSupport.h"

namespace scrap::tweentest {
namespace {

TEST_F(TweenTest, SequencePlacesAppendJoinIntervalAndInsert) {
  float a = 0, b = 0, c = 0, d = 0;
  // Builds a tween with no target object, reading and writing v by reference. Linear easing lets
  // the expected values be worked out as plain fractions of the duration.
  auto lin = [&](float& v, float end, float d) {
    return Tweens::To(
               nullptr, [&v] { return v; }, [&v](float x) { v = x; }, end, d)
        .SetEase(Ease::Linear);
  };
  std::string log;
  TweenSequence seq = Tweens::Sequence()
                          .Append(lin(a, 1, 0.5f))  // 0 .. 0.5
                          .Join(lin(b, 1, 0.25f))   // 0 .. 0.25
                          .AppendInterval(0.25f)    // 0.5 .. 0.75
                          .Join(lin(d, 1, 0.25f))   // with the interval: 0.5 .. 0.75
                          .AppendCallback([&] { log += 'x'; })
                          .Append(lin(c, 2, 0.5f))          // 0.75 .. 1.25
                          .Insert(0.25f, lin(b, 0, 0.25f))  // 0.25 .. 0.5, back down
                          .OnComplete([&] { log += 'c'; });
  // 0.5 + 0.25 + 0.5; the joined and inserted tweens all end within that span, so they add
  // nothing.
  EXPECT_FLOAT_EQ(seq.Duration(), 1.25f);
  Tick(0.125f, 2);  // 0.25
  EXPECT_FLOAT_EQ(a, 0.5f);
  EXPECT_FLOAT_EQ(b, 1.0f);
  EXPECT_EQ(c, 0.0f);  // the appended tween does not run on its own
  Tick(0.125f, 2);     // 0.5
  EXPECT_FLOAT_EQ(a, 1.0f);
  // The inserted tween started from the 1 that the joined one had left in b, and has now run its
  // full 0.25 s back to 0.
  EXPECT_FLOAT_EQ(b, 0.0f);
  // At exactly 0.5 this tween is only starting, so it still shows its start value.
  EXPECT_EQ(d, 0.0f);
  Tick(0.125f, 2);  // 0.75
  EXPECT_EQ(log, "x");
  EXPECT_EQ(d, 1.0f);
  EXPECT_EQ(c, 0.0f);
  Tick(0.125f, 2);  // 1.0
  // 0.25 s into a 0.5 s tween towards 2, hence half of it.
  EXPECT_FLOAT_EQ(c, 1.0f);
  Tick(0.125f, 2);  // 1.25
  EXPECT_EQ(c, 2.0f);
  EXPECT_EQ(log, "xc");
  EXPECT_FALSE(seq.IsActive());
}

TEST_F(TweenTest, PopupSequencePunchesJumpsShakesThenFades) {
  // Punch, jump and shake together, then a fade; the sequence's end despawns the popup.
  float alpha = 1;
  const Vector3 p{10, 20, 0};
  t->SetLocalPosition(p);
  bool despawned = false;
  TweenSequence seq =
      Tweens::Sequence()
          .Append(Tweens::PunchScale(t, Vector3(0.2f), 0.5f, 10, 1.0f))
          .Join(Tweens::LocalJump(t, p + Vector3(30, 50, 0), 1.0f, 1, 0.5f))
          .Join(Tweens::ShakeRotation(t, 0.5f, 45.0f, 10, 45.0f, true))
          .Append(Tweens::To(
              nullptr, [&] { return alpha; }, [&](float v) { alpha = v; }, 0.0f, 0.1f))
          .OnComplete([&] { despawned = true; });
  // The three joined effects share 0 .. 0.5 and the fade adds 0.1.
  EXPECT_FLOAT_EQ(seq.Duration(), 0.6f);
  EXPECT_TRUE(Tweens::IsTweening(t));  // found through the tweens it holds
  Tick(0.125f, 2);
  EXPECT_NE(t->LocalScale(), Vector3(1));
  EXPECT_EQ(alpha, 1.0f);
  Tick(0.125f, 2);
  // At 0.5 s the punch and the shake are back exactly at their starting values, while the jump
  // stays at its end point.
  EXPECT_EQ(t->LocalScale(), Vector3(1));
  EXPECT_EQ(t->LocalPosition(), p + Vector3(30, 50, 0));
  EXPECT_EQ(t->LocalRotation(), Quaternion(1, 0, 0, 0));
  EXPECT_FALSE(despawned);
  // Reaches 0.625 s, past the 0.6 s end; the fade must still land on exactly 0.
  Tick(0.125f);
  EXPECT_EQ(alpha, 0.0f);
  EXPECT_TRUE(despawned);
}

TEST_F(TweenTest, RestartLoopingSequenceRewindsItsTweensEachCycle) {
  // The tutorial hand: an interval, a jump to the start, a move, looping for ever.
  GameObject* hand = scene.CreateObject("hand");
  Transform* h = hand->transform();
  h->SetLocalPosition({-5, 0, 0});
  int moves = 0;
  TweenSequence seq = Tweens::Sequence()
                          .AppendInterval(0.25f)
                          .Append(Tweens::LocalMove(h, {0, 0, 0}, 0.0f))
                          .Append(Tweens::LocalMoveX(h, 8.0f, 0.5f).SetEase(Ease::Linear))
                          .AppendCallback([&] { ++moves; })
                          .SetLoops(-1);
  // One cycle lasts 0.25 + 0 + 0.5 = 0.75 s, which is the six ticks made in each pass.
  for (int cycle = 0; cycle < 3; ++cycle) {
    Tick(0.125f);
    // Each cycle starts from the state before the first one: the rewind restores it.
    EXPECT_FLOAT_EQ(h->LocalPosition().x, -5.0f) << cycle;
    // At 0.25 s the zero-length move snaps x from -5 to 0, and the slide then starts from there:
    // 0.25 s later it is at 8 * 0.5 = 4.
    Tick(0.125f);
    EXPECT_FLOAT_EQ(h->LocalPosition().x, 0.0f);
    Tick(0.125f, 2);
    EXPECT_FLOAT_EQ(h->LocalPosition().x, 4.0f);
    Tick(0.125f, 2);
    EXPECT_EQ(moves, cycle + 1);
  }
  EXPECT_TRUE(seq.IsActive());
  seq.Kill(true);  // completing an endless restart loop lands on the end of the cycle
  EXPECT_FLOAT_EQ(h->LocalPosition().x, 8.0f);
}

TEST_F(TweenTest, YoyoSequencePlaysBackInReverseOrder) {
  t->SetLocalPosition({0, 0, 0});
  TweenSequence seq = Tweens::Sequence()
                          .Append(Tweens::LocalMoveX(t, 1.0f, 0.25f).SetEase(Ease::Linear))
                          .Append(Tweens::LocalMoveX(t, 3.0f, 0.25f).SetEase(Ease::Linear))
                          .SetLoops(2, LoopType::Yoyo);
  std::vector<float> xs;
  for (int i = 0; i < 8; ++i) {
    Tick(0.125f);
    xs.push_back(t->LocalPosition().x);
  }
  // Two passes of 0.5 s take eight ticks. The way back undoes the second tween first (3 to 1),
  // then the first (1 to 0), so x finishes where it began.
  EXPECT_EQ(xs, (std::vector<float>{0.5f, 1.0f, 2.0f, 3.0f, 2.0f, 1.0f, 0.5f, 0.0f}));
  EXPECT_FALSE(seq.IsActive());
}

TEST_F(TweenTest, KillingASequenceThroughATargetItHoldsCompletesItsTweens) {
  GameObject* other = scene.CreateObject("other");
  std::string log;
  TweenSequence seq = Tweens::Sequence()
                          .Append(Tweens::Scale(other->transform(), 2.0f, 0.5f))
                          .Append(Tweens::LocalMoveX(t, 4.0f, 0.5f))
                          .AppendCallback([&] { log += 'x'; })
                          .OnComplete([&] { log += 'c'; })
                          .OnKill([&] { log += 'k'; });
  Tick(0.125f);
  EXPECT_TRUE(Tweens::IsTweening(t));
  // The move on t is second in line and has not begun at 0.125 s, yet its target finds the whole
  // sequence, which counts as one kill and brings both tweens to their ends.
  EXPECT_EQ(Tweens::Kill(t, true), 1);
  EXPECT_EQ(other->transform()->LocalScale(), Vector3(2));
  EXPECT_EQ(t->LocalPosition().x, 4.0f);
  EXPECT_EQ(log, "ck");  // timeline callbacks are skipped by a completing kill
  EXPECT_FALSE(seq.IsActive());
}

TEST_F(TweenTest, SequenceFollowsItsFirstTargetAndStopsSilentlyWhenItDies) {
  GameObject* popup = scene.CreateObject("popup");
  int calls = 0;
  TweenSequence seq = Tweens::Sequence()
                          .Append(Tweens::Scale(popup->transform(), 2.0f, 1.0f))
                          .OnComplete([&] { ++calls; })
                          .OnKill([&] { ++calls; });
  Tick(0.125f);
  scene.Destroy(popup);
  // Neither callback may run once the target is gone, so the counter shared by both stays at 0.
  Tick(0.125f, 2);
  EXPECT_FALSE(seq.IsActive());
  EXPECT_EQ(calls, 0);
}

TEST_F(TweenTest, TweensInsideASequenceAreRunByItOnly) {
  LogCapture log;
  Tween inner = Tweens::LocalMoveX(t, 1.0f, 0.5f);
  TweenSequence seq = Tweens::Sequence().Append(inner);
  inner.Kill();  // refused: the sequence owns it
  EXPECT_TRUE(inner.IsActive());
  EXPECT_TRUE(log.Contains("sequence"));
  Tweens::Sequence().Append(inner);  // already placed
  EXPECT_EQ(Tweens::ActiveCount(), 2);
  // Ending the sequence ends the tween it holds, which could not be killed directly.
  seq.Kill();
  EXPECT_FALSE(inner.IsActive());
}

TEST_F(TweenTest, CallbackInASequenceMayKillItsOwnSequence) {
  // Declared before it is built because the callback captures it by reference and needs the
  // finished handle when it fires.
  TweenSequence seq;
  int after = 0;
  seq = Tweens::Sequence()
            .AppendInterval(0.125f)
            .AppendCallback([&] { seq.Kill(); })
            .AppendCallback([&] { ++after; })
            .Append(Tweens::LocalMoveX(t, 1.0f, 0.5f));
  // Runs to 0.5 s, well past the kill at 0.125 s. The second callback sits at that same moment, so
  // the kill must also stop entries due in the same frame.
  Tick(0.125f, 4);
  EXPECT_FALSE(seq.IsActive());
  EXPECT_EQ(after, 0);
  EXPECT_EQ(t->LocalPosition().x, 0.0f);
}

}  // namespace
}  // namespace scrap::tweentest

namespace scrap::tweentest {
namespace {

TEST_F(TweenTest, SequenceOfUnevenDurationsEndsEveryTweenExactly) {
  // Sized up front and never grown, since the tweens keep references to its elements.
  std::vector<float> v(3, 0.0f);
  int completes = 0;
  TweenSequence seq = Tweens::Sequence().SetDelay(0.1f);
  const float durations[] = {0.1f, 0.2f, 0.3f};
  for (int i = 0; i < 3; ++i) {
    float& x = v[static_cast<size_t>(i)];
    seq.Append(Tweens::To(
                   nullptr, [&x] { return x; }, [&x](float y) { x = y; }, 0.7f, durations[i])
                   .SetDelay(0.1f)
                   .OnComplete([&] { ++completes; }));
  }
  // The sequence's delay of 0.1 plus 0.2, 0.3 and 0.4 for the tweens with their own delays makes 1
  // s; the ninth tick goes to 1.125 s so that rounding cannot leave the end unreached.
  Tick(0.125f, 9);  // 1 s of timeline, give or take rounding
  EXPECT_FALSE(seq.IsActive());
  EXPECT_EQ(completes, 3);
  // Compared exactly: each value must be the given end value itself, not a sum of steps close to
  // it.
  EXPECT_EQ(v, (std::vector<float>{0.7f, 0.7f, 0.7f}));
}

}  // namespace
}  // namespace scrap::tweentest
