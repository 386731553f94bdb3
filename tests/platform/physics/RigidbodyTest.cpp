// Bodies: landing and sleeping, drag, force modes, explosions, mass properties, interpolation,
// kinematic moves and determinism.
#include <cmath>
#include <nlohmann/json.hpp>

#include "PhysicsFixture.h"

namespace scrap::test {
namespace {

TEST_F(PhysicsTest, DroppedBoxLandsAndSleeps) {
  Ground();
  GameObject* box = Object("Box", {0, 2, 0});
  Box(box, {1, 1, 1});
  Rigidbody* rb = Body(box);
  Steps(20);
  EXPECT_LT(box->transform()->Position().y, 2.0f);  // falling
  EXPECT_FALSE(rb->IsSleeping());
  Steps(400);
  EXPECT_NEAR(box->transform()->Position().y, 0.5f, 0.02f);
  EXPECT_LT(math::Angle(box->transform()->Rotation(), Quaternion(1, 0, 0, 0)), 1.0f);
  EXPECT_TRUE(rb->IsSleeping());
  EXPECT_NEAR(glm::length(rb->Velocity()), 0.0f, 1e-3f);
  // A push wakes it.
  rb->AddForce({0, 0, 5}, ForceMode::VelocityChange);
  EXPECT_FALSE(rb->IsSleeping());
  Steps(1);
  EXPECT_GT(box->transform()->Position().z, 0.0f);
}

// A body sleeps once its surface has all but stopped for the delay: a small sphere turning
// slowly sleeps, a large one turning as fast does not (its rim moves faster than the bound), and
// neither sleeps before the delay has passed.
TEST_F(PhysicsTest, SleepFollowsTheSurfaceSpeedAfterTheDelay) {
  Physics::LoadSettings(nlohmann::json::parse(
      R"({"sleepLinearVelocity": 0.1, "sleepAngularVelocity": 0.1, "sleepDelay": 0.5})"));
  struct Case {
    float radius, spin;
    bool sleeps;
  } cases[] = {{0.05f, 0.5f, true}, {2.0f, 0.5f, false}, {2.0f, 0.05f, true}};
  std::vector<Rigidbody*> bodies;
  for (const Case& c : cases) {
    GameObject* go = Object("Spinner", {10.0f * static_cast<float>(bodies.size()), 0, 0});
    Sphere(go, c.radius);
    Rigidbody* rb = Body(go, 1, false);
    rb->SetAngularVelocity({0, c.spin, 0});
    bodies.push_back(rb);
  }
  Steps(static_cast<int>(0.4f / kStep));
  for (Rigidbody* rb : bodies) EXPECT_FALSE(rb->IsSleeping()) << "asleep before the delay";
  Steps(static_cast<int>(0.3f / kStep));
  for (size_t i = 0; i < bodies.size(); ++i)
    EXPECT_EQ(bodies[i]->IsSleeping(), cases[i].sleeps)
        << "radius " << cases[i].radius << ", spin " << cases[i].spin;
}

TEST_F(PhysicsTest, DragSlowsByTheFormula) {
  GameObject* go = Object("Body", {0, 10, 0});
  Sphere(go, 0.5f);
  Rigidbody* rb = Body(go, 1, false);
  rb->SetDrag(5);
  rb->SetAngularDrag(5);
  rb->SetVelocity({10, 0, 0});
  rb->SetAngularVelocity({0, 2, 0});
  const int n = 25;
  Steps(n);
  float factor = std::pow(1.0f / (1.0f + 5 * kStep), static_cast<float>(n));
  EXPECT_NEAR(rb->Velocity().x, 10 * factor, 1e-4f);
  EXPECT_NEAR(rb->AngularVelocity().y, 2 * factor, 1e-4f);
  // Travelled distance is the sum of the damped velocities over the steps.
  float expected = 0, v = 10;
  for (int i = 0; i < n; ++i) {
    v /= 1 + 5 * kStep;
    expected += v * kStep;
  }
  EXPECT_NEAR(go->transform()->Position().x, expected, 1e-3f);
}

TEST_F(PhysicsTest, ForceModesChangeVelocityAsExpected) {
  struct Case {
    ForceMode mode;
    float linear;   // expected Δv of a push of 4 on a 2 kg body over one step
    float angular;  // expected Δω of a twist of 4 with a unit inertia tensor
  };
  const Case cases[] = {
      {ForceMode::Force, 4.0f / 2 * kStep, 4.0f * kStep},
      {ForceMode::Acceleration, 4.0f * kStep, 4.0f * kStep},
      {ForceMode::Impulse, 4.0f / 2, 4.0f},
      {ForceMode::VelocityChange, 4.0f, 4.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    GameObject* go = Object("Body", {0, 0, 0});
    Sphere(go, 0.5f);
    Rigidbody* rb = Body(go, 2, false);
    rb->SetAngularDrag(0);
    rb->SetInertiaTensor({1, 1, 1});
    rb->SetInertiaTensorRotation(Quaternion(1, 0, 0, 0));
    Steps(1);
    rb->AddForce({4, 0, 0}, c.mode);
    rb->AddTorque({0, 0, 4}, c.mode);
    Steps(1);
    EXPECT_NEAR(rb->Velocity().x, c.linear, 1e-4f);
    EXPECT_NEAR(rb->AngularVelocity().z, c.angular, 1e-4f);
    // A push at a point off the centre also turns the body.
    rb->SetAngularVelocity({0, 0, 0});
    rb->AddForceAtPosition({0, 1, 0}, go->transform()->Position() + Vector3(1, 0, 0),
                           ForceMode::Impulse);
    EXPECT_GT(rb->AngularVelocity().z, 0.5f);
    scene.DestroyImmediate(go);
  }
}

TEST_F(PhysicsTest, ExplosionPushesOnlyBodiesInsideItsRadius) {
  GameObject* nearGo = Object("Near", {2, 0, 0});
  Sphere(nearGo, 0.5f);
  Rigidbody* nearRb = Body(nearGo, 1, false);
  GameObject* farGo = Object("Far", {8, 0, 0});
  Sphere(farGo, 0.5f);
  Rigidbody* farRb = Body(farGo, 1, false);
  GameObject* liftGo = Object("Lifted", {0, 0, 2});
  Sphere(liftGo, 0.5f);
  Rigidbody* liftRb = Body(liftGo, 1, false);
  Steps(1);
  for (Rigidbody* rb : {nearRb, farRb, liftRb}) {
    rb->AddExplosionForce(10, {0, 0, 0}, 5, 0, ForceMode::Impulse);
  }
  // Nearest point 1.5 from the blast: 10 × (1 − 1.5 / 5) straight away from it.
  EXPECT_NEAR(nearRb->Velocity().x, 7.0f, 1e-3f);
  EXPECT_NEAR(nearRb->Velocity().y, 0.0f, 1e-4f);
  EXPECT_EQ(farRb->Velocity(), Vector3(0));
  liftRb->SetVelocity({0, 0, 0});
  liftRb->AddExplosionForce(10, {0, 0, 0}, 5, 3, ForceMode::Impulse);
  EXPECT_GT(liftRb->Velocity().y, 0.5f);  // the upward modifier lifts the push
  EXPECT_GT(liftRb->Velocity().z, 0.5f);
}

TEST_F(PhysicsTest, CentreOfMassAndInertiaFollowTheCollidersUntilSet) {
  GameObject* root = Object("Body", {0, 0, 0});
  Rigidbody* rb = Body(root, 2, false);
  Box(Object("Big", {1, 0, 0}, root->transform()), {1, 1, 1});
  BoxCollider* small = Box(Object("Small", {-1, 0, 0}, root->transform()), {0.5f, 0.5f, 0.5f});
  Steps(1);
  Vector3 com = rb->CenterOfMass();
  EXPECT_GT(com.x, 0.5f);  // the bigger box weighs more
  EXPECT_NEAR(com.y, 0.0f, 1e-4f);
  rb->SetCenterOfMass({0, -1, 0});
  EXPECT_EQ(rb->CenterOfMass(), Vector3(0, -1, 0));
  EXPECT_NEAR(rb->WorldCenterOfMass().y, -1.0f, 1e-4f);
  rb->ResetCenterOfMass();
  EXPECT_NEAR(rb->CenterOfMass().x, com.x, 1e-4f);
  // Moving a child updates the compound and its automatic centre.
  small->transform()->SetLocalPosition({-3, 0, 0});
  Steps(1);
  EXPECT_LT(rb->CenterOfMass().x, com.x);
  Vector3 autoInertia = rb->InertiaTensor();
  rb->SetInertiaTensor({1, 1, 1});
  EXPECT_EQ(rb->InertiaTensor(), Vector3(1, 1, 1));
  rb->ResetInertiaTensor();
  EXPECT_NEAR(glm::length(rb->InertiaTensor() - autoInertia), 0.0f, 1e-3f);
  EXPECT_EQ(root->transform()->Position(), Vector3(0));  // the object stays put throughout
}

TEST_F(PhysicsTest, InterpolatedPosesLieBetweenSteps) {
  GameObject* go = Object("Body", {0, 10, 0});
  Sphere(go, 0.5f);
  Rigidbody* rb = Body(go);
  rb->SetInterpolation(RigidbodyInterpolation::Interpolate);
  std::vector<float> simulated;
  for (int i = 0; i < 5; ++i) {
    Steps(1);
    simulated.push_back(rb->Position().y);
  }
  for (int i = 0; i < 4; ++i) {
    float beforeLast = simulated[simulated.size() - 2], last = simulated.back();
    scene.Tick(0.01f);  // half a step: no step, the view moves half-way
    float shown = go->transform()->Position().y;
    EXPECT_LT(shown, beforeLast);
    EXPECT_GT(shown, last);
    EXPECT_NEAR(shown, 0.5f * (beforeLast + last), 1e-4f);
    scene.Tick(0.01f);  // completes a step: the view shows the previous simulated pose
    simulated.push_back(rb->Position().y);
    EXPECT_NEAR(go->transform()->Position().y, last, 1e-4f);
  }
  // The simulation itself is not disturbed by what the transform shows.
  GameObject* plain = Object("Plain", {5, 10, 0});
  Sphere(plain, 0.5f);
  Rigidbody* prb = Body(plain);
  Steps(10);
  float a = prb->Position().y, b = rb->Position().y;
  EXPECT_LT(a, 10.0f);
  EXPECT_LT(b, a);  // fell longer
}

// A body under another body (a ragdoll's spine under its hips), both interpolated, at a frame
// rate that leaves frames without a step: writing the parent's in-between pose carries the
// child along, and that must not count as game code placing the child. Both fall exactly as a
// lone body does, and come to rest and sleep on the ground.
TEST_F(PhysicsTest, AnInterpolatedParentDoesNotPlaceItsBodyChildren) {
  GameObject* parent = Object("Hips", {0, 10, 0});
  Sphere(parent, 0.3f);
  Rigidbody* prb = Body(parent);
  GameObject* child = Object("Spine", {3, 10, 0}, parent->transform());
  Sphere(child, 0.3f);
  Rigidbody* crb = Body(child);
  GameObject* lone = Object("Lone", {6, 10, 0});
  Sphere(lone, 0.3f);
  Rigidbody* lrb = Body(lone);
  for (Rigidbody* rb : {prb, crb, lrb}) rb->SetInterpolation(RigidbodyInterpolation::Interpolate);
  for (int i = 0; i < 40; ++i) scene.Tick(1.0f / 60.0f);
  EXPECT_LT(lrb->Position().y, 9.0f);
  EXPECT_FLOAT_EQ(prb->Position().y, lrb->Position().y);
  EXPECT_FLOAT_EQ(crb->Position().y, lrb->Position().y) << "the child was moved by its parent";
  EXPECT_FLOAT_EQ(crb->Position().x, 3.0f);
  Ground();
  for (int i = 0; i < 5 * 60; ++i) scene.Tick(1.0f / 60.0f);
  EXPECT_TRUE(lrb->IsSleeping());
  EXPECT_TRUE(prb->IsSleeping());
  EXPECT_TRUE(crb->IsSleeping()) << "woken as if placed";
}

TEST_F(PhysicsTest, KinematicBodiesMoveAndPush) {
  Ground();
  GameObject* pusher = Object("Pusher", {-2, 0.5f, 0});
  Box(pusher, {1, 1, 1});
  Rigidbody* k = Body(pusher);
  k->SetIsKinematic(true);
  GameObject* box = Object("Box", {0, 0.5f, 0});
  Box(box, {1, 1, 1});
  Rigidbody* rb = Body(box);
  Steps(150);
  EXPECT_TRUE(rb->IsSleeping());
  for (int i = 0; i < 50; ++i) {
    k->MovePosition(k->Position() + Vector3(2 * kStep, 0, 0));
    Steps(1);
  }
  EXPECT_NEAR(pusher->transform()->Position().x, 0.0f, 1e-3f);
  EXPECT_NEAR(pusher->transform()->Position().y, 0.5f, 1e-4f);  // no gravity on it
  EXPECT_GT(box->transform()->Position().x, 0.95f);             // pushed ahead of the pusher's face
  // Setting the transform of a body teleports it.
  box->transform()->SetPosition({10, 3, 0});
  Steps(1);
  EXPECT_NEAR(box->transform()->Position().x, 10.0f, 0.1f);
  EXPECT_LT(box->transform()->Position().y, 3.0f);
}

TEST_F(PhysicsTest, DeactivatedBodiesLeaveAndReturn) {
  Ground();
  GameObject* go = Object("Box", {0, 3, 0});
  Box(go, {1, 1, 1});
  Body(go);
  Steps(5);
  EXPECT_EQ(World().BodyCount(), 1);
  int objects = World().CollisionObjectCount();
  go->SetActive(false);
  EXPECT_EQ(World().BodyCount(), 0);
  EXPECT_EQ(World().CollisionObjectCount(), objects - 1);
  float y = go->transform()->Position().y;
  Steps(10);
  EXPECT_EQ(go->transform()->Position().y, y);
  go->SetActive(true);
  Steps(10);
  EXPECT_LT(go->transform()->Position().y, y);
  scene.Destroy(go);
  Steps(1);
  EXPECT_EQ(World().BodyCount(), 0);
  EXPECT_EQ(World().CollisionObjectCount(), objects - 1);
}

// Switched-off components keep their simulation state; what changed while they were off
// still holds when they come back: a collider resized, a body's velocity set, a trigger made solid.
TEST_F(PhysicsTest, ComponentsSwitchedBackOnCarryWhatChangedWhileOff) {
  Ground();
  GameObject* go = Object("Box", {0, 0.5f, 0});
  BoxCollider* box = Box(go, {1, 1, 1});
  Rigidbody* rb = Body(go, 1, false);
  GameObject* zone = Object("Zone", {5, 0.5f, 0});
  BoxCollider* zoneBox = Box(zone, {1, 1, 1}, true);
  Steps(5);
  box->SetEnabled(false);
  rb->SetEnabled(false);
  zoneBox->SetEnabled(false);
  box->SetSize({4, 1, 1});
  rb->SetVelocity({2, 0, 0});
  zoneBox->SetIsTrigger(false);
  Steps(3);
  rb->SetEnabled(true);
  box->SetEnabled(true);
  zoneBox->SetEnabled(true);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({1.8f, 3, 0}, {0, -1, 0}, hit, 10));  // the wider box
  EXPECT_EQ(hit.collider, box);
  ASSERT_TRUE(Physics::Raycast({5, 3, 0}, {0, -1, 0}, hit, 10,  // solid: hit by a ray that
                               LayerMask::Everything(), QueryTriggerInteraction::Ignore));
  EXPECT_EQ(hit.collider, zoneBox);  // passes through triggers
  EXPECT_NEAR(rb->Velocity().x, 2.0f, 1e-4f);
  Steps(10);
  EXPECT_GT(go->transform()->Position().x, 0.2f);  // flying on with it
}

// A small mixed scene: boxes, spheres, capsules and a compound on a mesh ground.
std::vector<Vector3> RunMixedScene(int steps) {
  MeshData ground;
  ground.positions = {{-20, 0, -20}, {20, 0, -20}, {20, 0, 20}, {-20, 0, 20}};
  ground.indices = {0, 2, 1, 0, 3, 2};
  Scene scene;
  scene.CreateObject("Ground")->AddComponent<MeshCollider>()->SetMesh(&ground);
  std::vector<Transform*> bodies;
  Random::InitState(7);
  for (int i = 0; i < 30; ++i) {
    GameObject* go = scene.CreateObject("B" + std::to_string(i));
    go->transform()->SetPosition(
        {Random::Range(-3.0f, 3.0f), 1.0f + i * 0.7f, Random::Range(-3.0f, 3.0f)});
    go->transform()->SetRotation(math::Euler(Random::Range(0.0f, 90.0f), 0, 0));
    switch (i % 4) {
      case 0:
        go->AddComponent<BoxCollider>();
        break;
      case 1:
        go->AddComponent<SphereCollider>();
        break;
      case 2:
        go->AddComponent<CapsuleCollider>();
        break;
      default: {
        go->AddComponent<BoxCollider>()->SetSize({1, 0.3f, 0.3f});
        GameObject* child = scene.CreateObject("Child", go->transform());
        child->transform()->SetLocalPosition({0.5f, 0.3f, 0});
        child->AddComponent<SphereCollider>()->SetRadius(0.3f);
      }
    }
    go->AddComponent<Rigidbody>();
    bodies.push_back(go->transform());
  }
  for (int i = 0; i < steps; ++i) scene.Tick(0.02f);
  std::vector<Vector3> out;
  for (Transform* t : bodies) {
    out.push_back(t->Position());
    Quaternion q = t->Rotation();
    out.push_back({q.x, q.y, q.z});
  }
  return out;
}

TEST(PhysicsDeterminism, TwoRunsOfTheSameSceneAreIdentical) {
  std::vector<Vector3> a = RunMixedScene(150);
  std::vector<Vector3> b = RunMixedScene(150);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i], b[i]) << "value " << i;
  }
  // Something did happen: bodies came down onto the ground.
  EXPECT_LT(a[2 * 29].y, 1.0f + 29 * 0.7f - 1.0f);
}

}  // namespace
}  // namespace scrap::test

namespace scrap::test {
namespace {

TEST_F(PhysicsTest, ChildCollidersFormOneBodyUntilTheyLeaveIt) {
  Ground();
  GameObject* root = Object("Car", {0, 1, 0});
  auto* rootRec = root->AddComponent<PhysicsRecorder>();
  Rigidbody* rb = Body(root);
  // Two feet under a body with no collider of its own.
  BoxCollider* left = Box(Object("Left", {-1, 0.75f, 0}, root->transform()), {0.5f, 0.5f, 0.5f});
  BoxCollider* right = Box(Object("Right", {1, 0.75f, 0}, root->transform()), {0.5f, 0.5f, 0.5f});
  Steps(100);
  EXPECT_NEAR(root->transform()->Position().y, 0.5f, 0.03f);  // resting on both feet
  EXPECT_LT(math::Angle(root->transform()->Rotation(), Quaternion(1, 0, 0, 0)), 2.0f);
  EXPECT_EQ(left->AttachedRigidbody(), rb);
  // The body hears the collisions of its children.
  EXPECT_GE(rootRec->Count(2), 2);
  // Without the left foot the automatic centre of mass sits over the right one; held at the
  // middle instead, the body tips over the missing side.
  left->SetEnabled(false);
  Steps(1);
  EXPECT_NEAR(rb->CenterOfMass().x, 1.0f, 1e-3f);
  rb->SetCenterOfMass({0, 0, 0});
  Steps(60);
  EXPECT_LT(root->transform()->Position().y, 0.45f);
  // Without its body the other foot stays where it is, as a static collider.
  scene.Destroy(rb);
  Steps(1);
  Vector3 at = right->transform()->Position();
  Steps(20);
  EXPECT_EQ(right->AttachedRigidbody(), nullptr);
  EXPECT_EQ(right->transform()->Position(), at);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(at + Vector3(0, 3, 0), {0, -1, 0}, hit));
  EXPECT_EQ(hit.collider, right);
}

TEST_F(PhysicsTest, ContinuousDetectionStopsFastBodiesAtThinWalls) {
  Box(Object("Wall", {5, 0, 0}), {0.1f, 4, 4});
  for (auto mode : {CollisionDetectionMode::Discrete, CollisionDetectionMode::Continuous}) {
    GameObject* shot = Object("Shot", {0, 0, 0});
    Sphere(shot, 0.05f);
    Rigidbody* rb = Body(shot, 0.1f, false);
    rb->SetCollisionDetection(mode);
    rb->SetVelocity({300, 0, 0});  // 6 m a step
    Steps(3);
    if (mode == CollisionDetectionMode::Continuous) {
      EXPECT_LT(shot->transform()->Position().x, 5.0f);
    } else {
      EXPECT_GT(shot->transform()->Position().x, 5.0f);  // tunnels through
    }
    scene.DestroyImmediate(shot);
  }
}

}  // namespace
}  // namespace scrap::test

namespace scrap::test {
namespace {

// An animated ragdoll bone: kinematic and placed by code, then let go.
TEST_F(PhysicsTest, KinematicBoneFollowsItsTransformThenFallsWhenReleased) {
  Ground();
  GameObject* bone = Object("Bone", {0, 2, 0});
  CapsuleCollider* solid = bone->AddComponent<CapsuleCollider>();
  solid->SetRadius(0.2f);
  solid->SetHeight(1);
  SphereCollider* sensor = Sphere(bone, 0.6f, true);
  solid->SetEnabled(false);  // animated: only the trigger volume is on
  Rigidbody* rb = Body(bone);
  rb->SetIsKinematic(true);
  for (int i = 0; i < 10; ++i) {
    bone->transform()->SetPosition({i * 0.1f, 2, 0});
    Steps(1);
    EXPECT_NEAR(bone->transform()->Position().x, i * 0.1f, 1e-5f);
    EXPECT_NEAR(rb->Position().x, i * 0.1f, 1e-5f);
  }
  EXPECT_NEAR(bone->transform()->Position().y, 2.0f, 1e-5f);
  // Ragdoll: colliders swap, the body becomes dynamic and is pushed.
  sensor->SetEnabled(false);
  solid->SetEnabled(true);
  rb->SetIsKinematic(false);
  rb->SetInterpolation(RigidbodyInterpolation::Interpolate);
  rb->AddForce({0, 2, 3}, ForceMode::VelocityChange);
  EXPECT_NEAR(rb->Velocity().z, 3.0f, 1e-4f);
  Steps(150);
  EXPECT_GT(bone->transform()->Position().z, 0.5f);
  EXPECT_LT(bone->transform()->Position().y, 0.5f);  // lying on the ground
  EXPECT_GT(bone->transform()->Position().y, 0.1f);
}

}  // namespace
}  // namespace scrap::test
