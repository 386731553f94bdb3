/*
 * Samples the punch, shake and jump curves directly, then runs the tweens of the same kinds
 * through frames. Punch and shake curves are zero at progress 0 and 1, which is why their tweens
 * are expected back at the start exactly and not merely close to it. A jump adds an arc to a
 * straight line, and the rotation tests at the end check which way round a turn goes. Rotations in
 * motion are compared by the angle between them, because different Euler angles can describe the
 * same orientation.
 */
#include <cmath>
#include <vector>

#include "TweenTestSupport.h"
#include "platform/tween/TweenCurves.h"

namespace scrap::tweentest {
namespace {

using tween_detail::JumpHeight;
using tween_detail::PunchCurve;
using tween_detail::ShakeOffset;

// Turning points of a sampled curve: its local maxima and minima, in order.
std::vector<float> Extremes(const std::vector<float>& s) {
  std::vector<float> out;
  for (size_t i = 1; i + 1 < s.size(); ++i) {
    // The strict test on the left and the loose one on the right count a flat top once, at its
    // first sample: 0, 1, 1, 0 gives a single peak.
    bool peak = s[i] > s[i - 1] && s[i] >= s[i + 1];
    bool trough = s[i] < s[i - 1] && s[i] <= s[i + 1];
    if (peak || trough) out.push_back(s[i]);
  }
  return out;
}

std::vector<float> SamplePunch(int vibrations, float elasticity) {
  std::vector<float> s;
  for (int i = 0; i <= 4800; ++i) s.push_back(PunchCurve(i / 4800.0f, vibrations, elasticity));
  return s;
}

TEST(PunchCurve, SwingsVibrationsTimesAndDecaysToExactlyZero) {
  struct Case {
    int vibrations;
    float elasticity;
  };
  for (Case c : {Case{6, 1.0f}, Case{5, 0.0f}, Case{1, 1.0f}, Case{10, 0.5f}}) {
    SCOPED_TRACE(::testing::Message()
                 << c.vibrations << " vibrations, elasticity " << c.elasticity);
    std::vector<float> s = SamplePunch(c.vibrations, c.elasticity);
    EXPECT_EQ(s.front(), 0.0f);
    EXPECT_EQ(s.back(), 0.0f);
    std::vector<float> ext = Extremes(s);
    std::vector<float> peaks, troughs;
    for (float e : ext) (e > 0 ? peaks : troughs).push_back(e);
    // One push out per vibration; the first one at full strength, each smaller than the last.
    ASSERT_EQ(static_cast<int>(peaks.size()), c.vibrations);
    EXPECT_NEAR(peaks[0], 1.0f, 1e-3f);
    for (size_t i = 1; i < peaks.size(); ++i) EXPECT_LT(peaks[i], peaks[i - 1]);
    if (c.elasticity == 0) {
      // Without elasticity it only returns to the start between pushes, never past it.
      for (float v : s) EXPECT_GE(v, 0.0f);
    } else {
      ASSERT_EQ(static_cast<int>(troughs.size()), c.vibrations - 1);
      // The first swing back passes the start by elasticity times the decayed amplitude.
      if (!troughs.empty()) {
        // m counts all swings, out and back: 6 pushes with 5 returns make 11. The first return is
        // the second swing, decayed to (m - 1) / m, so 6 vibrations at elasticity 1 dip to -10 /
        // 11, about -0.909. A single vibration has no trough to check.
        float m = 2.0f * c.vibrations - 1.0f;
        EXPECT_NEAR(troughs[0], -c.elasticity * (m - 1.0f) / m, 2e-3f);
      }
    }
  }
}

TEST_F(TweenTest, PunchScaleOscillatesAroundTheStartAndEndsExactlyThere) {
  const Vector3 base(0.7f, 1.3f, 1.1f);
  t->SetLocalScale(base);
  bool below = false, above = false;
  Tween tw = Tweens::PunchScale(t, Vector3(0.25f), 0.25f, 6, 1.0f).OnUpdate([&] {
    below |= t->LocalScale().x < base.x - 0.01f;
    above |= t->LocalScale().x > base.x + 0.01f;
    EXPECT_LE(t->LocalScale().x, base.x + 0.25f + 1e-5f);
  });
  // 64 frames of 1/256 s make up the 0.25 s exactly, and are fine enough to see both sides of the
  // 11 swings.
  Tick(1.0f / 256.0f, 64);
  EXPECT_TRUE(above);
  EXPECT_TRUE(below);  // elasticity 1 swings back past the start
  EXPECT_FALSE(tw.IsActive());
  EXPECT_EQ(t->LocalScale(), base);
}

TEST_F(TweenTest, PunchPositionAndRotationReturnExactly) {
  t->SetLocalPosition({1, 2, 3});
  t->SetLocalRotation(math::Euler(10, 20, 30));
  const Quaternion q = t->LocalRotation();
  Tweens::PunchPosition(t, {0, 0, -0.3f}, 0.1f, 1, 1.0f);
  Tweens::PunchRotation(t, {0, 0, 25}, 0.2f, 4, 0.5f);
  Tick(0.03125f);
  EXPECT_LT(t->LocalPosition().z, 3.0f);
  EXPECT_GT(math::Angle(t->LocalRotation(), q), 1.0f);
  // Nine frames in all are about 0.28 s, past both durations.
  Tick(0.03125f, 8);
  EXPECT_EQ(t->LocalPosition(), Vector3(1, 2, 3));
  EXPECT_EQ(t->LocalRotation(), q);
}

TEST(ShakeCurve, StaysWithinStrengthFadesAndEndsAtZero) {
  const Vector3 strength(0, 0, 45);
  // Largest swing before and after 30% of the run; with the fade on, the later one has to be
  // smaller.
  float early = 0, late = 0;
  for (int i = 0; i <= 1000; ++i) {
    float p = i / 1000.0f;
    Vector3 o = ShakeOffset(p, strength, 10, 45, true, 1234u);
    EXPECT_EQ(o.x, 0.0f);  // axes without strength never move
    EXPECT_EQ(o.y, 0.0f);
    EXPECT_LE(std::abs(o.z), 45.0f + 1e-3f);
    (p < 0.3f ? early : late) = std::max(p < 0.3f ? early : late, std::abs(o.z));
  }
  EXPECT_GT(early, 30.0f);
  EXPECT_LT(late, early);
  EXPECT_EQ(ShakeOffset(0.0f, strength, 10, 45, true, 1234u), Vector3(0));
  // The end is zero with the fade off too, so a shake that keeps its full strength still stops at
  // the start.
  EXPECT_EQ(ShakeOffset(1.0f, strength, 10, 45, false, 1234u), Vector3(0));
  // The same seed shakes the same way; another seed differently.
  EXPECT_EQ(ShakeOffset(0.37f, Vector3(1), 10, 90, true, 7u),
            ShakeOffset(0.37f, Vector3(1), 10, 90, true, 7u));
  EXPECT_NE(ShakeOffset(0.37f, Vector3(1), 10, 90, true, 7u),
            ShakeOffset(0.37f, Vector3(1), 10, 90, true, 8u));
}

TEST(ShakeCurve, ZeroRandomnessShakesBackAndForthOnOneLine) {
  Vector3 first = ShakeOffset(1.0f / 11.0f, Vector3(2), 10, 0, false, 99u);  // point 1
  ASSERT_GT(glm::length(first), 1.0f);
  for (int i = 1; i <= 10; ++i) {
    // Ten shake points split the run into 11 parts, so point i lies at i / 11. A zero cross
    // product puts it on the line of the first point, and a dot product of plus or minus the
    // squared length makes it equally long, with odd points on one side and even ones on the
    // other.
    Vector3 p = ShakeOffset(i / 11.0f, Vector3(2), 10, 0, false, 99u);
    EXPECT_NEAR(glm::length(glm::cross(p, first)), 0.0f, 1e-3f);
    EXPECT_NEAR(glm::dot(p, first), (i % 2 == 1 ? 1.0f : -1.0f) * glm::dot(first, first), 1e-3f);
  }
}

TEST_F(TweenTest, ShakeEndsExactlyAtTheStart) {
  t->SetLocalPosition({5, 5, 5});
  Tweens::ShakeRotation(t, 0.25f, 45.0f, 10, 45.0f);
  Tweens::ShakePosition(t, 0.25f, 2.0f);
  Tick(0.0625f);
  EXPECT_NE(t->LocalPosition(), Vector3(5));
  Tick(0.0625f, 3);
  EXPECT_EQ(t->LocalPosition(), Vector3(5));
  EXPECT_EQ(t->LocalRotation(), Quaternion(1, 0, 0, 0));
}

TEST(JumpCurve, ArcsOfThePowerZeroBetweenJumps) {
  EXPECT_EQ(JumpHeight(0.0f, 2.0f, 2), 0.0f);
  // Two jumps share the run, so the tops are at 0.25 and 0.75.
  EXPECT_FLOAT_EQ(JumpHeight(0.25f, 2.0f, 2), 2.0f);
  EXPECT_NEAR(JumpHeight(0.5f, 2.0f, 2), 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(JumpHeight(0.75f, 2.0f, 2), 2.0f);
  EXPECT_EQ(JumpHeight(1.0f, 2.0f, 2), 0.0f);
}

TEST_F(TweenTest, JumpLandsExactlyOnTheEnd) {
  t->SetLocalPosition({0, 0, 1});
  Tweens::LocalJump(t, {4, 2, 1}, 3.0f, 1, 0.5f).SetEase(Ease::Linear);
  Tick(0.125f, 2);
  EXPECT_FLOAT_EQ(t->LocalPosition().x, 2.0f);
  EXPECT_FLOAT_EQ(t->LocalPosition().y, 1.0f + 3.0f);  // halfway up the line plus the arc top
  Tick(0.125f, 2);
  EXPECT_EQ(t->LocalPosition(), Vector3(4, 2, 1));
}

TEST_F(TweenTest, EulerRotationTakesTheShortestWayOnEachAxis) {
  t->SetLocalEulerAngles({0, 350, 0});
  Tweens::LocalRotate(t, {0, 10, 0}, 1.0f).SetEase(Ease::Linear);
  // From 350 to 10 the short way is +20 degrees, which passes 0 at half time; the long way would
  // be at 180.
  Tick(0.25f, 2);
  EXPECT_NEAR(math::Angle(t->LocalRotation(), math::Euler(0, 0, 0)), 0.0f, 0.05f);  // through 0
  Tick(0.25f, 2);
  EXPECT_NEAR(math::Angle(t->LocalRotation(), math::Euler(0, 10, 0)), 0.0f, 0.05f);

  // Nearly a full turn is a tiny step back the other way.
  t->SetLocalEulerAngles({0, 0, 0});
  Tweens::LocalRotate(t, {359.9f, 0, 0}, 1.0f);
  for (int i = 0; i < 4; ++i) {
    Tick(0.25f);
    // The short way to 359.9 is -0.1 degrees, so no frame may be further than that from the start,
    // apart from a small tolerance.
    EXPECT_LT(math::Angle(t->LocalRotation(), math::Euler(0, 0, 0)), 0.11f);
  }

  // World rotation under a turned parent; negative targets count like their wrap.
  GameObject* parent = scene.CreateObject("p");
  parent->transform()->SetEulerAngles({0, 90, 0});
  t->SetParent(parent->transform(), false);
  Tweens::Rotate(t, {0, 0, -90}, 1.0f);
  Tick(0.25f, 4);
  // -90 and 270 are the same orientation, and it has to be reached in world space in spite of the
  // parent's 90 degree turn.
  EXPECT_NEAR(math::Angle(t->Rotation(), math::Euler(0, 0, 270)), 0.0f, 0.05f);
}

TEST_F(TweenTest, QuaternionRotationSlerpsAlongTheShortestArc) {
  Tweens::LocalRotate(t, math::Euler(0, 0, 120), 1.0f).SetEase(Ease::Linear);
  Tick(0.25f, 2);
  EXPECT_NEAR(math::Angle(t->LocalRotation(), math::Euler(0, 0, 60)), 0.0f, 0.05f);
  Tick(0.25f, 2);
  EXPECT_NEAR(math::Angle(t->LocalRotation(), math::Euler(0, 0, 120)), 0.0f, 0.01f);
}

}  // namespace
}  // namespace scrap::tweentest
