/*
 * Fixes the conventions that rotation, transform and random code must agree on. The math tests
 * settle angle ranges, axis directions and the order of turns; the transform tests then rely on
 * these to predict world and local poses by hand. Each transform test builds its own scene, while
 * the random test reseeds a generator that is reached through static calls.
 */
#include <gtest/gtest.h>

#include "platform/Engine.h"
#include "ExpectNear.h"

using scrap::test::ExpectNear;

using namespace scrap;

namespace {

TEST(MathTest, EulerRoundTripsInZeroTo360) {
  const Vector3 cases[] = {{0, 0, 0},     {30, 0, 0},     {0, 270, 0}, {10, 20, 30},
                           {350, 5, 181}, {45, 135, 225}, {89, 10, 20}};
  for (const Vector3& e : cases) {
    Vector3 back = math::EulerAngles(math::Euler(e));
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(back[i], 0.0f);
      EXPECT_LT(back[i], 360.0f);
    }
    // Compares the rotations rather than the angles, since different angle triples can describe
    // the same rotation.
    EXPECT_LT(math::Angle(math::Euler(back), math::Euler(e)), 0.01f)
        << e.x << "," << e.y << "," << e.z;
  }
  // Negative input comes back wrapped.
  ExpectNear(math::EulerAngles(math::Euler(0, -90, 0)), {0, 270, 0}, 1e-3f);
}

TEST(MathTest, EulerAppliesRollThenPitchThenYaw) {
  // Yaw 90 turns forward (+z) to +x; pitch 90 turns forward down to -y.
  ExpectNear(math::Euler(0, 90, 0) * math::Forward, {1, 0, 0});
  ExpectNear(math::Euler(90, 0, 0) * math::Forward, {0, -1, 0});
  ExpectNear(math::Euler(0, 0, 90) * math::Right, {0, 1, 0});
  // Combined: roll is applied first, yaw last.
  Quaternion q = math::Euler(0, 90, 90);
  // Roll takes right to up, and yaw leaves up alone, giving (0, 1, 0). In the opposite order yaw
  // would take right to -z and roll would leave it there.
  ExpectNear(q * math::Right, math::Euler(0, 90, 0) * Vector3(0, 1, 0));
}

TEST(MathTest, LookRotationPointsForwardWithUpKept) {
  Quaternion q = math::LookRotation({1, 0, 0});
  ExpectNear(q * math::Forward, {1, 0, 0});
  ExpectNear(q * math::Up, {0, 1, 0});
  Quaternion down = math::LookRotation({0, -1, 0});  // up parallel to forward still works
  ExpectNear(down * math::Forward, {0, -1, 0});
}

TEST(TransformTest, WorldAndLocalConversionsThroughHierarchy) {
  Scene scene;
  GameObject* parent = scene.CreateObject("p");
  GameObject* child = scene.CreateObject("c", parent->transform());
  Transform* p = parent->transform();
  Transform* c = child->transform();
  p->SetLocalPosition({10, 0, 0});
  p->SetLocalRotation(math::Euler(0, 90, 0));
  p->SetLocalScale({2, 2, 2});
  c->SetLocalPosition({0, 0, 1});
  // The local (0, 0, 1) is scaled to 2, turned by the yaw to (2, 0, 0), then moved by 10 to x =
  // 12.
  ExpectNear(c->Position(), {12, 0, 0});
  ExpectNear(c->Forward(), {1, 0, 0});
  ExpectNear(p->InverseTransformPoint({12, 0, 0}), {0, 0, 1});
  // A direction is only rotated and keeps its length; the vector below is also scaled, so it comes
  // out as 2.
  ExpectNear(p->TransformDirection({0, 0, 1}), {1, 0, 0});
  ExpectNear(p->TransformVector({0, 0, 1}), {2, 0, 0});
  c->SetPosition({10, 4, 0});
  // The world offset from the parent is (0, 4, 0), and dividing by the scale of 2 leaves y = 2.
  ExpectNear(c->LocalPosition(), {0, 2, 0});
  // Moving the parent moves the cached world pose of the child.
  p->SetLocalPosition({0, 0, 0});
  ExpectNear(c->Position(), {0, 4, 0});
}

TEST(TransformTest, SetParentKeepsWorldPoseOrLocalPose) {
  Scene scene;
  Transform* p = scene.CreateObject("p")->transform();
  p->SetPosition({5, 0, 0});
  p->SetRotation(math::Euler(0, 180, 0));
  Transform* a = scene.CreateObject("a")->transform();
  a->SetPosition({6, 0, 0});
  a->SetParent(p, true);
  ExpectNear(a->Position(), {6, 0, 0});
  // The world offset is +1 on x, and undoing the parent's half turn makes it -1.
  ExpectNear(a->LocalPosition(), {-1, 0, 0});
  Transform* b = scene.CreateObject("b")->transform();
  b->SetPosition({1, 0, 0});
  b->SetParent(p, false);
  ExpectNear(b->LocalPosition(), {1, 0, 0});
  // With the local pose kept, (1, 0, 0) is turned to -1 and added to 5, so the object jumps from x
  // = 1 to 4.
  ExpectNear(b->Position(), {4, 0, 0});
  // Cycles are refused.
  p->SetParent(a);
  // a is already a child of p, so the call leaves p without a parent.
  EXPECT_EQ(p->Parent(), nullptr);
}

TEST(TransformTest, SiblingOrderAndFind) {
  Scene scene;
  Transform* root = scene.CreateObject("root")->transform();
  Transform* a = scene.CreateObject("a", root)->transform();
  Transform* b = scene.CreateObject("b", root)->transform();
  Transform* deep = scene.CreateObject("deep", b)->transform();
  EXPECT_EQ(a->GetSiblingIndex(), 0);
  b->SetAsFirstSibling();
  EXPECT_EQ(root->GetChild(0), b);
  EXPECT_EQ(a->GetSiblingIndex(), 1);
  // Moves a back in front of b, undoing the swap above.
  a->SetSiblingIndex(0);
  EXPECT_EQ(root->GetChild(0), a);
  EXPECT_EQ(root->Find("b/deep"), deep);
  EXPECT_EQ(root->Find("b/missing"), nullptr);
  // A scene path begins with the root object's name, while a transform's path begins below the
  // transform itself.
  EXPECT_EQ(scene.Find("root/b/deep"), deep->gameObject());
}

TEST(RandomTest, RangesAndReplay) {
  Random::InitState(42);
  int lowHits = 0;
  for (int i = 0; i < 20000; ++i) {
    int v = Random::Range(0, 3);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 3);  // upper end excluded
    lowHits += v == 0;
    float f = Random::Range(-1.0f, 1.0f);
    ASSERT_GE(f, -1.0f);
    ASSERT_LE(f, 1.0f);
  }
  // About 6667 of the 20000 draws should be 0; the tolerance of 0.02 allows 400 either way.
  EXPECT_NEAR(lowHits / 20000.0, 1.0 / 3.0, 0.02);
  // An empty range returns its bound, though the upper end is otherwise excluded.
  EXPECT_EQ(Random::Range(5, 5), 5);
  Random::InitState(7);
  uint32_t a = Random::NextUInt();
  Random::InitState(7);
  EXPECT_EQ(Random::NextUInt(), a);
}

}  // namespace
