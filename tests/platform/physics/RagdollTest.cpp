/*
 * Tests how jointed bodies take over from animation, how they stay within their joint limits and
 * how malformed joints are reported. The fixture supplies a clip and its controller from memory.
 * The walker test instantiates a JSON template, animates it, then switches the animator off and
 * the bodies to dynamic, comparing poses across the switch. The motion and limit tests build their
 * objects in code, in a new Scene for each case so that no bodies carry over. The last test only
 * validates templates and reads the error text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/Anim.h"
#include "platform/Engine.h"
#include "platform/Physics.h"

using namespace scrap;
using nlohmann::json;

namespace {

// Hips walk along +z at 2 m/s and the spine sways; every bone carries a kinematic body, the
// spine a character joint to the hips and the head a limited hinge to the spine.
json Walker() {
  auto body = [](json collider) {
    // The joint is appended after these two, so a bone's components come in the order body,
    // collider, joint. The explicit array() keeps the list a JSON array, while the inner list of
    // string-keyed pairs becomes an object.
    return json::array({{{"type", "Rigidbody"}, {"isKinematic", true}, {"mass", 1}}, collider});
  };
  json head = {{"name", "Head"},
               {"position", {0, 0.6, 0}},
               {"components", body({{"type", "SphereCollider"}, {"radius", 0.15}})}};
  // Joints are appended before the bone is nested, because json::array copies it: a later
  // push_back on head would not reach the spine. connectedBody is a path from the walker's root,
  // not from the bone.
  head["components"].push_back({{"type", "HingeJoint"},
                                {"connectedBody", "Hips/Spine"},
                                {"anchor", {0, -0.15, 0}},
                                {"axis", {1, 0, 0}},
                                {"useLimits", true},
                                {"limits", {{"min", -30}, {"max", 30}}}});
  json spine = {
      {"name", "Spine"},
      {"position", {0, 0.3, 0}},
      {"components",
       body({{"type", "BoxCollider"}, {"size", {0.3, 0.5, 0.2}}, {"center", {0, 0.25, 0}}})},
      {"children", json::array({head})}};
  spine["components"].push_back({{"type", "CharacterJoint"},
                                 {"connectedBody", "Hips"},
                                 {"axis", {0, 1, 0}},
                                 {"swingAxis", {1, 0, 0}}});
  json hips = {{"name", "Hips"},
               {"position", {0, 1, 0}},
               {"components", body({{"type", "BoxCollider"}, {"size", {0.4, 0.3, 0.2}}})},
               {"children", json::array({spine})}};
  return {{"name", "Walker"},
          {"components", json::array({{{"type", "Animator"}, {"controller", "anim/walker.json"}}})},
          {"children", json::array({hips})}};
}

class RagdollTest : public ::testing::Test {
 protected:
  RagdollTest() : library("/nonexistent-content") {
    Log::SetEchoToStderr(false);
    // Each key is a time followed by x, y, z. The hips go from z 0 to z 2 in the one second of the
    // clip, hence 2 m/s; the spine turns 20 degrees about z in each half second.
    library.AddData(
        "anim/walk.json",
        {{"length", 1},
         {"loop", true},
         {"curves",
          json::array(
              {{{"path", "Hips"}, {"property", "position"}, {"keys", {{0, 0, 1, 0}, {1, 0, 1, 2}}}},
               {{"path", "Hips/Spine"},
                {"property", "rotation"},
                {"keys", {{0, 0, 0, -10}, {0.5, 0, 0, 10}, {1, 0, 0, -10}}}}})}});
    library.AddData("anim/walker.json",
                    {{"defaultState", "Walk"},
                     {"states", json::array({{{"name", "Walk"}, {"clip", "anim/walk.json"}}})}});
  }
  // The echo setting is static and outlives the fixture, so it is put back for the tests that
  // follow.
  ~RagdollTest() override { Log::SetEchoToStderr(true); }

  // Declared before scene and therefore destroyed after it, so instantiated objects go before the
  // library they came from.
  ContentLibrary library;
  Scene scene;
};

TEST_F(RagdollTest, BonesTurnedDynamicFlyOnFromTheirAnimatedPoseWithTheirAnimatedVelocity) {
  GameObject* walker = library.AddTemplate("templates/walker.json", Walker()).Instantiate(scene);
  // Animation at 60 frames a second over physics steps of 0.02 s: some frames run no step.
  for (int i = 0; i < 40; ++i) scene.Tick(1.0f / 60.0f);
  Transform* bones[] = {walker->transform()->Find("Hips"), walker->transform()->Find("Hips/Spine"),
                        walker->transform()->Find("Hips/Spine/Head")};
  // Poses on the last animated frame, the reference for everything measured after the switch.
  Vector3 before[3];
  Quaternion turnedBefore[3];
  for (int i = 0; i < 3; ++i) {
    before[i] = bones[i]->Position();
    turnedBefore[i] = bones[i]->Rotation();
  }
  // 40 frames of 1/60 s are 0.67 s, so z is about 1.33. That is still inside the clip's first
  // second, before the loop would throw the hips back to z 0.
  ASSERT_GT(before[0].z, 1.2f);  // it walked

  // The animator goes off first, so that from here on physics alone moves the bones.
  walker->GetComponent<Animator>()->SetEnabled(false);
  for (Transform* b : bones) b->gameObject()->GetComponent<Rigidbody>()->SetIsKinematic(false);
  Rigidbody* hips = bones[0]->gameObject()->GetComponent<Rigidbody>();
  EXPECT_NEAR(hips->Velocity().z, 2.0f, 0.15f);
  EXPECT_NEAR(hips->Velocity().y, 0.0f, 0.15f);

  scene.Tick(0.02f);  // one step
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // At 2 m/s one step of 0.02 s covers 0.04 m. A bone released at rest would stay near 0 and
    // fail.
    Vector3 moved = bones[i]->Position() - before[i];
    EXPECT_NEAR(moved.z, 0.04f, 0.015f);  // on at walking speed
    EXPECT_LT(std::abs(moved.x), 0.01f);
    EXPECT_LT(std::abs(moved.y), 0.02f);
    // The rotation made during the step, in world space. The spine's sway averages 40 degrees a
    // second, about 0.8 a step, so 3 degrees leaves room for it but not for a snap to another
    // pose.
    float turned = glm::degrees(glm::angle(bones[i]->Rotation() * glm::inverse(turnedBefore[i])));
    EXPECT_LT(turned, 3.0f);
  }

  // The joints hold the chain together as it falls.
  for (int i = 0; i < 50; ++i) scene.Tick(0.02f);
  // Nothing in the scene can stop the fall, which lasts one second.
  EXPECT_LT(bones[0]->Position().y, before[0].y - 1.0f);
  // The spine's joint sets no anchor, so its own origin is compared with its rest place, 0.3 above
  // the hips.
  EXPECT_NEAR(glm::distance(bones[1]->Position(), bones[0]->TransformPoint({0, 0.3f, 0})), 0,
              0.05f);
  // The hinge anchor lies 0.15 below the head, which rests 0.6 above the spine: 0.6 - 0.15 = 0.45
  // in the spine's space.
  EXPECT_NEAR(glm::distance(bones[2]->TransformPoint({0, -0.15f, 0}),
                            bones[1]->TransformPoint({0, 0.45f, 0})),
              0, 0.05f);
}

TEST_F(RagdollTest, APlacedBodyHandsOnItsLastMotionButNotAJumpOrAPause) {
  struct Case {
    const char* what;
    float lastMove;   // along x in the last frame before the switch
    int stillFrames;  // frames without a move after it
    float expected;   // x velocity after the switch
  };
  // The expected speed is the move over the frame time: 0.05 / 0.02 = 2.5 m/s. By the same sum 100
  // m would give 5000 m/s, which must be taken as a placement and yield 0.
  const Case cases[] = {
      {"walking", 0.05f, 0, 2.5f},
      {"spawned far away", 100.0f, 0, 0.0f},
      {"stopped a frame ago", 0.05f, 2, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scene s;
    GameObject* bone = s.CreateObject("Bone");
    bone->AddComponent<BoxCollider>();
    auto* rb = bone->AddComponent<Rigidbody>();
    rb->SetIsKinematic(true);
    rb->SetUseGravity(false);
    const float frame = 0.02f;  // one step a frame
    // Ten frames of steady motion come first, so the jump and the pause each follow a body that
    // was really moving.
    for (int i = 0; i < 10; ++i) {
      bone->transform()->Translate({0.05f, 0, 0}, Space::World);
      s.Tick(frame);
    }
    bone->transform()->Translate({c.lastMove, 0, 0}, Space::World);
    s.Tick(frame);
    for (int i = 0; i < c.stillFrames; ++i) s.Tick(frame);
    // The velocity is read with no step in between, so it is what the switch itself handed over.
    rb->SetIsKinematic(false);
    EXPECT_NEAR(rb->Velocity().x, c.expected, 0.05f);
  }
}

// The twist of child relative to parent about axis (degrees), from their rest relation.
float Twist(const Quaternion& rest, const Quaternion& parent, const Quaternion& child,
            const Vector3& axis) {
  // At rest child equals parent * rest, which makes rel the identity and the twist 0.
  Quaternion rel = glm::inverse(rest) * glm::inverse(parent) * child;
  // The part of the rotation about axis, which must be of unit length. A turn of 30 degrees about
  // y has y = sin 15 = 0.259 and w = cos 15 = 0.966, and twice their atan2 gives 30 again.
  return glm::degrees(2.0f * std::atan2(glm::dot(Vector3(rel.x, rel.y, rel.z), axis), rel.w));
}

TEST_F(RagdollTest, HingeAndTwistLimitsStopAtTheirOwnEndOfTheRange) {
  struct Case {
    const char* joint;
    float low, high;
    float spin;  // rad/s about the axis given to the child
  };
  // The ranges are lopsided on purpose: with the ends swapped or the sign reversed, a positive
  // spin on the first hinge would stop near 20 instead of 45, far outside the tolerance of 6.
  for (const Case& c : {Case{"HingeJoint", -20, 45, 6}, Case{"HingeJoint", -20, 45, -6},
                        Case{"CharacterJoint", -15, 60, 6}, Case{"CharacterJoint", -15, 60, -6}}) {
    SCOPED_TRACE(testing::Message() << c.joint << " spin " << c.spin);
    Scene s;
    Physics::SetGravity({0, 0, 0});
    GameObject* parent = s.CreateObject("Parent");
    parent->AddComponent<BoxCollider>();
    auto* pb = parent->AddComponent<Rigidbody>();
    pb->SetIsKinematic(true);
    GameObject* child = s.CreateObject("Child");
    child->transform()->SetPosition({0, -1.5f, 0});
    child->AddComponent<BoxCollider>();
    auto* cb = child->AddComponent<Rigidbody>();
    // Without drag, and with a cap well above 6 rad/s, the spin reaches the limit undiminished; 60
    // degrees take under 0.2 s of the 1.2 s simulated.
    cb->SetAngularDrag(0);
    cb->SetMaxAngularVelocity(50);
    const Vector3 axis(0, 1, 0);
    if (std::string(c.joint) == "HingeJoint") {
      auto* j = child->AddComponent<HingeJoint>();
      // Halfway between the two centres, which are 1.5 apart along the twist axis, so the child
      // turns in place.
      j->SetAnchor({0, 0.75f, 0});
      j->SetAxis(axis);
      j->SetLimits(true, {c.low, c.high});
      j->SetConnectedBody(pb);
    } else {
      auto* j = child->AddComponent<CharacterJoint>();
      j->axis = axis;
      j->swingAxis = {1, 0, 0};
      j->lowTwistLimit = c.low;
      j->highTwistLimit = c.high;
      j->SetAnchor({0, 0.75f, 0});
      j->SetConnectedBody(pb);
    }
    s.Tick(0.02f);
    Quaternion rest =
        glm::inverse(parent->transform()->Rotation()) * child->transform()->Rotation();
    cb->SetAngularVelocity(axis * c.spin);
    float lowest = 0, highest = 0;
    for (int i = 0; i < 60; ++i) {
      s.Tick(0.02f);
      float t = Twist(rest, parent->transform()->Rotation(), child->transform()->Rotation(), axis);
      // Extremes are kept rather than the final angle, since the child may come back off the stop.
      lowest = std::min(lowest, t);
      highest = std::max(highest, t);
    }
    if (c.spin > 0) {
      EXPECT_NEAR(highest, c.high, 6);
    } else {
      EXPECT_NEAR(lowest, c.low, 6);
    }
    // Both ends are checked whichever way it spun, so a rebound through the opposite limit fails
    // too.
    EXPECT_GT(lowest, c.low - 6);
    EXPECT_LT(highest, c.high + 6);
  }
}

TEST_F(RagdollTest, BadJointFieldsNameTheField) {
  struct Case {
    const char* what;
    json joint;
    const char* where;
  };
  // Faults within the limits object or a single number are located by field; those of an axis or
  // of two fields together only by the component.
  const Case cases[] = {
      {"hinge limits upside down",
       {{"type", "HingeJoint"}, {"limits", {{"min", 30}, {"max", -30}}}},
       "/limits"},
      {"hinge limits of unknown shape",
       {{"type", "HingeJoint"}, {"limits", {{"low", 3}}}},
       "/limits/low"},
      {"zero hinge axis", {{"type", "HingeJoint"}, {"axis", {0, 0, 0}}}, "components/0"},
      {"swing axis along the twist axis",
       {{"type", "CharacterJoint"}, {"axis", {0, 1, 0}}, {"swingAxis", {0, 2, 0}}},
       "components/0"},
      {"twist limits upside down",
       {{"type", "CharacterJoint"}, {"lowTwistLimit", 40}, {"highTwistLimit", 10}},
       "components/0"},
      {"a limit that is no number",
       {{"type", "CharacterJoint"}, {"swing1Limit", "wide"}},
       "swing1Limit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The joint stands first, which is what makes its path components/0.
    json t = {{"name", "Bone"}, {"components", json::array({c.joint, {{"type", "Rigidbody"}}})}};
    try {
      library.AddTemplate("templates/bone.json", t).Validate(scene);
      // Reached only if nothing was thrown. The failure is not fatal, so the remaining cases still
      // run.
      ADD_FAILURE() << "accepted";
    } catch (const ContentError& e) {
      EXPECT_EQ(e.File(), "templates/bone.json");
      EXPECT_NE(std::string(e.what()).find(c.where), std::string::npos) << e.what();
    }
  }
}

}  // namespace
